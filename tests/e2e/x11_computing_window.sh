#!/usr/bin/env bash
# A program that configures its window, clears it and then only computes
# (the counter example): its window shows on the real X screen (Xvfb with a
# window manager), grey surface and all, in each of 10 starts.
#   x11_computing_window.sh <counter> <output folder>
set -uo pipefail
PROGRAM="$1"
OUT="${2:-/tmp/rv_e2e}/computing_window"
mkdir -p "$OUT"
. "$(cd "$(dirname "$0")" && pwd)/x11_common.sh"
require_tools Xvfb xdotool openbox import xdpyinfo xprop python3

trap x11_cleanup EXIT
start_x_server 140 200 || fail "the X server did not start"
start_window_manager || fail "the window manager did not start"

NAME="$(basename "$PROGRAM")"
FAILURE_LOG="$OUT/stderr.txt"
# True when the screen shows at least 100 rows holding a run of 150 pixels
# of the counter's surface grey (C0C0C0); the status bar is far lower.
surface_shows() {
  import -window root -depth 8 "rgb:$OUT/screen.rgb" 2>/dev/null || return 1
  python3 - "$OUT/screen.rgb" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w, h = 1024, 768
run = b"\xc0\xc0\xc0" * 150
rows = 0
for y in range(h):
    row = data[y * w * 3:(y + 1) * w * 3]
    i = row.find(run)
    while i >= 0 and i % 3:
        i = row.find(run, i + 1)
    if i >= 0:
        rows += 1
sys.exit(0 if rows >= 100 else 1)
PY
}

for start in $(seq 10); do
  "$PROGRAM" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" &
  APP=$!
  find_frame "$NAME"
  # The program is counting (it prints its count ten times a second).
  wait_line "count " || fail "start $start: the program does not count"
  shown=""
  for _ in $(seq 100); do
    surface_shows && { shown=yes; break; }
    sleep 0.1
  done
  FAILURE_SHOT="start_$start.png"
  [ -n "$shown" ] || fail "start $start: the window of the computing program did not show"
  kill -KILL "$APP" 2>/dev/null
  wait "$APP" 2>/dev/null
  APP=""
  echo "start $start: the window shows"
done
echo "PASS: the window showed in 10 of 10 starts"
