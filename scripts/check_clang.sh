#!/usr/bin/env bash
# Checks that every source compiles with clang as well as with GCC, which builds everything
# else: the fuzz targets build with clang alone, and each compiler accepts some code the other
# refuses (a target attribute before a standard attribute list, a name a header of the one
# standard library brings in and the other's not). It configures a tree with clang
# (build/clang-check; configuring compiles nothing) and runs `clang++ -fsyntax-only` over
# every compile command of it: the libraries, tools, benchmarks, tests, test fixtures and
# fuzz targets. Syntax only: clang parses each file and instantiates its templates but
# generates no code, a fraction of a build's time. The tests compile eight files to a unit,
# as the test command's trees do, so that their common headers are parsed once a unit.
# Every file is checked; each one that does not compile is named, with clang's first errors,
# and the check then fails.
# Usage: scripts/check_clang.sh [JOBS]   (default: as many as processors; after scripts/setup.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-$(nproc)}
tree="$here/build/clang-check"

CC=clang CXX=clang++ cmake -S "$here" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DWL_BUILD_BENCH=ON -DWL_TEST_UNITY=8 -UCMAKE_CXX_COMPILER_LAUNCHER -UCMAKE_C_COMPILER_LAUNCHER >/dev/null

# One line a compile command: its folder and its arguments, with -fsyntax-only in place of
# compiling to an object file.
commands="$tree/clang-check-commands.txt"
python3 - "$tree/compile_commands.json" >"$commands" <<'EOF'
import json, shlex, sys
for entry in json.load(open(sys.argv[1])):
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a not in ("-c", "-MD", "-MMD"):
            kept.append(a)
    print(shlex.join(["cd", entry["directory"]]) + " && " + shlex.join([kept[0], "-fsyntax-only"] + kept[1:]))
EOF

# Runs one command line; on failure prints the file that does not compile (for a unit of test
# files, the one clang names first) and clang's first errors.
check_one() {
  local out
  if out=$(eval "$1" 2>&1); then
    return 0
  fi
  local file
  file=$(grep -m1 -oE '^[^ :]+:[0-9]+:[0-9]+: (fatal )?error' <<<"$out" | cut -d: -f1 || true)
  [ -n "$file" ] || file=${1##* }
  printf 'check_clang: %s does not compile with clang:\n%s\n\n' "${file#"$here"/}" \
    "$(grep -E -A3 '(fatal )?error:' <<<"$out" | head -n 20)"
  return 1
}
export -f check_one
export here

count=$(wc -l <"$commands")
if ! tr '\n' '\0' <"$commands" | xargs -0 -P "$jobs" -n 1 bash -c 'check_one "$1"' check_one; then
  echo "check_clang: the files named above do not compile with clang++ ($(clang++ --version | head -n 1));" \
    "write them so that clang and GCC both take them" >&2
  exit 1
fi
echo "check_clang: all $count compile commands compile with clang"
