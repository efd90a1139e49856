#!/usr/bin/env bash
# Drives the marking example on a real X server (Xvfb with a window
# manager): Edit > Select Graphics, a mouse drag marks part of the picture
# (the mark shows inverted over it, and Esc takes it away again), Copy puts
# the marked pixels on the clipboard, and another X client (xclip) reads
# them back as a PNG image pixel for pixel; then the same with the keys (Shift and the arrows). File >
# Print shows the print dialog: Esc cancels it (no file, no box), Enter
# prints to the offered PDF file, whose page shows the picture across the
# page width. Exit ends the process with status 0.
set -uo pipefail
PROGRAM="$1"
OUT="${2:-/tmp/rv_e2e}/marking"
HERE="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$OUT"
. "$HERE/x11_common.sh"
require_tools Xvfb xdotool openbox import convert xdpyinfo xprop xclip python3 pdftoppm

trap x11_cleanup EXIT
start_x_server 330 200 || fail "no X server"
start_window_manager || fail "no window manager"

NAME="$(basename "$PROGRAM")"
# The print dialog offers a PDF file in the home folder.
rm -f "$OUT/print.pdf"
HOME="$OUT" "$PROGRAM" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" &
APP=$!
FAILURE_LOG="$OUT/stderr.txt"

find_frame "$NAME"
for _ in $(seq 100); do grep -q "^ready" "$OUT/stdout.txt" && break; sleep 0.1; done
grep -q "^ready" "$OUT/stdout.txt" || fail "the program did not get ready"
activate_frame || fail "the frame never became the active window"
sleep 0.5

# pixel <png> <x> <y>: the screen pixel as RRGGBB.
pixel() { convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#'; }

# The surface's top-left pixel: the first of its top-left block (#C00000).
screenshot start.png
convert "$OUT/start.png" -depth 8 "rgb:$OUT/start.rgb"
read -r SX SY < <(python3 - "$OUT/start.rgb" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w, h = 1024, 768
red = bytes((0xC0, 0, 0))
for y in range(h):
    x = data.find(red, y * w * 3, (y + 1) * w * 3)
    while x >= 0 and x % 3:
        x = data.find(red, x + 1, (y + 1) * w * 3)
    if x >= 0:
        print(x // 3 - y * w, y)
        break
PY
) || fail "surface not found"
[ -n "${SX:-}" ] || fail "surface not found"
echo "surface at $SX,$SY"

# check_clip <width> <height>: the clipboard holds the surface's pixels
# from (20, 30): red up to x 109, green from 110 (the picture's blocks).
check_clip() {
  xclip -selection clipboard -o -t TARGETS >"$OUT/targets.txt" 2>&1 || fail "no clipboard owner"
  grep -q '^image/png$' "$OUT/targets.txt" || fail "no image on the clipboard: $(tr '\n' ' ' <"$OUT/targets.txt")"
  grep -q '^application/x-ravendel-palette$' "$OUT/targets.txt" || fail "no palette beside the image"
  xclip -selection clipboard -o -t image/png >"$OUT/clip.png" || fail "the image could not be read"
  local size
  size=$(identify -format '%wx%h' "$OUT/clip.png")
  [ "$size" = "$1x$2" ] || fail "clipboard image is $size, not $1x$2"
  convert "$OUT/clip.png" -depth 8 "rgb:$OUT/clip.rgb"
  python3 - "$OUT/clip.rgb" "$1" "$2" <<'PY' || fail "clipboard pixels differ from the surface"
import sys
data = open(sys.argv[1], "rb").read()
w, h = int(sys.argv[2]), int(sys.argv[3])
for y in range(h):
    for x in range(w):
        want = (0xC0, 0, 0) if 20 + x < 110 else (0, 0xC0, 0)
        got = tuple(data[(y * w + x) * 3:(y * w + x) * 3 + 3])
        if got != want:
            print("pixel", x, y, got, "want", want)
            sys.exit(1)
PY
}

# Edit > Select Graphics, then a drag from (20, 30) to (150, 100).
xdotool key --clearmodifiers alt+e; sleep 0.4; xdotool key g; sleep 0.5
xdotool mousemove $((SX + 20)) $((SY + 30)); sleep 0.2
xdotool mousedown 1
for i in $(seq 1 13); do xdotool mousemove $((SX + 20 + i * 10)) $((SY + 30 + i * 70 / 13)); sleep 0.02; done
xdotool mousemove $((SX + 150)) $((SY + 100)); sleep 0.1
xdotool mouseup 1; sleep 0.5
screenshot marked.png
# The mark's corner is inverted (red #C00000 becomes #3FFFFF); inside it is not.
corner=$(pixel "$OUT/marked.png" $((SX + 20)) $((SY + 30)))
inside=$(pixel "$OUT/marked.png" $((SX + 40)) $((SY + 50)))
[ "$corner" = "3FFFFF" ] || fail "no mark at the corner ($corner)"
[ "$inside" = "C00000" ] || fail "the inside of the mark changed ($inside)"

# Esc ends the marking: the mark goes; a new one is made the same way.
xdotool key Escape; sleep 0.5
screenshot escaped.png
corner=$(pixel "$OUT/escaped.png" $((SX + 20)) $((SY + 30)))
[ "$corner" = "C00000" ] || fail "the mark stayed after Esc ($corner)"
xdotool key --clearmodifiers alt+e; sleep 0.4; xdotool key g; sleep 0.5
xdotool mousemove $((SX + 20)) $((SY + 30)); sleep 0.2
xdotool mousedown 1
for i in $(seq 1 13); do xdotool mousemove $((SX + 20 + i * 10)) $((SY + 30 + i * 70 / 13)); sleep 0.02; done
xdotool mousemove $((SX + 150)) $((SY + 100)); sleep 0.1
xdotool mouseup 1; sleep 0.5

# Copy (Edit > Copy), read by another X client.
xdotool key --clearmodifiers alt+e; sleep 0.4; xdotool key c; sleep 0.5
check_clip 131 71
screenshot copied.png
corner=$(pixel "$OUT/copied.png" $((SX + 20)) $((SY + 30)))
[ "$corner" = "C00000" ] || fail "the mark stayed after Copy ($corner)"
echo "mouse selection copied: 131x71"

# With the keys: Select Graphics, click to put the corner at (20, 30), then
# Shift with the arrows: each separate press moves one pixel.
xdotool key --clearmodifiers alt+e; sleep 0.4; xdotool key g; sleep 0.5
xdotool mousemove $((SX + 20)) $((SY + 30)); sleep 0.2; xdotool click 1; sleep 0.3
for _ in 1 2 3 4 5; do xdotool key --clearmodifiers shift+Right; sleep 0.05; done
for _ in 1 2 3; do xdotool key --clearmodifiers shift+Down; sleep 0.05; done
sleep 0.3
xdotool key --clearmodifiers alt+e; sleep 0.4; xdotool key c; sleep 0.5
check_clip 6 4
echo "key selection copied: 6x4"

# File > Print: the dialog, cancelled with Esc.
print_dialog() {
  xdotool windowactivate --sync "$FRAME" 2>/dev/null; sleep 0.3
  xdotool key --clearmodifiers alt+f; sleep 0.4; xdotool key p
  for _ in $(seq 50); do
    DIALOG=$(xdotool search --onlyvisible --name '^Print$' 2>/dev/null | head -1)
    [ -n "$DIALOG" ] && return 0
    sleep 0.1
  done
  return 1
}
print_dialog || fail "no print dialog"
sleep 0.5; screenshot print_dialog.png
xdotool key Escape; sleep 0.5
[ -e "$OUT/print.pdf" ] && fail "a cancelled print wrote a file"
[ -n "$(xdotool search --onlyvisible --name "^${NAME}\$" 2>/dev/null)" ] || fail "frame gone"
print_dialog || fail "no print dialog the second time"
sleep 0.5; xdotool key Return
for _ in $(seq 50); do [ -s "$OUT/print.pdf" ] && break; sleep 0.1; done
[ -s "$OUT/print.pdf" ] || fail "printing to the PDF file wrote nothing"
sleep 0.5
pdftoppm -r 36 -singlefile -png "$OUT/print.pdf" "$OUT/page" || fail "the PDF file does not render"
# Across the printable width (more than three quarters of the page), in the
# picture's proportions (440 x 280), and the picture's colours.
python3 - "$OUT/page.png" <<'PY' || fail "the printed page does not show the picture"
import subprocess, sys
w, h = (int(v) for v in subprocess.check_output(["identify", "-format", "%w %h", sys.argv[1]]).split())
data = subprocess.check_output(["convert", sys.argv[1], "-depth", "8", "rgb:-"])
xs, ys = [], []
for y in range(h):
    for x in range(w):
        p = data[(y * w + x) * 3:(y * w + x) * 3 + 3]
        if min(p) < 240:
            xs.append(x); ys.append(y)
pw, ph = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
print("page %dx%d, picture %dx%d" % (w, h, pw, ph))
assert pw > w * 3 // 4, "not across the page"
assert abs(ph - pw * 280 / 440) <= 2, "proportions"
x, y = min(xs) + pw // 8, min(ys) + ph // 4
p = tuple(data[(y * w + x) * 3:(y * w + x) * 3 + 3])
assert abs(p[0] - 0xC0) < 12 and p[1] < 12 and p[2] < 12, p
PY
echo "printed to $OUT/print.pdf"

# File > Exit.
xdotool windowactivate --sync "$FRAME" 2>/dev/null; sleep 0.3
xdotool key --clearmodifiers alt+f; sleep 0.3; xdotool key x
for _ in $(seq 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP" 2>/dev/null && fail "Exit did not end the program"
wait "$APP"; STATUS=$?
APP=""
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
echo "PASS: a mouse drag and Shift with the arrows marked the picture; Copy gave another X client the pixels; the window printed to a PDF file"
