#!/usr/bin/env bash
# Pauses and resumes a program that only computes, on a real X server (Xvfb
# with a window manager), from the keyboard: Ctrl+S stops its count and the
# status bar reads "Paused", Ctrl+Q lets it count again and the bar reads
# "Running"; Ctrl+C (Exit is on its bar) ends it with status 0.
#   x11_pause.sh <counter> <output folder>
set -uo pipefail
PROGRAM="$1"
OUT="${2:-/tmp/rv_e2e}/pause"
mkdir -p "$OUT"
HERE="$(cd "$(dirname "$0")" && pwd)"
. "$HERE/x11_common.sh"
require_tools Xvfb xdotool openbox import convert xdpyinfo xprop python3

trap x11_cleanup EXIT
start_x_server 120 200 || fail "the X server did not start"
start_window_manager

NAME="$(basename "$PROGRAM")"
"$PROGRAM" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" &
APP=$!
FAILURE_LOG="$OUT/stderr.txt"

until_true() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
  return 1
}
count_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
at_least() { [ "$(count_of "$2")" -ge "$1" ]; }
# Bounded: on a busy machine the --sync wait can take many seconds.
activate() { timeout 3 xdotool windowactivate --sync "$1" 2>/dev/null; }
# The program's count as last printed.
count_now() { grep '^count ' "$OUT/stdout.txt" | tail -1 | cut -d' ' -f2; }
# True when the count moves within a second (the reporter prints every 100 ms).
counting() {
  local a b
  a=$(count_now); sleep 1; b=$(count_now)
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" != "$b" ]
}
stopped() {
  local a b
  a=$(count_now); sleep 1; b=$(count_now)
  [ -n "$a" ] && [ "$a" = "$b" ]
}
# The state field sits at the left end of the status bar, at the frame's
# bottom edge. It is read from the X server's pixels: the first time each
# state shows, its text is recognised among renderings of the three state
# texts (closest_label.py); from then on the field is that state exactly when
# its pixels are the ones captured then.
GREY=C0C0C0
for text in Running Paused Finished; do
  convert -background "#$GREY" -fill black -font DejaVu-Sans -pointsize 9 -density 96 label:"$text" \
    -depth 8 "pgm:$OUT/label_$text.pgm"
done
field() {  # field <file.ppm>
  eval "$(xdotool getwindowgeometry --shell "$FRAME")"
  screen_save "$1" "$X" "$((Y + HEIGHT - 44))" 120 44
}
text_of() { python3 "$HERE/closest_label.py" "$1" "$OUT"/label_*.pgm; }
# learn <state>: waits until the field holds still and differs from every
# state learnt so far, checks that it reads <state>, and keeps its pixels.
learn() {
  local i other seen=""
  for i in $(seq 100); do
    field "$OUT/now.ppm"
    if [ -n "$seen" ] && cmp -s "$OUT/now.ppm" "$OUT/seen.ppm"; then
      for other in "$OUT"/state_*.ppm; do
        [ -e "$other" ] && cmp -s "$OUT/now.ppm" "$other" && continue 2
      done
      [ "$(text_of "$OUT/now.ppm")" = "$1" ] || return 1
      cp "$OUT/now.ppm" "$OUT/state_$1.ppm"
      return 0
    fi
    cp "$OUT/now.ppm" "$OUT/seen.ppm"; seen=1
    sleep 0.1
  done
  return 1
}
reads() {
  if [ ! -e "$OUT/state_$1.ppm" ]; then learn "$1"; return; fi
  field "$OUT/now.ppm" && cmp -s "$OUT/now.ppm" "$OUT/state_$1.ppm"
}
state_text() { field "$OUT/now.ppm"; text_of "$OUT/now.ppm"; }
# Presses a key in the program's window until `check` holds (a busy machine
# may still be moving the focus).
press_until() {  # press_until <key> <check...>
  local key="$1"; shift
  for _ in 1 2 3; do
    activate "$FRAME"
    xdotool key --clearmodifiers "$key"
    for _ in $(seq 10); do "$@" && return 0; sleep 0.2; done
  done
  return 1
}

until_true at_least 1 "^${NAME}\$" || fail "frame did not appear"
FRAME=$(xdotool search --onlyvisible --name "^${NAME}\$" | head -1)
activate_frame || fail "the frame never became the active window"
until_true counting || fail "the program does not count"
until_true reads Running || fail "the status bar does not read Running (closest: $(state_text))"

for round in 1 2; do
  press_until ctrl+s stopped || fail "round $round: Ctrl+S did not stop the count"
  reads Paused || fail "round $round: the status bar does not read Paused (closest: $(state_text))"
  screenshot "paused_$round.png"
  stopped || fail "round $round: the count moved while paused"
  press_until ctrl+q counting || fail "round $round: Ctrl+Q did not let the count go on"
  until_true reads Running || fail "round $round: the status bar does not read Running again"
done

# Ctrl+C closes the program: Exit is on its bar.
activate "$FRAME"
xdotool key --clearmodifiers ctrl+c
gone() { ! kill -0 "$APP" 2>/dev/null; }
until_true gone || { xdotool key --clearmodifiers ctrl+c; until_true gone; } || fail "Ctrl+C did not end the program"
wait "$APP"; STATUS=$?
APP=""
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
echo "PASS: Ctrl+S stopped a computing program and the bar read Paused; Ctrl+Q let it go on and the bar read Running; Ctrl+C ended it with status 0"
