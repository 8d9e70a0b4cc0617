# Sourced by scripts/test.sh and scripts/test_threads.sh, which run under `set -e`: the
# CMake settings of their sanitizer trees, and a timer of their steps.

# The sanitizer trees are built to run the tests once, not to be stepped through in a
# debugger: -O1 with line tables only (-g1: functions, files and lines for the sanitizers'
# stack traces, no variables) takes about 60% of the compile time of RelWithDebInfo's
# -O2 -g, and the tests' own files, which take most of it, build with -Og in about 80% of
# that again, and without UndefinedBehaviorSanitizer's checks in about 75% of that (the code
# under test keeps them; AddressSanitizer instruments both). The libraries are shared
# (WL_SHARED_LIBS), so that the many test programs do not each copy every library, and lld
# links them in a fraction of the default linker's time. NDEBUG stays, as in every other
# build. No benchmarks.
# GoogleTest's header is precompiled once for all test programs (WL_TEST_PCH), each test
# program's files compile eight at a time as one unit (WL_TEST_UNITY), and ctest runs
# each test program's tests in one process or a few shards of it (WL_TEST_SHARDS) rather than
# one process per test.
linker_flags=""
if command -v ld.lld >/dev/null; then
  linker_flags="-fuse-ld=lld"
fi
sanitizer_tree_options=(
  -G Ninja
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  "-DCMAKE_EXE_LINKER_FLAGS=$linker_flags"
  "-DCMAKE_SHARED_LINKER_FLAGS=$linker_flags"
  "-DWL_TEST_COMPILE_OPTIONS=-Og;-fno-sanitize=undefined"
  -DWL_BUILD_BENCH=OFF
  -DWL_TEST_PCH=ON
  -DWL_TEST_UNITY=8
  -DWL_TEST_SHARDS=ON
  -DWL_SHARED_LIBS=ON
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
)

# ccache caches a compile that includes a precompiled header only when told that the
# header's macros and the build's time do not matter.
export CCACHE_SLOPPINESS=pch_defines,time_macros

# `step NAME COMMAND...` runs COMMAND
# as the script would without it: a failure ends the script, and COMMAND may be a function.
# When WL_STEP_TIMES names a file, step also appends one line "NAME WALL USER SYS" to it, in
# seconds: the wall time, and the CPU time of the command and every process it waited for
# (scripts/time_ci.sh prints them).
step() {
  local name=$1
  shift
  if [ -z "${WL_STEP_TIMES:-}" ]; then
    "$@"
    return
  fi
  local start end
  # `times` is a builtin, so it reads this shell's own children (a subshell would not).
  times >"$WL_STEP_TIMES.cpu"
  start=$EPOCHREALTIME
  "$@"
  end=$EPOCHREALTIME
  times >>"$WL_STEP_TIMES.cpu"
  # Lines 2 and 4: children's user and system time, as "1m2.345s 0m0.678s".
  awk -v name="$name" -v start="$start" -v end="$end" '
    function seconds(t) { sub(/s$/, "", t); split(t, p, "m"); return p[1] * 60 + p[2] }
    NR == 2 { u0 = seconds($1); s0 = seconds($2) }
    NR == 4 { u1 = seconds($1); s1 = seconds($2) }
    END { printf "%s %.1f %.1f %.1f\n", name, end - start, u1 - u0, s1 - s0 }' \
    "$WL_STEP_TIMES.cpu" >>"$WL_STEP_TIMES"
  rm -f "$WL_STEP_TIMES.cpu"
}
