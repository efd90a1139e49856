#!/usr/bin/env bash
# Drives the paint example on a real X server (Xvfb with a window manager)
# with the mouse: a left-button drag draws a stroke that the screen shows, a
# double click changes the pen colour through the program thread's wait, a
# right click clears the surface, and Exit ends the process with status 0.
set -uo pipefail
PROGRAM="$1"
OUT="${2:-/tmp/rv_e2e}/paint"
HERE="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$OUT"
. "$HERE/x11_common.sh"
require_tools Xvfb xdotool openbox import convert xdpyinfo xprop python3

trap x11_cleanup EXIT
start_x_server 120 200
start_window_manager

NAME="$(basename "$PROGRAM")"
"$PROGRAM" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" &
APP=$!

wait_line() {  # wait_line <regex>: the program printed a matching line
  for _ in $(seq 100); do
    grep -q "$1" "$OUT/stdout.txt" && return 0
    sleep 0.1
  done
  return 1
}
# Pixels of colour $2 (#RRGGBB) in screenshot $1 within the surface.
count_colour() {
  convert "$1" -crop "480x320+${SX}+${SY}" +repage -format %c histogram:info:- |
    awk -v c="$2" 'index($0, c) {n += int($1)} END {print n + 0}'
}

for _ in $(seq 100); do
  FRAME=$(xdotool search --onlyvisible --name "^${NAME}\$" 2>/dev/null | head -1)
  [ -n "$FRAME" ] && break
  sleep 0.1
done
[ -n "$FRAME" ] || fail "frame did not appear"
wait_line "^ready" || fail "the program did not get ready"
activate_frame || fail "the frame never became the active window"
sleep 0.5

# Where the surface is on screen: its pen swatch, a black square at (4, 4).
screenshot start.png
convert "$OUT/start.png" -depth 8 "rgb:$OUT/start.rgb"
read -r SX SY < <(python3 "$HERE/find_swatch.py" "$OUT/start.rgb" 1024 768) || fail "surface not found"
echo "surface at $SX,$SY"

# A left-button drag from (100, 100) to (300, 200) in surface pixels.
xdotool mousemove $((SX + 100)) $((SY + 100)); sleep 0.2
xdotool mousedown 1
for i in $(seq 1 20); do
  xdotool mousemove $((SX + 100 + i * 10)) $((SY + 100 + i * 5)); sleep 0.02
done
xdotool mouseup 1
wait_line "^stroke ends at 300,200" || fail "the stroke did not end at surface (300, 200): $(tail -1 "$OUT/stdout.txt")"
sleep 0.3; screenshot stroke.png
black=$(count_colour "$OUT/stroke.png" "#000000")
echo "black pixels after the stroke: $black"
# The swatch is 256 pixels; a 3-pixel pen over a 224-pixel diagonal adds far more.
[ "$black" -ge 600 ] || fail "the stroke is not on screen ($black black pixels)"

# A double click ends the program thread's wait: the pen turns red.
xdotool mousemove $((SX + 400)) $((SY + 50)); sleep 0.2
xdotool click --repeat 2 --delay 80 1
wait_line "^pen 1 after a double click at 400,50" || fail "the double click did not reach the wait"
xdotool mousemove $((SX + 100)) $((SY + 250)); sleep 0.2
xdotool mousedown 1; xdotool mousemove $((SX + 300)) $((SY + 250)); sleep 0.1; xdotool mouseup 1
wait_line "^stroke ends at 300,250" || fail "the red stroke did not end"
sleep 0.3; screenshot red.png
red=$(count_colour "$OUT/red.png" "#FF0000")
echo "red pixels: $red"
[ "$red" -ge 600 ] || fail "the red stroke is not on screen ($red red pixels)"

# A right click clears everything but the swatch.
xdotool mousemove $((SX + 200)) $((SY + 150)); sleep 0.1; xdotool click 3
wait_line "^cleared" || fail "the right click did not clear"
sleep 0.3; screenshot cleared.png
black=$(count_colour "$OUT/cleared.png" "#000000")
red=$(count_colour "$OUT/cleared.png" "#FF0000")
[ "$black" -eq 0 ] && [ "$red" -eq 256 ] || fail "not cleared: $black black, $red red pixels"

# File > Exit.
xdotool windowactivate --sync "$FRAME" 2>/dev/null; sleep 0.3
xdotool key --clearmodifiers alt+f; sleep 0.3; xdotool key x
for _ in $(seq 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP" 2>/dev/null && fail "Exit did not end the program"
wait "$APP"; STATUS=$?
APP=""
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
echo "PASS: strokes drawn by mouse drags shown, double click changed the pen, right click cleared, Exit status 0"
