#!/usr/bin/env bash
# Plays a built program from its own folder (where its data lies) with the given words.
# Usage: scripts/play.sh PROGRAM [words...]      e.g. scripts/play.sh build/release/bin/quillevante win
#
# With an X display (DISPLAY set) the program simply runs on it. Without one, the script
# starts a virtual display of 1920x1080 (Xvfb) for the program and ends it once the program
# has ended. The virtual display runs in a session of its own, so that an interrupt meant
# for this script (Ctrl+C in the terminal, or SIGINT, SIGTERM or SIGHUP to the script or its
# process group) never reaches it: the script hands the signal to the program, which ends in
# order while its display is still there. The script's exit status is the program's.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [words...]" >&2; exit 2; }
program=$(realpath "$1")
shift
cd "$(dirname "$program")"
if [ -n "${DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
command -v Xvfb >/dev/null || { echo "play: no X display, and no Xvfb to make one" >&2; exit 1; }

work=$(mktemp -d)
server=""
child=""
# A signal is handed to the program; one that comes before the program runs keeps it from
# starting.
early=""
forward() {
  if [ -n "$child" ]; then kill -"$1" "$child" 2>/dev/null || true; else early=$1; fi
}
for signal in INT TERM HUP; do
  trap "forward $signal" "$signal"
done
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

# The display's key: one cookie, which the server reads at start whatever display number the
# entry names, and which the program finds under the number the server chose.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
export XAUTHORITY="$work/xauthority"
touch "$XAUTHORITY"
xauth -q add :0 . "$cookie"
# The server writes its display number to the pipe once it accepts connections; it ends by
# itself when its last client has gone (-terminate), should this script be killed outright.
mkfifo "$work/number"
setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -auth "$XAUTHORITY" -terminate \
  3>"$work/number" 2>"$work/server.log" </dev/null &
server=$!
if ! read -r number <"$work/number"; then
  [ -n "$early" ] && exit 130
  cat "$work/server.log" >&2
  echo "play: Xvfb did not start" >&2
  exit 1
fi
[ -z "$early" ] || exit 130
xauth -q add ":$number" . "$cookie"
export DISPLAY=":$number"

# The program runs in this script's process group with the default response to an interrupt
# (a background command would ignore it), and the script passes on what it receives itself.
(trap - INT; exec "$program" "$@") &
child=$!
[ -z "$early" ] || kill -"$early" "$child"
# wait returns early (above 128) when a signal arrives; the program may still be running.
while kill -0 "$child" 2>/dev/null; do
  wait "$child" || true
done
status=0
wait "$child" || status=$?
exit "$status"
