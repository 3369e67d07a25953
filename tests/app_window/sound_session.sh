#!/bin/sh
# The window's sound session, run inside xvfb-run (run_sound.cmake): starts the game on
# sound.script and, at each of its `await focus-lost` lines, takes the window away with xdotool
# for a couple of seconds, then gives it back: first the keyboard focus moved to the screen's root
# window (the game's window stays where it is, seen), then the window unmapped, as a window
# manager does when it minimises one (there is none under Xvfb to ask).
#
#   sound_session.sh GAME DATA_DIR SCRIPT LOG
set -eu
game=$1
data=$2
script=$3
log=$4

# How long each time away lasts: well beyond the silence the check looks for.
away_seconds=2

"$game" --data-dir "$data" --seed 7 --network local --script "$script" >"$log" 2>"$log.err" &
pid=$!

fail() {
  echo "sound session: $*" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

# Waits until the game has printed LINE (a whole line) N times.
reach() {
  tries=0
  while [ "$(grep -cx "$1" "$log" 2>/dev/null || true)" -lt "$2" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended before \"$1\" ($2)"
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "the game never printed \"$1\" ($2)"
    sleep 0.05
  done
}

window=$(timeout 30 xdotool search --sync --name '^Quiet Room$' | head -n 1) || true
[ -n "$window" ] || fail "no window"
root=$(xdotool search --maxdepth 0 --name '' | head -n 1) || true
[ -n "$root" ] || fail "no root window"

# 1. The focus elsewhere, then back.
reach "await: focus-lost" 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.3
xdotool windowfocus "$root"
reach "await: focus-back" 1
sleep "$away_seconds"
xdotool windowfocus --sync "$window"

# 2. The window unmapped, then mapped and given the focus again.
reach "await: focus-lost" 2
xdotool windowunmap --sync "$window"
reach "await: focus-back" 2
sleep "$away_seconds"
xdotool windowmap --sync "$window"
xdotool windowfocus --sync "$window" 2>/dev/null || true

wait "$pid"
