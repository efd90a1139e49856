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
. "$(cd "$(dirname "$0")" && pwd)/x11_common.sh"
require_tools Xvfb xdotool openbox import convert compare xdpyinfo xprop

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
# The state field of the status bar compared with renderings of the three
# state texts; prints the closest.
GREY=C0C0C0
state_text() {
  local best="" best_score=0 score text
  eval "$(xdotool getwindowgeometry --shell "$FRAME")"
  import -window root "$OUT/screen.png" 2>/dev/null
  convert "$OUT/screen.png" -crop "120x44+$X+$((Y + HEIGHT - 44))" +repage "$OUT/status.png"
  for text in Running Paused Finished; do
    convert -background "#$GREY" -fill black -font DejaVu-Sans -pointsize 9 -density 96 label:"$text" "$OUT/label_$text.png"
    score=$(compare -metric NCC -subimage-search "$OUT/status.png" "$OUT/label_$text.png" null: 2>&1 | awk '{print $1}')
    case "$score" in ''|*[!0-9.]*) score=0 ;; esac
    if awk -v a="$score" -v b="$best_score" 'BEGIN {exit !(a > b)}'; then best=$text; best_score=$score; fi
  done
  echo "$best"
}
reads() { [ "$(state_text)" = "$1" ]; }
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
