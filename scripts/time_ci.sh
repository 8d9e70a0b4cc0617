#!/usr/bin/env bash
# Times the test command (.ci/run, which runs scripts/test.sh) as a CI machine with CORES cores
# and an empty compiler cache would run it: in a fresh copy of the work tree (its tracked and
# untracked files, no build folders) below build/, pinned to CORES processors with taskset,
# with ccache writing into an empty folder of its own. Prints the wall time and the CPU time
# (user+sys) of every step (configure, build and test run of each sanitizer tree) and of the
# whole run, and the machine's load average. Where others share the machine, their load
# stretches the wall times: the CPU time over CORES estimates the wall time of the parallel
# steps on an idle machine.
# Usage: scripts/time_ci.sh [CORES] [--cpus LIST] [--no-ccache] [--keep]
#   CORES        number of processors to run on (default 2): processors 0 to CORES-1
#   --cpus LIST  these processors instead (taskset's list, e.g. 4-5)
#   --no-ccache  build without ccache instead of with an empty cache
#   --keep       keep the copy and its build folders (build/ci-time-<pid>)
# The copy, its builds and the cache are removed at the end; the run's log stays beside them
# as build/ci-time-<pid>.log.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cores=2
cpus=""
keep=""
no_ccache=""
while [ $# -gt 0 ]; do
  case $1 in
    --cpus) cpus=$2; shift 2 ;;
    --keep) keep=yes; shift ;;
    --no-ccache) no_ccache=yes; shift ;;
    [0-9]*) cores=$1; shift ;;
    *) echo "usage: scripts/time_ci.sh [CORES] [--cpus LIST] [--no-ccache] [--keep]" >&2; exit 2 ;;
  esac
done
[ -n "$cpus" ] || cpus="0-$((cores - 1))"

root="$here/build/ci-time-$$"
log="$root.log"
mkdir -p "$root/src" "$root/ccache"
sampler=""
finish() {
  [ -z "$sampler" ] || kill "$sampler" 2>/dev/null || true
  [ -n "$keep" ] || rm -rf "$root"
}
trap finish EXIT
trap 'exit 130' INT TERM

# The work tree as a fresh clone with the uncommitted changes would hold it.
(cd "$here" && git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -C "$root/src" -xf -

# The 1-minute load average every 15 seconds while the run lasts.
(while :; do cut -d' ' -f1 /proc/loadavg; sleep 15; done) >"$root/load.txt" &
sampler=$!

steps="$root/steps.txt"
: >"$steps"
if [ -n "$no_ccache" ]; then
  cache_env=(CCACHE_DISABLE=1)
else
  cache_env=(CCACHE_DIR="$root/ccache")
fi
echo "time_ci: running .ci/run on processors $cpus (log: $log)"
times >"$root/cpu.txt"
start=$EPOCHREALTIME
status=0
env "${cache_env[@]}" WL_STEP_TIMES="$steps" taskset -c "$cpus" bash "$root/src/.ci/run" >"$log" 2>&1 || status=$?
end=$EPOCHREALTIME
times >>"$root/cpu.txt"
kill "$sampler" 2>/dev/null || true
wait "$sampler" 2>/dev/null || true
sampler=""
n=$(taskset -c "$cpus" nproc)

awk -v start="$start" -v end="$end" -v n="$n" -v machine="$(nproc --all)" -v cpus="$cpus" \
    -v cache="$([ -n "$no_ccache" ] && echo "no ccache" || echo "an empty ccache")" '
  function seconds(t) { sub(/s$/, "", t); split(t, p, "m"); return p[1] * 60 + p[2] }
  function clock(s) { s = int(s + 0.5); return sprintf("%d:%02d", s / 60, s % 60) }
  function row(name, wall, cpu) { printf "%-16s %8s %8s %8s\n", name, clock(wall), clock(cpu), clock(cpu / n) }
  BEGIN {
    printf "time_ci: %d cores (processors %s of %d), %s\n", n, cpus, machine, cache
    printf "%-16s %8s %8s %8s\n", "step", "wall", "cpu", "cpu/" n
  }
  FILENAME ~ /steps.txt$/ {
    cpu = $3 + $4
    row($1, $2, cpu)
    kind = ($1 ~ /-build$/) ? "build" : ($1 ~ /-run$/) ? "run" : "other"
    wall_of[kind] += $2; cpu_of[kind] += cpu
  }
  FILENAME ~ /cpu.txt$/ && FNR == 2 { u0 = seconds($1); s0 = seconds($2) }
  FILENAME ~ /cpu.txt$/ && FNR == 4 { total_cpu = seconds($1) + seconds($2) - u0 - s0 }
  FILENAME ~ /load.txt$/ { load_sum += $1; loads++; if ($1 > load_max) load_max = $1 }
  END {
    row("builds", wall_of["build"], cpu_of["build"])
    row("test runs", wall_of["run"], cpu_of["run"])
    row("whole run", end - start, total_cpu)
    if (loads)
      printf "load average (1 minute, %d processors): mean %.1f, highest %.1f\n", machine, load_sum / loads, load_max
  }' "$steps" "$root/cpu.txt" "$root/load.txt"
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  echo "time_ci: the test command failed (status $status); its log: $log"
fi
exit "$status"
