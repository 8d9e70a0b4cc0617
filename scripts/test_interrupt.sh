#!/usr/bin/env bash
# Interrupts the demo as a user does on a machine without a display: scripts/play.sh runs the
# program ("win") under a virtual display of its own, and once the frame loop runs the whole
# process group of the play script gets SIGINT (Ctrl+C in its terminal). Each run passes when
# the program and its display have ended within 2 s of the signal, the script's exit status
# is 0 and the output shows no abort, crash or broken display connection.
#
# Two shorter checks follow: SIGINT while the program still loads (it ends at once, status 1,
# as with Esc), and the virtual display ending under the running program (it ends in order,
# status 0).
#
# Usage: scripts/test_interrupt.sh PROGRAM [runs] [loading runs] [lost-display runs]
#        (defaults 10, 2, 2; prints one line per run, exit status 0 when every run passed)
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [runs] [loading runs] [lost-display runs]" >&2; exit 2; }
program=$(realpath "$1")
runs=${2:-10}
loading_runs=${3:-2}
lost_runs=${4:-2}
limit_ms=2000
if ! command -v Xvfb >/dev/null; then
  echo "SKIPPED: no Xvfb for a virtual display"
  exit 0
fi

# A sanitizer build scans its whole heap for leaks as the process exits, which takes over a
# second with the demo's data loaded and is no part of the program's own end; the start-up
# tests run the program with the scan. Here the time is the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Waits (up to a limit, in seconds) until the log holds the text; false when the time ran out
# or the play script ended first.
wait_for() {
  local text=$1 log=$2 pid=$3 limit=$4 waited=0
  until grep -qs "$text" "$log"; do
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt $((limit * 10)) ] || return 1
  done
}

# One run. kind: "frames" (SIGINT to the group once the frame loop runs), "loading" (SIGINT
# to the group while loading), "lost" (the display's server ends under the frame loop).
one_run() {
  local kind=$1 n=$2 want_status=$3
  local log="$work/run-$kind-$n.log"
  # A lock folder of its own, so that no other copy of the program holds the single instance.
  local lock="$work/lock-$kind-$n"
  mkdir -p "$lock"
  # In a session of its own, with the interrupt's default response (a command started in the
  # background would ignore it, and so would the play script and the program).
  (trap - INT; exec env -u DISPLAY SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$lock" \
    setsid "$here/scripts/play.sh" "$program" win >"$log" 2>&1 </dev/null) &
  local pid=$!
  local ready="> WENDAROLITH < inner loop start" pause=3
  if [ "$kind" = loading ]; then
    ready="> engine < init"
    pause=0
  fi
  if ! wait_for "$ready" "$log" "$pid" 300; then
    echo "run $n ($kind): FAILED, the program did not get to \"$ready\""
    tail -20 "$log"
    kill -KILL -- -"$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    failures=$((failures + 1))
    return
  fi
  sleep "$pause" # the timeline's start pause, then frames
  local server
  server=$(pgrep -P "$pid" -x Xvfb | head -1)
  # Whatever happens, nothing outlives a minute.
  (sleep 60; kill -KILL -- -"$pid" 2>/dev/null; [ -z "$server" ] || kill -KILL "$server" 2>/dev/null) &
  local guard=$!
  local t0 t1 status
  t0=$(date +%s%N)
  if [ "$kind" = lost ]; then
    kill -TERM "$server"
  else
    kill -INT -- -"$pid"
  fi
  wait "$pid"
  status=$?
  # The display's server (ended by the script after the program) is gone too.
  while [ -n "$server" ] && kill -0 "$server" 2>/dev/null; do sleep 0.01; done
  t1=$(date +%s%N)
  kill "$guard" 2>/dev/null
  wait "$guard" 2>/dev/null
  local ms=$(((t1 - t0) / 1000000))
  local faults
  faults=$(grep -E "Aborted|terminate called|X connection|fatal IO error|Segmentation|AddressSanitizer|runtime error|still running" "$log")
  local verdict=passed
  if [ "$ms" -gt "$limit_ms" ] || [ "$status" -ne "$want_status" ] || [ -n "$faults" ]; then
    verdict=FAILED
    failures=$((failures + 1))
  fi
  printf 'run %d (%s): %s, ended %d.%03d s after the signal, exit status %d (want %d)\n' \
    "$n" "$kind" "$verdict" $((ms / 1000)) $((ms % 1000)) "$status" "$want_status"
  if [ "$verdict" = FAILED ]; then
    [ -z "$faults" ] || echo "$faults"
    tail -20 "$log"
  fi
}

echo "SIGINT to the play script's process group while the frame loop runs ($runs runs):"
for n in $(seq 1 "$runs"); do one_run frames "$n" 0; done
echo "SIGINT while loading ($loading_runs runs):"
for n in $(seq 1 "$loading_runs"); do one_run loading "$n" 1; done
echo "the virtual display ends under the frame loop ($lost_runs runs):"
for n in $(seq 1 "$lost_runs"); do one_run lost "$n" 0; done
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "load average (1, 5, 15 min): $load; $(nproc) cores"
if [ "$failures" -ne 0 ]; then
  echo "$failures run(s) failed"
  exit 1
fi
echo "every run passed"
