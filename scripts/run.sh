#!/usr/bin/env bash
# Builds the program and its data pack and plays the demo in a window, under a virtual X
# display of its own when none is present (scripts/play.sh): Ctrl+C ends it in order.
# Usage: scripts/run.sh [switches...]   (default switch: win)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DWL_BUILD_TESTS=OFF -DWL_BUILD_BENCH=OFF \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillevante
[ $# -gt 0 ] || set -- win
exec "$here/scripts/play.sh" "$build/bin/quillevante" "$@"
