#!/usr/bin/env bash
# Drives the example program on a real X server (Xvfb with a window manager)
# from the keyboard and checks the screen: the drawing pixel by pixel at its
# place in the child window's client area, the status bar's "Running", the
# menu routine's box, the About box's text, and Exit ending with status 0.
#   x11_example.sh <hello> <output folder>
set -uo pipefail
PROGRAM="$1"
OUT="${2:-/tmp/rv_e2e}"
mkdir -p "$OUT"
. "$(cd "$(dirname "$0")" && pwd)/x11_common.sh"
require_tools Xvfb xdotool openbox import convert compare xdpyinfo xprop xclip

trap x11_cleanup EXIT
start_x_server 120 200 || fail "the X server did not start"
start_window_manager

NAME="$(basename "$PROGRAM")"
"$PROGRAM" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" &
APP=$!

# Polls (up to 10 s) until the command succeeds.
until_true() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
  return 1
}
count() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
at_least() { [ "$(count "$2")" -ge "$1" ]; }
none_of() { [ "$(count "$1")" -eq 0 ]; }
# Presses a key and waits until the screen changes (a menu opened).
changed_from() {
  screenshot now.png &&
    [ "$(compare -metric AE "$1" "$OUT/now.png" null: 2>&1)" != "0" ]
}
# A busy machine may still be giving the frame the focus: the frame is
# activated first, and a key that changed nothing is pressed once more.
press_for_window() {
  for _ in 1 2; do
    activate "$FRAME"
    screenshot before_key.png
    xdotool key --clearmodifiers "$1"
    until_true changed_from "$OUT/before_key.png" && return 0
  done
  return 1
}
activate() { xdotool windowactivate --sync "$1" 2>/dev/null; }

until_true at_least 1 "^${NAME}\$" || fail "frame did not appear"
FRAME=$(xdotool search --onlyvisible --name "^${NAME}\$" | head -1)
activate_frame || fail "the frame never became the active window"

# --- the drawing, relative to the child window's client area ----------------
# Pixel colour at (x, y) of a screenshot, and colour counts in a crop.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info:- | cut -c1-6; }
count_in() {  # count_in <png> <WxH+X+Y> <#rrggbb>
  convert "$1" -crop "$2" +repage -format %c histogram:info:- | awk -v c="$3" 'index(toupper($0), toupper(c)) {n += int($1)} END {print n + 0}'
}
SHOT="$OUT/start.png"
# The whole drawing is on screen (bar, outline and red pixels, as many as
# were drawn) and the screen has settled (the program sizes its window after
# the first configuration): two shots in a row are the same.
settled() {
  screenshot previous.png || return 1
  sleep 0.2
  import -window root "$SHOT" 2>/dev/null || return 1
  [ "$(count_in "$SHOT" 1024x768+0+0 '#000080')" -eq 24000 ] &&
    [ "$(count_in "$SHOT" 1024x768+0+0 '#FFFF00')" -eq 1076 ] &&
    [ "$(count_in "$SHOT" 1024x768+0+0 '#FF0000')" -eq 360 ] &&
    [ "$(compare -metric AE "$OUT/previous.png" "$SHOT" null: 2>&1)" = "0" ]
}
until_true settled || fail "the drawing is not on screen (dark blue pixels: $(count_in "$SHOT" 1024x768+0+0 '#000080'))"

# The dark blue bar is drawn at surface (40, 40): its first pixel gives the
# client area's origin, which the grey surface must start at exactly.
first=$(convert "$SHOT" txt:- | grep -m1 '#000080' | cut -d: -f1)
OX=$(( ${first%,*} - 40 )); OY=$(( ${first#*,} - 40 ))
GREY=C0C0C0
[ "$(pixel "$SHOT" $OX $OY)" = "$GREY" ] || fail "surface does not start at the client origin ($OX, $OY)"
[ "$(pixel "$SHOT" $((OX - 1)) $((OY + 50)))" != "$GREY" ] || fail "the client area starts left of ($OX, $OY)"
[ "$(pixel "$SHOT" $((OX + 50)) $((OY - 1)))" != "$GREY" ] || fail "the client area starts above ($OX, $OY)"
[ "$(count_in "$SHOT" "40x1+$OX+$((OY + 50))" "#$GREY")" -eq 40 ] || fail "grey margin left of the bar"
[ "$(count_in "$SHOT" "1x40+$((OX + 50))+$OY" "#$GREY")" -eq 40 ] || fail "grey margin above the bar"

check_count() {  # check_count <what> <crop relative to the client> <colour> <expected>
  local geometry="$2" w h x y n
  w=${geometry%%x*}; h=${geometry#*x}; h=${h%%+*}
  x=$(echo "$geometry" | cut -d+ -f2); y=$(echo "$geometry" | cut -d+ -f3)
  n=$(count_in "$SHOT" "${w}x${h}+$((OX + x))+$((OY + y))" "$3")
  [ "$n" -eq "$4" ] || fail "$1: $n pixels of $3, expected $4"
}
# Filled bar (40, 40)-(439, 99): 400 x 60, all of it, and nowhere else.
check_count "dark blue bar" 400x60+40+40 '#000080' 24000
# Yellow outline (40, 120)-(439, 259): 2 x 400 + 2 x 138 edge pixels, an
# untouched interior, and no yellow anywhere else on the screen.
check_count "yellow outline" 400x140+40+120 '#FFFF00' 1076
check_count "outline interior" 398x138+41+121 '#FFFF00' 0
[ "$(count_in "$SHOT" 1024x768+0+0 '#FFFF00')" -eq 1076 ] || fail "yellow outside the outline"
for corner in "40 120" "439 120" "40 259" "439 259"; do
  set -- $corner
  [ "$(pixel "$SHOT" $((OX + $1)) $((OY + $2)))" = "FFFF00" ] || fail "outline corner ($1, $2)"
done
# Red pixels, one per column 60..419 at y = 190 + (x mod 40) - 20.
check_count "red pixels" 360x40+60+170 '#FF0000' 360
for x in 60 79 80 419; do
  y=$((190 + x % 40 - 20))
  [ "$(pixel "$SHOT" $((OX + x)) $((OY + y)))" = "FF0000" ] || fail "red pixel at ($x, $y)"
done

# --- the status bar reads "Running" ---------------------------------------
# The state field is the first one on the bar along the frame's bottom; its
# text is compared with renderings of the three state texts.
eval "$(xdotool getwindowgeometry --shell "$FRAME")"
convert "$SHOT" -crop "120x44+$X+$((Y + HEIGHT - 44))" +repage "$OUT/status.png"
best=""; best_score=0
for text in Running Paused Finished; do
  convert -background "#$GREY" -fill black -font DejaVu-Sans -pointsize 9 -density 96 label:"$text" "$OUT/label_$text.png"
  score=$(compare -metric NCC -subimage-search "$OUT/status.png" "$OUT/label_$text.png" null: 2>&1 | awk '{print $1}')
  case "$score" in ''|*[!0-9.]*) score=0 ;; esac
  if awk -v a="$score" -v b="$best_score" 'BEGIN {exit !(a > b)}'; then best=$text; best_score=$score; fi
done
[ "$best" = "Running" ] || fail "the status bar does not read Running (closest: ${best:-none})"
awk -v s="$best_score" 'BEGIN {exit !(s >= 0.6)}' || fail "the status text matches Running poorly ($best_score)"

# --- Demo > Say hello: the routine's box ----------------------------------
press_for_window alt+d || fail "the Demo menu did not open"
xdotool key h
until_true at_least 1 "^Greeting\$" || fail "the menu routine's box did not appear"
screenshot hello_box.png
BOX=$(xdotool search --onlyvisible --name "^Greeting\$" | tail -1)
activate "$BOX"
xdotool key Return
until_true none_of "^Greeting\$" || fail "the box did not close"

# --- Help > About: the About text ------------------------------------------
activate "$FRAME"
press_for_window alt+h || fail "the Help menu did not open"
xdotool key a
until_true at_least 2 "^${NAME}\$" || fail "the About box did not appear"
screenshot about_box.png
ABOUT=$(xdotool search --onlyvisible --name "^${NAME}\$" | grep -v "^${FRAME}\$" | head -1)
activate "$ABOUT"
# The box's Copy key puts its caption, text and button on the clipboard,
# which another X client reads back.
about_copied() {
  xdotool key --clearmodifiers ctrl+c
  xclip -o -selection clipboard >"$OUT/about_clipboard.txt" 2>/dev/null &&
    grep -qx "Hello example" "$OUT/about_clipboard.txt"
}
until_true about_copied || fail "the About box's text is not on the clipboard: $(cat "$OUT/about_clipboard.txt" 2>/dev/null)"
grep -qx "A program built on the Ravendel runtime." "$OUT/about_clipboard.txt" || fail "the About text's second line"
grep -qx "${NAME}" "$OUT/about_clipboard.txt" || fail "the About box's caption"
xdotool key Return
until_true sh -c "[ \$(xdotool search --onlyvisible --name '^${NAME}\$' | wc -l) -eq 1 ]" || fail "the About box did not close"

# --- File > Exit ------------------------------------------------------------
activate "$FRAME"
press_for_window alt+f || fail "the File menu did not open"
xdotool key x
gone() { ! kill -0 "$APP" 2>/dev/null; }
until_true gone || fail "Exit did not end the program"
wait "$APP"; STATUS=$?
APP=""
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
grep -q "say_hello ran on the message thread" "$OUT/stdout.txt" || fail "routine did not report its thread"
echo "PASS: drawing exact at its place in the client area, status Running, menus answered the keyboard, box and About shown, Exit status 0"
