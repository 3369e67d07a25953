#!/bin/sh
# The real-keys window session, run inside xvfb-run (keys_session.cmake): starts the game on
# keys.script and, at each of its `await` lines, presses a key on the keyboard with xdotool, the
# way a player would: Enter, then Space.
#
#   keys_session.sh GAME DATA_DIR SCRIPT LOG
set -eu
game=$1
data=$2
script=$3
log=$4

"$game" --data-dir "$data" --seed 7 --network local --script "$script" >"$log" 2>"$log.err" &
pid=$!

fail() {
  echo "keys session: $*" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

# Waits until the game has reached its N-th await (or ended).
reach() {
  n=$1
  tries=0
  while [ "$(grep -c '^await: .*[^e]$' "$log" 2>/dev/null || true)" -lt "$n" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended before await $n"
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "the game never reached await $n"
    sleep 0.05
  done
}

window=$(timeout 30 xdotool search --sync --name '^Quiet Room$' | head -n 1) || true
[ -n "$window" ] || fail "no window"

# The key goes to the window that has the keyboard's focus; with no window manager nobody gives
# it, so the driver does, with the pointer resting over the window as well.
press() {
  xdotool mousemove --window "$window" 20 20
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key "$1"
}

reach 1
press Return
reach 2
press space

wait "$pid"
