# shellcheck shell=bash
# Start-up shared by the end-to-end runs on a real X server (Xvfb with a
# window manager). Sourced by the x11_*.sh scripts, not run on its own.
# A script sets OUT (its output folder) before it uses fail or screenshot, and
# APP to the process id of the program under test once it runs.

APP=""
WM=""
XVFB=""

# require_tools <tool>...: a missing tool skips the run (status 77); where the
# tools were installed for the run (RV_REQUIRE_E2E set, as ./test.sh does), a
# missing one is a failure instead.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    [ -n "${RV_REQUIRE_E2E:-}" ] && { echo "FAIL: $tool is not installed"; exit 1; }
    echo "SKIP: $tool is not installed"; exit 77
  done
}

# screenshot <file name>: the whole screen into $OUT.
screenshot() { import -window root "$OUT/$1" 2>/dev/null; }

# The pixels the X server shows, read by xscreen.py over a connection of its
# own (a Python module as well; see its usage). Checks of what a user sees
# read the screen through these, never a picture the program paints for it.
#   screen_pixel <x> <y>                     prints RRGGBB
#   screen_save <file.ppm> <x> <y> <w> <h>   keeps a screen rectangle
#   screen_find <RRGGBB> <length>            prints "X Y": the first place,
#                                            row by row, where that many
#                                            pixels of the colour start a row
XSCREEN="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/xscreen.py"
screen_pixel() { python3 "$XSCREEN" pixel "$1" "$2"; }
screen_save() { python3 "$XSCREEN" save "$@"; }
screen_find() { python3 "$XSCREEN" find "$1" "$2"; }

# fail <message>: reports the failure, keeps the screen as it was in
# $OUT/${FAILURE_SHOT:-failure.png}, shows $FAILURE_LOG when one is set, and
# ends the run with status 1.
fail() {
  echo "FAIL: $*"
  screenshot "${FAILURE_SHOT:-failure.png}"
  [ -n "${FAILURE_LOG:-}" ] && cat "$FAILURE_LOG"
  exit 1
}

# x11_cleanup [signal]: stops the program (with the signal given, TERM by
# default), the window manager and the X server. Scripts trap EXIT with it, or
# with their own cleanup that calls it.
x11_cleanup() {
  [ -n "$APP" ] && kill "-${1:-TERM}" "$APP" 2>/dev/null
  [ -n "$WM" ] && kill "$WM" 2>/dev/null
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
  return 0
}

# start_x_server <lowest display number> <spread>: starts a 1024x768 Xvfb on a
# free display picked at random from the range, exports DISPLAY, takes the
# program off Qt's offscreen platform, and waits up to 10 s for the server to
# answer. Returns 1 if it never did.
start_x_server() {
  local display_no=$(($1 + RANDOM % $2))
  while [ -e "/tmp/.X${display_no}-lock" ]; do display_no=$((display_no + 1)); done
  export DISPLAY=":${display_no}"
  unset QT_QPA_PLATFORM
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB=$!
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# start_window_manager: starts openbox and waits up to 30 s until it has
# announced itself on the root window, the point from which it manages new
# windows. Returns 1 if it never did.
start_window_manager() {
  openbox >/dev/null 2>&1 &
  WM=$!
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    # A manager that gave up (a busy machine, a server not quite ready) is
    # started again.
    if ! kill -0 "$WM" 2>/dev/null; then
      openbox >/dev/null 2>&1 &
      WM=$!
    fi
    sleep 0.1
  done
  return 1
}

# wait_line <fixed text>: waits up to 10 s until the program's standard
# output ($OUT/stdout.txt) holds a line with the text.
wait_line() {
  for _ in $(seq 100); do
    grep -qF -- "$1" "$OUT/stdout.txt" && return 0
    sleep 0.1
  done
  return 1
}

# find_frame <name>: waits up to 10 s for a visible window of that exact
# name and puts its id in FRAME; fails the test when none appears.
find_frame() {
  FRAME=""
  for _ in $(seq 100); do
    FRAME=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$FRAME" ] && return 0
    sleep 0.1
  done
  fail "frame did not appear"
}

# activate_frame: makes FRAME the active window, waiting until the window
# manager has taken it over (a frame it has not is never active, and the
# menu bar's keys do not reach it). Returns 1 after 10 s.
activate_frame() {
  local i
  for i in $(seq 50); do
    # Now and then the window manager passes over a window mapped while it
    # starts (seen under load: no decorations, never focused); a manager
    # started again with --replace takes over every window on the screen.
    if [ "$i" -eq 15 ] && ! xprop -id "$FRAME" WM_STATE 2>/dev/null | grep -q 'window state'; then
      openbox --replace >/dev/null 2>&1 &
      WM=$!
      sleep 1
    fi
    timeout 3 xdotool windowactivate --sync "$FRAME" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$FRAME" ] && return 0
    sleep 0.2
  done
  return 1
}

# exit_with_yes: the program has returned and the runtime asks "Exit
# Window?" in a box named as the frame; Yes must end the process (APP) with
# status 0. Fails the test otherwise.
exit_with_yes() {
  local box="" status
  for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name "^${NAME}\$" 2>/dev/null | grep -v "^${FRAME}\$" | head -1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "the end of the program was not announced"
  xdotool windowactivate --sync "$box" 2>/dev/null; sleep 0.3
  xdotool key --clearmodifiers alt+y
  for _ in $(seq 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$APP" 2>/dev/null && fail "Yes did not end the program"
  wait "$APP"; status=$?
  APP=""
  [ "$status" -eq 0 ] || fail "exit status $status"
}
