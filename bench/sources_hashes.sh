#!/usr/bin/env bash
# The pictures of bench_sources (bench/sources.cpp) against its reference,
# bench/sources_hashes.txt: the hashes of frames 1, 50 and 300 of every row (and of the file
# aviplay's busy row records), taken from the code before the modules were made faster.
# Every row runs in a process of its own, without timing (WL_SOURCES_HASH_ONLY), four at a
# time on processors 0-5 (6 and 7 are kept for CI timing; WL_CPUS names others, as taskset's
# list); the slowest rows start first.
#
#   bench/sources_hashes.sh check [regex]   the rows the regex selects (--benchmark_filter;
#                                           all by default) rendered and compared with the
#                                           reference: the differing lines are listed, each
#                                           row's own message names the first frame that
#                                           differs; status 1 when any differs or is missing
#   bench/sources_hashes.sh make [regex]    the reference written anew for those rows (the
#                                           other rows' lines are kept)
#
# The Release tree of bench/run.sh (build/bench) is built and used; BUILD=<tree> names another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/bench}
reference="$root/bench/sources_hashes.txt"
mode=${1:-}
filter=${2:-.}
cpus=${WL_CPUS:-0-5}
if [ "$mode" != check ] && [ "$mode" != make ]; then
  echo "usage: $0 check|make [regex]" >&2
  exit 2
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWL_BUILD_TESTS=OFF >/dev/null
fi
# As many build jobs as processors named (taskset's list: "0-3,6" is five).
jobs=0
IFS=, read -ra ranges <<<"$cpus"
for r in "${ranges[@]}"; do
  if [[ $r == *-* ]]; then jobs=$((jobs + ${r#*-} - ${r%-*} + 1)); else jobs=$((jobs + 1)); fi
done
nice -n 5 taskset -c "$cpus" cmake --build "$build" -j "$jobs" --target bench_sources >/dev/null
program="$build/bin/bench_sources"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$program" --benchmark_list_tests --benchmark_filter="$filter" | sed 's#/iterations:1/manual_time$##' >"$out/rows"
# No row selected would compare nothing, and "make" would then drop every reference line.
if [ ! -s "$out/rows" ]; then
  echo "no row matches '$filter' (row names end in /iterations:1/manual_time)" >&2
  exit 2
fi
slow='^(moxalogo/|copper/busy|extra3d/scene[05])'
{ grep -E "$slow" "$out/rows" || true; grep -vE "$slow" "$out/rows" || true; } >"$out/order"

export program out reference mode cpus
# One row: its hashes into $out/<n>.txt, its output into $out/<n>.log.
run_row() {
  local row=$1 n
  n=$(printf '%s' "$row" | tr '/' '-')
  local check=()
  [ "$mode" = check ] && [ -f "$reference" ] && check=(WL_SOURCES_REFERENCE="$reference")
  env WL_SOURCES_HASH_ONLY=1 WL_SOURCES_HASHES="$out/$n.txt" "${check[@]}" \
    taskset -c "$cpus" "$program" --benchmark_filter="^$row/iterations:1/manual_time\$" >"$out/$n.log" 2>&1 ||
    echo "$row" >>"$out/failed"
}
export -f run_row
xargs -a "$out/order" -P 4 -I{} bash -c 'run_row "$1"' _ {}

cat "$out"/*.txt 2>/dev/null | LC_ALL=C sort >"$out/hashes" || true
# The reference's lines of the rows that ran.
awk 'NR == FNR { ran[$0] = 1; next } ($1 in ran)' "$out/rows" "$reference" 2>/dev/null | LC_ALL=C sort >"$out/expected" || true

if [ "$mode" = make ]; then
  { awk 'NR == FNR { ran[$0] = 1; next } !($1 in ran)' "$out/rows" "$reference" 2>/dev/null || true
    cat "$out/hashes"; } | LC_ALL=C sort >"$out/new"
  mv "$out/new" "$reference"
  echo "$(wc -l <"$out/hashes") hashes of $(wc -l <"$out/rows") rows written to $reference"
  [ -f "$out/failed" ] && { echo "rows that did not run:"; cat "$out/failed"; grep -h "ERROR\|error" "$out"/*.log || true; }
  exit 0
fi

if diff "$out/expected" "$out/hashes" >"$out/diff"; then
  echo "the pictures of $(wc -l <"$out/rows") rows equal the reference"
  exit 0
fi
echo "differences (< reference, > this build):"
cat "$out/diff"
grep -h "differs\|no reference" "$out"/*.log || true
exit 1
