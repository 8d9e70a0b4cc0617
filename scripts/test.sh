#!/usr/bin/env bash
# Runs the threaded tests under ThreadSanitizer (scripts/test_threads.sh), then builds every
# test with AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
# Usage: scripts/test.sh   (installs missing packages first; ctest's summary is the last output)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/steps.sh"
"$here/scripts/setup.sh"
"$here/scripts/test_threads.sh"
build="$here/build/test"
jobs=$(nproc)
step asan-configure cmake -S "$here" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWL_SANITIZE=ON \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
step asan-build cmake --build "$build" -j "$jobs"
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
