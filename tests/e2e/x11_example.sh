#!/usr/bin/env bash
# Drives the example program on a real X server (Xvfb with a window manager)
# from the keyboard: its menu routine shows a box, About shows its text, and
# Exit ends the process with status 0.
set -uo pipefail
PROGRAM="$1"
OUT="${2:-/tmp/rv_e2e}"
mkdir -p "$OUT"
for tool in Xvfb xdotool openbox import convert xdpyinfo; do
  command -v "$tool" >/dev/null && continue
  # Where the tools were installed for the run (./test.sh), a missing one is a failure.
  [ -n "${RV_REQUIRE_E2E:-}" ] && { echo "FAIL: $tool is not installed"; exit 1; }
  echo "SKIP: $tool is not installed"; exit 77
done

fail() { echo "FAIL: $*"; import -window root "$OUT/failure.png" 2>/dev/null; exit 1; }

DISPLAY_NO=$((120 + RANDOM % 200))
while [ -e "/tmp/.X${DISPLAY_NO}-lock" ]; do DISPLAY_NO=$((DISPLAY_NO + 1)); done
export DISPLAY=":${DISPLAY_NO}"
unset QT_QPA_PLATFORM
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
APP=""
cleanup() { [ -n "$APP" ] && kill "$APP" 2>/dev/null; kill "$XVFB" 2>/dev/null; }
trap cleanup EXIT
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
sleep 1

NAME="$(basename "$PROGRAM")"
"$PROGRAM" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" &
APP=$!

wait_for() {  # wait_for <count> <window name regex>
  for _ in $(seq 100); do
    n=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | wc -l)
    [ "$n" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
count() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }

wait_for 1 "^${NAME}\$" || fail "frame did not appear"
FRAME=$(xdotool search --onlyvisible --name "^${NAME}\$" | head -1)
xdotool windowactivate --sync "$FRAME" 2>/dev/null; sleep 0.5

# The program's drawing is on screen: its dark blue bar (#000080) covers
# 400 x 60 pixels of the surface.
import -window root "$OUT/start.png"
blue=$(convert "$OUT/start.png" -format %c histogram:info:- | awk '/#000080/ {print int($1)}')
[ "${blue:-0}" -ge 20000 ] || fail "the drawing is not on screen (dark blue pixels: ${blue:-0})"

# Demo > Say hello: the routine's box.
xdotool key --clearmodifiers alt+d; sleep 0.3; xdotool key h
wait_for 1 "^Greeting$" || fail "the menu routine's box did not appear"
import -window root "$OUT/hello_box.png"
press_in() {  # press_in <window name regex> <key>
  local w
  w=$(xdotool search --onlyvisible --name "$1" | tail -1)
  xdotool windowactivate --sync "$w" 2>/dev/null; sleep 0.2
  xdotool key "$2"
}
press_in "^Greeting$" Return; sleep 0.5; import -window root "$OUT/after_return.png"
[ "$(count "^Greeting$")" -eq 0 ] || fail "the box did not close"

# Help > About: a second window with the program's title.
xdotool windowactivate --sync "$FRAME" 2>/dev/null; sleep 0.3
xdotool key --clearmodifiers alt+h; sleep 0.3; xdotool key a
wait_for 2 "^${NAME}\$" || fail "the About box did not appear"
import -window root "$OUT/about_box.png"
ABOUT=$(xdotool search --onlyvisible --name "^${NAME}\$" | grep -v "^${FRAME}\$" | head -1)
xdotool windowactivate --sync "$ABOUT" 2>/dev/null; sleep 0.2; xdotool key Return; sleep 0.5
[ "$(count "^${NAME}\$")" -eq 1 ] || fail "the About box did not close"

# File > Exit.
xdotool windowactivate --sync "$FRAME" 2>/dev/null; sleep 0.3
xdotool key --clearmodifiers alt+f; sleep 0.3; xdotool key x
for _ in $(seq 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP" 2>/dev/null && fail "Exit did not end the program"
wait "$APP"; STATUS=$?
APP=""
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
grep -q "say_hello ran on the message thread" "$OUT/stdout.txt" || fail "routine did not report its thread"
echo "PASS: drawing shown, menus answered the keyboard, box and About shown, Exit status 0"
