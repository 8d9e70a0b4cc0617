#!/usr/bin/env bash
# Builds every benchmark in Release (in build/bench) and prints one table: for each operation
# the median over the repetitions of its time per call, of its multiple of a memcpy of a
# 1280x720 frame timed in the same loop, and of its multiple of a peer library's time where
# the peer is installed. The load average before and after is printed with the table.
#
# Usage: bench/run.sh [repetitions] [extra Google Benchmark flags, e.g. --benchmark_filter=median]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
repetitions=${1:-5}
shift || true

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target benchmarks >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The OpenGL benchmarks need an X display; a virtual one serves.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for program in "$build"/bin/bench_*; do
  name=$(basename "$program")
  "${display[@]}" "$program" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" >"$out/$name.log" 2>&1 ||
    { cat "$out/$name.log"; exit 1; }
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
python3 "$root/bench/table.py" "$out"/*.json
echo "load average (1, 5, 15 min) before: $load_before; after: $load_after; $(nproc) cores"
