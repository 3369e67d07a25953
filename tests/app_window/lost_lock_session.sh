#!/bin/sh
# The lost-lock window session, run inside xvfb-run (lost_lock_session.cmake): starts the game on
# lost_lock.script and, once it stands at its await, deletes the lock file, makes a new one and
# holds its lock (flock(1) on a descriptor of this shell, until it ends) as a second copy of the
# game would, and clicks in the window.
#
#   lost_lock_session.sh GAME DATA_DIR SCRIPT LOG
set -eu
game=$1
data=$2
script=$3
log=$4

"$game" --data-dir "$data" --seed 7 --network local --script "$script" >"$log" 2>"$log.err" &
pid=$!

fail() {
  echo "lost-lock session: $*" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

window=$(timeout 30 xdotool search --sync --name '^Quiet Room$' | head -n 1) || true
[ -n "$window" ] || fail "no window"
tries=0
while ! grep -q '^await: ' "$log" 2>/dev/null; do
  kill -0 "$pid" 2>/dev/null || fail "the game ended before its await"
  tries=$((tries + 1))
  [ "$tries" -lt 600 ] || fail "the game never reached its await"
  sleep 0.05
done

rm "$data/quietroom.lock"
exec 9>"$data/quietroom.lock"
flock -n 9 || fail "could not take the lock file made again"
xdotool mousemove --window "$window" 20 480 click 1

status=0
wait "$pid" || status=$?
echo "exit status $status" >>"$log"
