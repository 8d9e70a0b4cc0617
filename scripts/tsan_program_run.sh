#!/usr/bin/env bash
# Runs the program, built with ThreadSanitizer, in a window under a virtual display: from its
# first frame for a few seconds, then ends it as closing its window does ("fastquit" is built
# in, and the window system's quit reaches the program as a close). Fails when
# ThreadSanitizer reports, when the program fails, or when no frame ran.
# Usage: scripts/tsan_program_run.sh BIN_FOLDER [SECONDS]   (seconds of frames, default 10)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$1
seconds=${2:-10}
log=$(mktemp)
# A lock folder of its own: a copy of the program already running (the user's, or another
# test run's) would otherwise hold the single instance, and this one would end at once.
lock=$(mktemp -d)
trap 'rm -f "$log"; rm -rf "$lock"' EXIT
# The OpenGL driver (Mesa's software rasteriser) is not instrumented: its own threads'
# locks look like races to ThreadSanitizer.
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$here/scripts/tsan_suppressions.txt"
export SDL_AUDIODRIVER=dummy
cd "$bin"
XDG_RUNTIME_DIR="$lock" xvfb-run -a -s "-screen 0 1920x1080x24" ./quillevante win >"$log" 2>&1 &
runner=$!

# Loading takes long under ThreadSanitizer; the frame loop begins with this log line.
started=0
for ((waited = 0; waited < 900; ++waited)); do
  if grep -q "> WENDAROLITH < inner loop start" "$log"; then
    started=1
    break
  fi
  kill -0 "$runner" 2>/dev/null || break
  sleep 1
done
if [ "$started" = 1 ]; then
  sleep "$seconds"
  program=$(pgrep -P "$runner" -x quillevante || true)
  [ -z "$program" ] || kill -TERM "$program" 2>/dev/null || true
fi
status=0
wait "$runner" || status=$?
if [ "$started" != 1 ] || [ "$status" != 0 ] || grep -q "ThreadSanitizer" "$log"; then
  cat "$log"
  [ "$started" = 1 ] || echo "quillevante: no frame ran"
  echo "quillevante: exit status $status"
  exit 1
fi
echo "quillevante: $seconds s of frames ran clean"
