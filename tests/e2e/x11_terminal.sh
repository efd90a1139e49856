#!/usr/bin/env bash
# Drives the terminal example on a real X server (Xvfb with a window manager)
# from the keyboard: a line typed with xdotool is echoed, read and answered;
# Backspace edits it; a Windows-1252 letter typed on the UTF-8 desktop
# reaches the program as its byte; a line pasted with Edit > Paste is read as
# typed; "quit" ends the program, and Yes to its "Exit Window?" question ends
# the process with status 0.
#   x11_terminal.sh <terminal> <output folder>
set -uo pipefail
PROGRAM="$1"
OUT="${2:-/tmp/rv_e2e}/terminal"
mkdir -p "$OUT"
. "$(cd "$(dirname "$0")" && pwd)/x11_common.sh"
require_tools Xvfb xdotool openbox import convert compare xdpyinfo xprop xclip

trap x11_cleanup EXIT
start_x_server 120 200 || fail "the X server did not start"
start_window_manager
FAILURE_LOG="$OUT/stdout.txt"

NAME="$(basename "$PROGRAM")"
"$PROGRAM" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" &
APP=$!

find_frame "$NAME"
wait_line "ready" || fail "the program did not start its loop"
activate_frame || fail "the frame never became the active window"
sleep 0.5

# The first prompt is on screen: light text on black in the child window.
screenshot start.png
light=$(convert "$OUT/start.png" -format %c histogram:info:- | awk '/#(C0C0C0|FFFFFF|E[0-9A-F]E[0-9A-F]E[0-9A-F])/ {n += int($1)} END {print n + 0}')
echo "light pixels at the start: $light"

# A typed line is answered.
xdotool type --delay 40 '12*(3+4)'; xdotool key Return
wait_line "12*(3+4) = 84" || fail "the typed line was not answered: $(tail -2 "$OUT/stdout.txt")"
sleep 0.3; screenshot answered.png
after=$(convert "$OUT/answered.png" -format %c histogram:info:- | awk '/#(C0C0C0|FFFFFF|E[0-9A-F]E[0-9A-F]E[0-9A-F])/ {n += int($1)} END {print n + 0}')
echo "light pixels after the answer: $after"
[ "$after" -gt "$light" ] || fail "the echo and the answer are not on screen ($light -> $after light pixels)"

# Editing: a wrong digit taken back with Backspace.
xdotool type --delay 40 '7-9'; xdotool key BackSpace; xdotool type --delay 40 '2'; xdotool key Return
wait_line "7-2 = 5" || fail "Backspace did not edit the line: $(tail -2 "$OUT/stdout.txt")"

# A pasted line (Edit > Paste) is read as typed.
printf '100/8\n' | xclip -selection clipboard
sleep 0.3
# The menu opens with Alt+E; a key press lost on a busy machine is repeated
# (Alt+E alone types nothing into the line).
opened=""
for _ in 1 2 3; do
  activate_frame
  screenshot before_menu.png
  xdotool key --clearmodifiers alt+e; sleep 0.5
  screenshot menu.png
  if [ "$(compare -metric AE "$OUT/before_menu.png" "$OUT/menu.png" null: 2>&1)" != "0" ]; then opened=1; break; fi
done
[ -n "$opened" ] || fail "the Edit menu did not open"
xdotool key p
wait_line "100/8 = 12.5" || fail "the pasted line was not read: $(tail -2 "$OUT/stdout.txt")"

# A letter outside ASCII arrives as its Windows-1252 byte (an error here).
# xdotool types a letter the keyboard map lacks by remapping a spare key for
# a moment, and the toolkit may read the key before it hears of the new
# map: the letter is then lost and the line is empty (the program skips
# empty lines), so it is typed again.
for _ in 1 2 3; do
  xdotool type --delay 40 'é'; sleep 0.3; xdotool key Return
  wait_line "error: unexpected" && break
done
grep -q "error: unexpected" "$OUT/stdout.txt" || fail "the accented letter did not arrive"
grep -a "error: unexpected" "$OUT/stdout.txt" | tail -1 | od -c | grep -q '351' ||
  fail "the accented letter did not come as byte 0xE9"

xdotool type --delay 40 'quit'; xdotool key Return
wait_line "bye" || fail "quit did not end the loop"

# The program returned: the runtime asks "Exit Window?"; Yes ends the process.
exit_with_yes
echo "PASS: typed, edited, accented and pasted lines read and answered; exit status 0"
