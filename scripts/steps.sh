# Sourced by the test scripts, which run under `set -e`. `step NAME COMMAND...` runs COMMAND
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
