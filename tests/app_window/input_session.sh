#!/bin/sh
# The real-input window session, run inside xvfb-run (input_session.cmake): starts the game on
# input.script and, at each of its `await` lines, works the pointer or the window with xdotool,
# the way a player would: clicks, a double click, a drag in steps, the window minimised.
#
#   input_session.sh GAME DATA_DIR SCRIPT LOG
set -eu
game=$1
data=$2
script=$3
log=$4

"$game" --data-dir "$data" --seed 7 --network local --script "$script" >"$log" 2>"$log.err" &
pid=$!

fail() {
  echo "input session: $*" >&2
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

# The window point the script printed last for that target: "X Y".
where() {
  line=$(grep "^where: $1 " "$log" | tail -n 1)
  [ -n "$line" ] || fail "the game printed no place for $1"
  echo "$line" | awk '{print $(NF-1), $NF}'
}

window=$(timeout 30 xdotool search --sync --name '^Quiet Room$' | head -n 1) || true
[ -n "$window" ] || fail "no window"

move() {
  xdotool mousemove --window "$window" "$1" "$2"
}

# 1. A double click on Close.
reach 1
set -- $(where CloseSettings)
move "$1" "$2"
xdotool click --repeat 2 --delay 70 1

# 2. The slider, dragged from a tenth of its track to nine tenths in steps; then a click on Yellow.
reach 2
set -- $(where "MusicSlider 0.1")
x0=$1
y=$2
set -- $(where "MusicSlider 0.9")
x1=$1
move "$x0" "$y"
sleep 0.1
xdotool mousedown 1
sleep 0.1
i=1
while [ "$i" -le 10 ]; do
  move $((x0 + (x1 - x0) * i / 10)) "$y"
  sleep 0.03
  i=$((i + 1))
done
sleep 0.1
xdotool mouseup 1
reach 3
set -- $(where Yellow)
move "$1" "$2"
xdotool click 1

# 3. A drag across the colour picker, from its middle 25 points to the left and up, in steps;
#    then a click on the shop's Close.
reach 4
set -- $(where "ColorPicker 0.5 0.5")
x0=$1
y0=$2
move "$x0" "$y0"
sleep 0.1
xdotool mousedown 1
sleep 0.1
i=1
while [ "$i" -le 8 ]; do
  move $((x0 - 25 * i / 8)) $((y0 - 12 * i / 8))
  sleep 0.03
  i=$((i + 1))
done
sleep 0.1
xdotool mouseup 1
reach 5
set -- $(where CloseShop)
move "$1" "$2"
xdotool click 1

# 4. A double click on the response button, then one more click there 0.7 s later.
reach 6
set -- $(where OnClickTV)
move "$1" "$2"
xdotool click --repeat 2 --delay 70 1
sleep 0.7
xdotool click 1

# The window minimised; with no window manager to do it, unmapped. N: how many times the game has
# seen it go away once this one has.
away() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool windowminimize "$window" 2>/dev/null || true
  sleep 0.3
  if [ "$(grep -c '^await: focus-lost done$' "$log" 2>/dev/null || true)" -ge "$1" ]; then
    echo "input session: the window was minimised" >&2
  else
    echo "input session: no window manager minimised the window; unmapping it" >&2
    xdotool windowunmap --sync "$window"
  fi
}
back() {
  xdotool windowmap --sync "$window" 2>/dev/null || true
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# 5. The window away, then back.
reach 7
away 1
reach 8
back

# 6. The same while the rewarded video plays.
reach 9
away 2
reach 10
back

wait "$pid"
