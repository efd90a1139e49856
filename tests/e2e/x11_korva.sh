#!/usr/bin/env bash
# The launcher on a real X server (Xvfb with a window manager), driven by key
# presses against a desktop made for the test: the summary and a lesson open
# through the menus with their feedback read off the screen while it runs
# (korva_feedback.py), a missing lesson gives the warning, and Sair ends
# the program with status 0; the print chooser opens a chosen lesson's
# editable form and the citation dialog opens and closes. The screenshots are
# kept.
#   x11_korva.sh <korva> <course folder> <output folder>
set -uo pipefail
PROGRAM="$1"
SOURCE_COURSE="$2"
OUT="${3:-/tmp/rv_e2e_korva}"
mkdir -p "$OUT"
. "$(cd "$(dirname "$0")" && pwd)/x11_common.sh"
require_tools Xvfb xdotool openbox import convert xdpyinfo xprop xwininfo python3

WORK="$(mktemp -d /tmp/rv_korva_e2e_XXXXXX)"
FAILURE_SHOT=korva_failure.png

# The desktop: presentations and addresses open in a recorder.
mkdir -p "$WORK/bin" "$WORK/data/applications" "$WORK/config" "$WORK/sys" "$WORK/course"
ln -s /usr/share/mime "$WORK/sys/mime"
cat >"$WORK/bin/recorder" <<REC
#!/bin/sh
printf '%s\n' "\$@" >> "$WORK/opened.log"
REC
cp "$WORK/bin/recorder" "$WORK/bin/xdg-open"
chmod +x "$WORK/bin/recorder" "$WORK/bin/xdg-open"
cat >"$WORK/data/applications/recorder.desktop" <<DESK
[Desktop Entry]
Type=Application
Name=Recorder
Exec=$WORK/bin/recorder %U
MimeType=application/vnd.ms-powerpoint;x-scheme-handler/https;
DESK
printf '[Default Applications]\napplication/vnd.ms-powerpoint=recorder.desktop\nx-scheme-handler/https=recorder.desktop\n' \
  >"$WORK/config/mimeapps.list"

# The course: the logo, the summary and lesson 2; lesson 5 is missing.
cp "$SOURCE_COURSE/Logo.bmp" "$WORK/course/"
cp "$SOURCE_COURSE/Sum"*".pps" "$SOURCE_COURSE/Aula_01.ppt" "$SOURCE_COURSE/Aula_02.pps" "$WORK/course/"

cleanup() { x11_cleanup KILL; rm -rf "$WORK"; }
trap cleanup EXIT
start_x_server 300 300
start_window_manager

# Only the launcher sees the test's desktop: the window manager keeps its own
# configuration.
export XDG_DATA_HOME="$WORK/data" XDG_DATA_DIRS="$WORK/sys" XDG_CONFIG_HOME="$WORK/config" XDG_CONFIG_DIRS="$WORK/sys"
export PATH="$WORK/bin:$PATH"
(cd "$WORK/course" && exec "$PROGRAM" >"$OUT/korva_stdout.txt" 2>"$OUT/korva_stderr.txt") &
APP=$!

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_window() {  # wait_window <name regex>: waits up to 10 s
  for _ in $(seq 100); do [ -n "$(visible "$1")" ] && return 0; sleep 0.1; done
  return 1
}
wait_gone() {  # wait_gone <name regex>: waits up to 5 s for the window to go
  for _ in $(seq 50); do [ -z "$(visible "$1")" ] && return 0; sleep 0.1; done
  return 1
}
choose() {  # choose <menu key> <item key>: a menu item picked from the keyboard
  xdotool windowactivate --sync "$FRAME" 2>/dev/null
  xdotool key --clearmodifiers "$1"
  sleep 0.3
  xdotool key "$2"
}
colour_count() {  # colour_count <png> <#RRGGBB>
  convert "$1" -format %c histogram:info:- | awk -v c="$2" 'index($0, c) {s += int($1)} END {print s + 0}'
}
FEEDBACK="$OUT/feedback"
WATCHER="$(cd "$(dirname "$0")" && pwd)/korva_feedback.py"
# watch_feedback <lesson|summary|print> <keys>...: watches the screen while
# the keys are pressed (the last one makes the choice) and the feedback runs;
# fails the test when what the screen showed was not the feedback.
watch_feedback() {
  local kind="$1" watcher left
  shift
  rm -f "$FEEDBACK/watching_$kind"
  python3 "$WATCHER" watch "$kind" "$FEEDBACK" "$FEEDBACK/chosen_$kind" >"$FEEDBACK/result_$kind.txt" 2>&1 &
  watcher=$!
  for _ in $(seq 300); do [ -e "$FEEDBACK/watching_$kind" ] && break; sleep 0.1; done
  [ -e "$FEEDBACK/watching_$kind" ] || fail "the $kind watch did not begin"
  for left in $(seq $# -1 1); do
    [ "$left" -eq 1 ] && date +%s.%N >"$FEEDBACK/chosen_$kind"
    xdotool key --clearmodifiers "$1"
    shift
    sleep 0.3
  done
  wait "$watcher" || fail "$kind feedback on the screen: $(cat "$FEEDBACK/result_$kind.txt")"
}

wait_window '^korva$' || fail "the frame did not appear"
FRAME=$(visible '^korva$')
activate_frame || fail "the frame never became the active window"
# The title screen stands once its grey surface and both title passes show.
for _ in $(seq 100); do
  screenshot korva_title.png
  [ "$(colour_count "$OUT/korva_title.png" '#505050')" -gt 2000 ] && break
  sleep 0.1
done
grey=$(colour_count "$OUT/korva_title.png" '#909090')
dark=$(colour_count "$OUT/korva_title.png" '#505050')
white=$(colour_count "$OUT/korva_title.png" '#FFFFFF')
[ "$grey" -gt 200000 ] || fail "no grey title screen ($grey grey pixels)"
[ "$dark" -gt 2000 ] && [ "$white" -gt 200 ] || fail "no raised title ($dark dark, $white white pixels)"

# Where the surface and the menu bar are on the screen: the surface starts
# with the first row of the grey title screen, the menu bar fills the
# frame's top down to it.
read -r SURFACE_X SURFACE_Y <<<"$(screen_find 909090 400)" || fail "no grey surface on the screen"
FRAME_X=$(xwininfo -id "$FRAME" | awk '/Absolute upper-left X/ {print $NF}')
FRAME_Y=$(xwininfo -id "$FRAME" | awk '/Absolute upper-left Y/ {print $NF}')
FRAME_W=$(xwininfo -id "$FRAME" | awk '/Width:/ {print $NF}')
mkdir -p "$FEEDBACK"
python3 "$WATCHER" title "$SURFACE_X" "$SURFACE_Y" "$FRAME_X" "$FRAME_Y" "$FRAME_W" $((SURFACE_Y - FRAME_Y)) "$FEEDBACK" ||
  fail "the title screen or its menu bar could not be read"

# Aulas > Sumario: the summary is handed to the desktop, then the feedback,
# seen on the screen as it runs.
xdotool windowactivate --sync "$FRAME" 2>/dev/null
watch_feedback summary alt+a s
grep -q "/course/Sum.*\.pps$" "$WORK/opened.log" || fail "the summary was not opened: $(cat "$WORK/opened.log" 2>/dev/null)"

# Aulas > Aula 02: the lesson's longer feedback.
: >"$WORK/opened.log"
xdotool windowactivate --sync "$FRAME" 2>/dev/null
watch_feedback lesson alt+a 2
grep -q "/course/Aula_02\.pps$" "$WORK/opened.log" || fail "lesson 2 was not opened: $(cat "$WORK/opened.log" 2>/dev/null)"

# Aulas > Aula 05, which is missing: the warning.
choose alt+a 5
wait_window '^Aten' || fail "no warning for the missing lesson"
screenshot korva_warning.png
BOX=$(visible '^Aten')
xdotool windowactivate --sync "$BOX" 2>/dev/null
xdotool key Return
wait_gone '^Aten' || fail "the warning did not close"

# Imprimir > Escolher a Aula: the chooser opens with the summary checked; a
# click checks "Aula 1" and Enter presses the default button, OK.
: >"$WORK/opened.log"
choose alt+m e
wait_window '^KORVA I$' || fail "the print chooser did not open"
screenshot korva_chooser.png
CHOOSER=$(visible '^KORVA I$')
xdotool windowactivate --sync "$CHOOSER" 2>/dev/null
# The centre of "Aula 1": (65, 26) to (101, 36) in dialog units, which the
# dialog's 8-point font makes 6 by 13 pixels per 4 by 8 units.
xdotool mousemove --window "$CHOOSER" $(((65 + 18) * 6 / 4)) $(((26 + 5) * 13 / 8)) click 1
sleep 0.2
screenshot korva_chooser_lesson.png
# OK: the chooser goes, leaving no picture, and the feedback runs.
watch_feedback print Return
grep -q "/course/Aula_01\.ppt$" "$WORK/opened.log" || fail "the chooser did not open Aula_01.ppt: $(cat "$WORK/opened.log")"
[ -z "$(visible '^KORVA I$')" ] || fail "the chooser stayed open"

# Informacoes > Como Citar Este Trabalho: the citation dialog, closed with Escape.
choose alt+i t
wait_window '^Como Citar Este Trabalho$' || fail "the citation dialog did not open"
screenshot korva_citation.png
CITATION=$(visible '^Como Citar Este Trabalho$')
xdotool windowactivate --sync "$CITATION" 2>/dev/null
xdotool key Escape
wait_gone '^Como Citar' || fail "the citation dialog did not close"

# Sair > Sair.
choose alt+s s
for _ in $(seq 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP" 2>/dev/null && fail "Sair did not end the program"
wait "$APP"
STATUS=$?
APP=""
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
echo "PASS: title screen ($OUT/korva_title.png), summary and lesson 2 opened with their feedback seen on the screen ($FEEDBACK), warning for a missing lesson, chooser opened Aula_01.ppt with its feedback, citation dialog ($OUT/korva_citation.png), Sair status 0"
