#!/bin/sh
# A file dropped onto the real window, run inside xvfb-run (copy_session.cmake): starts the game
# on copy_drop.script and, once its first probe has printed, drops FILE onto the window through
# the X drag-and-drop protocol (xdnd_drop), as a file manager would.
#
#   copy_drop_session.sh GAME DATA_DIR SCRIPT LOG DROPPER FILE
set -eu
game=$1
data=$2
script=$3
log=$4
dropper=$5
file=$6

"$game" --data-dir "$data" --seed 7 --network local --script "$script" >"$log" 2>"$log.err" &
pid=$!

fail() {
  echo "drop session: $*" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

window=$(timeout 30 xdotool search --sync --name '^Quiet Room$' | head -n 1) || true
[ -n "$window" ] || fail "no window"
tries=0
until grep -q '^probe-shown: CopyAskPan' "$log" 2>/dev/null; do
  kill -0 "$pid" 2>/dev/null || fail "the game ended before the drop"
  tries=$((tries + 1))
  [ "$tries" -lt 600 ] || fail "the game never got ready for the drop"
  sleep 0.05
done
"$dropper" "$window" "$file" || fail "the drop did not go through"
wait "$pid"
