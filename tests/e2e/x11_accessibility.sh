#!/usr/bin/env bash
# What a screen reader reads through AT-SPI, on a real X server (Xvfb with a
# window manager) and a session bus of its own: the status bar's state
# ("Running", "Paused" after Ctrl+S, "Running" after Ctrl+Q) and its message
# ("Input pending in " while a line is read), the graphics window named by
# its title, a text window's lines and caret, and a dialog edit named by the
# static text before it.
# With the launcher, its title screen is described by the course title and
# its citation dialog reads both of its texts in full.
#   x11_accessibility.sh <counter> <terminal> <dialog_demo> <output folder>
#                        [<korva> <course folder>]
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${RV_A11Y_SESSION:-}" ]; then
  command -v dbus-run-session >/dev/null || {
    [ -n "${RV_REQUIRE_E2E:-}" ] && { echo "FAIL: dbus-run-session is not installed"; exit 1; }
    echo "SKIP: dbus-run-session is not installed"; exit 77
  }
  RV_A11Y_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
COUNTER="$1"
TERMINAL="$2"
DIALOG_DEMO="$3"
OUT="${4:-/tmp/rv_e2e}/accessibility"
KORVA="${5:-}"
COURSE="${6:-}"
mkdir -p "$OUT"
. "$HERE/x11_common.sh"
require_tools Xvfb xdotool openbox import xdpyinfo xprop
PY=/usr/bin/python3
"$PY" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null || {
  [ -n "${RV_REQUIRE_E2E:-}" ] && { echo "FAIL: the AT-SPI bindings (gir1.2-atspi-2.0) are missing"; exit 1; }
  echo "SKIP: the AT-SPI bindings (gir1.2-atspi-2.0) are missing"; exit 77
}
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
tree() { "$PY" -W ignore "$HERE/atspi_tree.py" "$@"; }

trap x11_cleanup EXIT
start_x_server 260 200 || fail "the X server did not start"
start_window_manager
# Starts the accessibility bus before the programs look for it.
tree get none frame name >/dev/null 2>&1

# start <program>: runs it with its output in $OUT/<name>.*, sets NAME, APP
# and FRAME.
start() {
  NAME="$(basename "$1")"
  "$1" >"$OUT/$NAME.stdout.txt" 2>"$OUT/$NAME.stderr.txt" &
  APP=$!
  FAILURE_LOG="$OUT/$NAME.stderr.txt"
  find_frame "$NAME"
}
stop() { kill "$APP" 2>/dev/null; wait "$APP" 2>/dev/null; APP=""; }
# expect <what> <tree wait arguments...>: fails with the tree as it stands.
expect() {
  local what="$1"; shift
  tree wait "$@" >/dev/null && return 0
  tree dump "$NAME" >"$OUT/$NAME.tree.txt" 2>&1
  fail "$what (tree in $OUT/$NAME.tree.txt)"
}
# press_until <key> <tree wait arguments...>: presses the key in the frame
# until the tree shows what is expected (a busy machine may still be moving
# the focus).
press_until() {
  local key="$1"; shift
  for _ in 1 2 3; do
    activate_frame || true
    xdotool key --clearmodifiers "$key"
    tree wait "$@" --timeout 10 >/dev/null && return 0
  done
  return 1
}

# The state field, paused and resumed from the keyboard.
start "$COUNTER"
expect "the status bar does not read Running" "$NAME" "status bar" name '^Running$'
expect "the graphics window is not named by its title" "$NAME" "document frame" name '^Graphic1$'
press_until ctrl+s "$NAME" "status bar" name '^Paused$' || fail "the status bar does not read Paused after Ctrl+S"
press_until ctrl+q "$NAME" "status bar" name '^Running$' || fail "the status bar does not read Running after Ctrl+Q"
stop

# The message field while a line is read, and the text window's lines and
# caret after three rows were written.
start "$TERMINAL"
expect "the status bar's message is not read" "$NAME" "status bar" description '^Input pending in '
activate_frame || fail "the frame never became the active window"
xdotool type --delay 50 '12 * (3 + 4)'
xdotool key Return
LINES='^Calculator: type an expression such as 12 \* \(3 \+ 4\), or quit\.\n> 12 \* \(3 \+ 4\)\n= 84\n> $'
expect "the text window's lines are not read" "$NAME" "document frame" text "$LINES"
TEXT="$(tree get "$NAME" "document frame" text)"
CARET="$(tree get "$NAME" "document frame" caret)"
[ "$CARET" = "$(printf '%s' "$TEXT" | wc -m)" ] || fail "the caret is at $CARET, not after the prompt"
stop

# A dialog edit named by its label.
start "$DIALOG_DEMO"
for try in 1 2 3 4 5; do
  activate_frame || true
  sleep 0.3
  xdotool key --clearmodifiers alt+d; sleep 0.3; xdotool key m
  tree wait "$NAME" dialog name '^Every control$' --timeout 10 >/dev/null && break
  [ "$try" -eq 5 ] && fail "the form did not appear"
  xdotool key Escape Escape
done
expect "the form's edit is not named by its label" "$NAME" text name '^Name$'
stop

# The launcher's citation dialog, from Informacoes > Como Citar Este Trabalho.
if [ -n "$KORVA" ]; then
  WORK="$(mktemp -d /tmp/rv_a11y_korva_XXXXXX)"
  cp "$COURSE/Logo.bmp" "$WORK/"
  NAME="$(basename "$KORVA")"
  (cd "$WORK" && exec "$KORVA" >"$OUT/$NAME.stdout.txt" 2>"$OUT/$NAME.stderr.txt") &
  APP=$!
  FAILURE_LOG="$OUT/$NAME.stderr.txt"
  find_frame "$NAME"
  expect "the title screen does not describe the course" "$NAME" "document frame" description \
    '^M.{1,2}todos Num.{1,2}ricos Aplicados .{1,2} Engenharia das Estruturas I Din.{1,2}mica de Estruturas e Controle Ativo de Ru.{1,2}do e Vibra.{1,2}.{1,2}o I$'
  for try in 1 2 3 4 5; do
    activate_frame || true
    xdotool key --clearmodifiers alt+i; sleep 0.3; xdotool key t
    tree wait "$NAME" dialog name '^Como Citar Este Trabalho$' --timeout 10 >/dev/null && break
    [ "$try" -eq 5 ] && fail "the citation dialog did not open"
    xdotool key Escape Escape
  done
  expect "the citation's sentence is not read in full" "$NAME" text text \
    '^\.\.\. e a discretiza.{1,2}o foi realizada com base em Tamarin \(2009\)\.$'
  expect "the citation's reference is not read in full" "$NAME" text text \
    '^TAMARIN, O\. V\. M.{1,2}todos num.*Curso 1, Apresenta.*data de acesso: dia/m.{1,2}s/ano\.$'
  # A message box (Informacoes > Sobre) reads its whole text, every line.
  xdotool key Escape
  for try in 1 2 3 4 5; do
    activate_frame || true
    xdotool key --clearmodifiers alt+i; sleep 0.3; xdotool key s
    tree wait "$NAME" label name '(?s)^KORVA I\n.*Orlando Tamarin$' --timeout 10 >/dev/null && break
    [ "$try" -eq 5 ] && { tree dump "$NAME" >"$OUT/$NAME.tree.txt" 2>&1; fail "the About box is not read in full (tree in $OUT/$NAME.tree.txt)"; }
    xdotool key Escape Escape
  done
  xdotool key Return
  stop
  rm -rf "$WORK"
fi

echo "PASS: the status bar read Running, Paused and Running again and its message; the text window read its lines and caret; the graphics window and the form's edit read their names; the launcher's title description, citation and About box read in full"
