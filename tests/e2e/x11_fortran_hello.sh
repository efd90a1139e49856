#!/usr/bin/env bash
# Drives the Fortran hello example on a real X server (Xvfb with a window
# manager): its red bar is on the screen, whole; PRINT's prompt shows in the
# window; while READ waits the status bar shows a message, gone after; a line typed
# there with xdotool and edited with Backspace is what READ gets (the program
# writes it to a file, an ordinary unit); File > Exit ends it with status 0.
#   x11_fortran_hello.sh <hello_f> <output folder>
set -uo pipefail
PROGRAM="$1"
OUT="${2:-/tmp/rv_e2e}/fortran_hello"
mkdir -p "$OUT"
. "$(cd "$(dirname "$0")" && pwd)/x11_common.sh"
require_tools Xvfb xdotool openbox import convert compare xdpyinfo xprop

trap x11_cleanup EXIT
start_x_server 120 200 || fail "the X server did not start"
start_window_manager
FAILURE_LOG="$OUT/stderr.txt"

NAME="$(basename "$PROGRAM")"
rm -f "$OUT/name.txt"
HELLO_OUT="$OUT/name.txt" "$PROGRAM" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" &
APP=$!

until_true() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
  return 1
}
count_in() {  # count_in <png> <WxH+X+Y> <#rrggbb>
  convert "$1" -crop "$2" +repage -format %c histogram:info:- | awk -v c="$3" 'index(toupper($0), toupper(c)) {n += int($1)} END {print n + 0}'
}

find_frame "$NAME"
activate_frame || fail "the frame never became the active window"

# The red bar (40, 120)-(439, 179): 400 x 60 pixels, all on the screen and no
# red anywhere else.
SHOT="$OUT/start.png"
red_bar() {
  import -window root "$SHOT" 2>/dev/null || return 1
  [ "$(count_in "$SHOT" 1024x768+0+0 '#FF0000')" -eq 24000 ]
}
until_true red_bar || fail "the red bar is not on the screen ($(count_in "$SHOT" 1024x768+0+0 '#FF0000') red pixels)"
first=$(convert "$SHOT" txt:- | grep -m1 '#FF0000' | cut -d: -f1)
OX=$(( ${first%,*} - 40 )); OY=$(( ${first#*,} - 120 ))
[ "$(count_in "$SHOT" "400x60+$((OX + 40))+$((OY + 120))" '#FF0000')" -eq 24000 ] || fail "the red bar is not one 400 x 60 block"

# The prompt written by the program is in the window: its text rows above
# the bar are no longer all background.
text_shown() {
  import -window root "$SHOT" 2>/dev/null || return 1
  [ "$(count_in "$SHOT" "480x48+$OX+$OY" '#C0C0C0')" -lt $((480 * 48)) ]
}
until_true text_shown || fail "nothing written in the window's text rows"

# While READ waits, the status bar's message field (right of the state field,
# along the frame's bottom) holds a text, and it is empty again once the
# line is read. (Its wording is the runtime's, checked by its own tests.)
FRAME_GEOMETRY="$(xdotool getwindowgeometry --shell "$FRAME")"
eval "$FRAME_GEOMETRY"
message_field() {
  import -window root "$OUT/status_shot.png" 2>/dev/null &&
    convert "$OUT/status_shot.png" -crop "300x22+$((X + 64))+$((Y + HEIGHT - 46))" +repage "$OUT/message.png"
}
message_ink() {  # dark text pixels in the field
  message_field &&
    convert "$OUT/message.png" -colorspace Gray -threshold 40% -format %c histogram:info:- |
    awk '/#000000|gray\(0\)/ {n += int($1)} END {print n + 0}'
}
message_shown() { [ "$(message_ink)" -gt 20 ]; }
message_gone() { [ "$(message_ink)" -eq 0 ]; }
until_true message_shown || fail "no message in the status bar while READ waits"


# A line typed in the window, edited with Backspace, is READ's record.
activate_frame || fail "the frame is not active for typing"
sleep 0.5
xdotool type --delay 40 'Ada Lovelacx'
xdotool key BackSpace
xdotool type --delay 40 'e'
xdotool key Return
until_true test -s "$OUT/name.txt" || fail "READ did not get the typed line"
[ "$(cat "$OUT/name.txt")" = "Ada Lovelace" ] || fail "READ got '$(cat "$OUT/name.txt")'"
# The program reads no more: the message is gone.
until_true message_gone || fail "\"Input pending\" stayed after the read"

# File > Exit ends the program with status 0.
activate_frame
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key x
gone() { ! kill -0 "$APP" 2>/dev/null; }
until_true gone || fail "Exit did not end the program"
wait "$APP"; STATUS=$?
APP=""
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
echo "PASS: red bar on the screen, PRINT shown in the window, a status message while READ waits and none after, the edited line read by READ, Exit status 0"
