#!/usr/bin/env bash
# Drives the dialog demo on a real X server (Xvfb with a window manager):
# the form opens from the menu, takes typing and keyboard choices, and
# closes with Escape (2) and with Enter on OK (1); the program prints what
# the form held.
set -uo pipefail
PROGRAM="$1"
OUT="${2:-/tmp/rv_e2e}/dialog_demo"
mkdir -p "$OUT"
. "$(cd "$(dirname "$0")" && pwd)/x11_common.sh"
# A failure also shows what the program printed.
FAILURE_LOG="$OUT/stdout.txt"
require_tools Xvfb xdotool openbox import xdpyinfo xprop

trap x11_cleanup EXIT
start_x_server 120 200
start_window_manager

NAME="$(basename "$PROGRAM")"
"$PROGRAM" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" &
APP=$!

wait_for() {  # wait_for <window name regex>
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
# Demo > Form from the keyboard. On a busy machine the keys may reach the
# frame before it has the focus: a try that opened nothing closes whatever
# menu it left and goes again.
open_form() {
  local try
  for try in 1 2 3 4 5; do
    activate_frame || true
    sleep 0.3
    xdotool key --clearmodifiers alt+d; sleep 0.3; xdotool key m
    wait_for "^Every control" && break
    [ "$try" -eq 5 ] && fail "the form did not appear"
    xdotool key Escape Escape
  done
  xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Every control' | head -1)" 2>/dev/null
  sleep 0.5
}
close_box() {
  wait_for "^Dialog demo$" || fail "the summary box did not appear"
  xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Dialog demo$' | head -1)" 2>/dev/null
  sleep 0.2; xdotool key Return
  gone "^Dialog demo$" || fail "the summary box did not close"
}

find_frame "$NAME"
sleep 0.5

# First run: select the name, type another, leave with Escape.
open_form
xdotool key ctrl+a; xdotool type --delay 30 "Grace"; sleep 0.3
wait_for "^Every control - Grace$" || fail "the name callback did not set the title"
screenshot form.png
xdotool key Escape
close_box
grep -q "DLGMODAL returned 2" "$OUT/stdout.txt" || fail "Escape did not give 2"
grep -q "Name: Grace" "$OUT/stdout.txt" || fail "the typed name was not read back"

# Second run: Tab to the check box, clear it with Space, press OK by Enter.
open_form
xdotool key Tab; sleep 0.1; xdotool key space; sleep 0.2
screenshot form2.png
xdotool key Return
close_box
tail -n 14 "$OUT/stdout.txt" | grep -q "DLGMODAL returned 1" || fail "Enter did not press OK"
tail -n 14 "$OUT/stdout.txt" | grep -q "Subscribed: no" || fail "the check box was not read back"
echo "PASS"
