#!/usr/bin/env bash
# The launcher's package as a student meets it on a fresh desktop: the .deb
# unpacked into a scratch root, its desktop entry's command started with an
# empty home folder on a real X server (Xvfb with a window manager) and no
# dialog program; the launcher must come up on the installed sample course
# and show its title screen (grey surface, raised title, the sample's logo).
#   deb_x11.sh <build folder> <work folder> <version>
set -uo pipefail
BUILD="$1"
WORK="$2"
VERSION="$3"
OUT="$WORK/shots"
. "$(cd "$(dirname "$0")/../e2e" && pwd)/x11_common.sh"
require_tools cpack dpkg-deb Xvfb xdotool openbox import convert xdpyinfo xprop

rm -rf "$WORK"
mkdir -p "$WORK" "$OUT"
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; fail "cpack failed"; }
DEB="$WORK/korva_${VERSION}_$(dpkg --print-architecture).deb"
ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x failed"

# The menu entry's command, as the desktop runs it for a click: the field
# code %f stands for no file.
EXEC=$(sed -n 's/^Exec=//p' "$ROOT/usr/share/applications/korva.desktop" | sed 's/ *%[fFuU]//')
[ -n "$EXEC" ] || fail "the desktop entry has no command"
# No zenity: a stand-in that cannot show a dialog, as on a desktop without one.
mkdir -p "$WORK/home" "$WORK/nodialog"
printf '#!/bin/sh\nexit 255\n' >"$WORK/nodialog/zenity"
chmod +x "$WORK/nodialog/zenity"

cleanup() { x11_cleanup KILL; }
trap cleanup EXIT
start_x_server 400 300 || fail "no X server"
start_window_manager || fail "no window manager"
(HOME="$WORK/home" LANG=pt_BR.UTF-8 PATH="$WORK/nodialog:$ROOT/usr/bin:$PATH" \
  exec sh -c "$EXEC" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt") &
APP=$!

find_frame korva
colour_count() {  # colour_count <png> <#RRGGBB>
  convert "$1" -format %c histogram:info:- | awk -v c="$2" 'index($0, c) {s += int($1)} END {print s + 0}'
}
for _ in $(seq 100); do
  screenshot title.png
  [ "$(colour_count "$OUT/title.png" '#505050')" -gt 2000 ] && break
  sleep 0.1
done
grey=$(colour_count "$OUT/title.png" '#909090')
dark=$(colour_count "$OUT/title.png" '#505050')
white=$(colour_count "$OUT/title.png" '#FFFFFF')
logo=$(colour_count "$OUT/title.png" '#303030')  # the sample logo's dark frame
[ "$grey" -gt 200000 ] || fail "no grey title screen ($grey grey pixels)"
[ "$dark" -gt 2000 ] && [ "$white" -gt 200 ] || fail "no raised title ($dark dark, $white white pixels)"
[ "$logo" -gt 300 ] || fail "no logo from the installed sample course ($logo pixels)"
grep -q "abrindo o curso de exemplo instalado em $ROOT/usr/share/korva/curso" "$OUT/stderr.txt" ||
  fail "the wrapper did not say where it started: $(cat "$OUT/stderr.txt")"
[ ! -e "$WORK/home/Curso" ] || fail "~/Curso was made without asking"
echo "the package's menu entry started the launcher on the installed sample course"
