#!/usr/bin/env bash
# Checks that every source compiles with clang too (scripts/check_clang.sh), runs the threaded
# tests under ThreadSanitizer (scripts/test_threads.sh), then builds every test with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
# Usage: scripts/test.sh   (installs missing packages first; ctest's summary is the last output)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/test_common.sh"
"$here/scripts/setup.sh"
# First, as it is the quickest to fail: GCC builds the trees below, and clang the fuzz targets.
step clang-check "$here/scripts/check_clang.sh"
"$here/scripts/test_threads.sh"
build="$here/build/test"
jobs=$(nproc)
step asan-configure cmake -S "$here" -B "$build" "${sanitizer_tree_options[@]}" -DWL_SANITIZE=ON >/dev/null
# The test programs and what they run; not the benchmarks nor the tools that no test needs.
# The data generators that the build runs skip the leak scan at their exit, about a third of
# each short run; the tests of tools/ run the tools they test with it.
step asan-build env ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" -j "$jobs" --target test_programs
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan_suppressions.txt"
export SDL_AUDIODRIVER=dummy
cd "$build"
ctest_cmd=(ctest -j "$jobs" --output-on-failure --timeout 600)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  # Window and OpenGL tests need an X display; a virtual one serves.
  step asan-run xvfb-run -a -s "-screen 0 1920x1080x24" "${ctest_cmd[@]}"
else
  step asan-run "${ctest_cmd[@]}"
fi
