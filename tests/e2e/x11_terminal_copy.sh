#!/usr/bin/env bash
# Drives the terminal example on a real X server (Xvfb with a window
# manager): after a line is typed and answered, Edit > Select Text and a
# mouse drag mark the first three rows of text (the program pauses),
# Ctrl+Insert copies them and lets the program go on, and
# another X client (xclip) reads the rows as UTF-8 text with CR LF between
# them; "quit" then ends the program and Yes to "Exit Window?" the process.
#   x11_terminal_copy.sh <terminal> <output folder>
set -uo pipefail
PROGRAM="$1"
OUT="${2:-/tmp/rv_e2e}/terminal_copy"
HERE="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$OUT"
. "$HERE/x11_common.sh"
require_tools Xvfb xdotool openbox import convert compare xdpyinfo xprop xclip python3

trap x11_cleanup EXIT
start_x_server 540 200 || fail "the X server did not start"
start_window_manager || fail "no window manager"
FAILURE_LOG="$OUT/stdout.txt"

NAME="$(basename "$PROGRAM")"
"$PROGRAM" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" &
APP=$!

find_frame "$NAME"
wait_line "ready" || fail "the program did not start its loop"
activate_frame || fail "the frame never became the active window"
sleep 0.5

xdotool type --delay 40 '12*(3+4)'; xdotool key Return
wait_line "12*(3+4) = 84" || fail "the typed line was not answered"
sleep 0.5; screenshot answered.png

# Where the text is: the black surface's top-left corner inside the frame,
# and the tops of the rows of light text on it.
eval "$(xdotool getwindowgeometry --shell "$FRAME")"
convert "$OUT/answered.png" -depth 8 "rgb:$OUT/answered.rgb"
read -r SX SY T0 T1 T2 < <(python3 - "$OUT/answered.rgb" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w, h = 1024, 768
fx, fy, fw, fh = (int(v) for v in sys.argv[2:6])
px = lambda x, y: data[(y * w + x) * 3:(y * w + x) * 3 + 3]
black = b"\0\0\0" * 200
for y in range(fy, fy + fh):
    i = data.find(black, (y * w + fx) * 3, (y * w + fx + fw) * 3)
    while i >= 0 and i % 3:
        i = data.find(black, i + 1, (y * w + fx + fw) * 3)
    if i >= 0:
        sx, sy = i // 3 - y * w, y
        break
else:
    sys.exit(1)
tops, inside = [], False
for y in range(sy, min(h, sy + 200)):
    light = any(min(px(x, y)) >= 0x80 for x in range(sx, sx + 300))
    if light and not inside:
        tops.append(y)
    inside = light
if len(tops) < 3:
    sys.exit(1)
print(sx, sy, *tops[:3])
PY
) || fail "the text rows were not found"
echo "surface at $SX,$SY; rows of text from y $T0, $T1, $T2"

# Edit > Select Text, then a drag from the first row's first cell to the
# third row, past its text.
activate_frame
xdotool key --clearmodifiers alt+e; sleep 0.4; xdotool key t; sleep 0.5
xdotool mousemove $((SX + 2)) $((T0 + 2)); sleep 0.2
xdotool mousedown 1
for i in 1 2 3 4 5 6 7 8; do xdotool mousemove $((SX + 2 + i * 25)) $((T0 + 2 + (T2 - T0) * i / 8)); sleep 0.03; done
xdotool mouseup 1; sleep 0.4
screenshot marked.png
# The band inverts the black cells it covers.
white=$(convert "$OUT/marked.png" -crop "150x$((T2 - T0))+$((SX + 20))+$T0" +repage -format %c histogram:info:- |
  awk '/#FFFFFF/ {n += int($1)} END {print n + 0}')
[ "$white" -gt 1000 ] || fail "no mark over the text ($white white pixels)"

xdotool key --clearmodifiers ctrl+Insert; sleep 0.5
xclip -selection clipboard -o >"$OUT/clip.txt" 2>"$OUT/xclip.err" || fail "nothing on the clipboard"
printf 'Calculator: type an expression such as 12 * (3 + 4), or quit.\r\n> 12*(3+4)\r\n= 84' >"$OUT/want.txt"
cmp -s "$OUT/clip.txt" "$OUT/want.txt" || fail "the clipboard holds $(od -c "$OUT/clip.txt" | head -5)"
echo "copied: $(tr '\r\n' '|~' <"$OUT/clip.txt")"

# The marking is over and the program runs: it reads on.
activate_frame
xdotool type --delay 40 '6*7'; xdotool key Return
wait_line "6*7 = 42" || fail "the program did not go on after the copy"
xdotool type --delay 40 'quit'; xdotool key Return
wait_line "bye" || fail "quit did not end the loop"
exit_with_yes
echo "PASS: three rows marked with the mouse, copied with Ctrl+Insert and read by another X client"
