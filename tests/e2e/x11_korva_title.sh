#!/usr/bin/env bash
# The launcher's title screen and the same screen written in Fortran, each
# started in turn on the same X server (Xvfb with a window manager) in the
# same course folder: the two frames, as they stand on the screen, must be
# the same pixel for pixel. (The window manager may place the frames
# differently: what is compared is each frame's own window.)
#   x11_korva_title.sh <korva> <Fortran korva> <course folder> <output folder>
set -uo pipefail
LAUNCHER="$1"
FORTRAN="$2"
SOURCE_COURSE="$3"
OUT="${4:-/tmp/rv_e2e}/korva_title"
mkdir -p "$OUT"
. "$(cd "$(dirname "$0")" && pwd)/x11_common.sh"
require_tools Xvfb xdotool openbox import convert compare identify xdpyinfo xprop

WORK="$(mktemp -d /tmp/rv_korva_title_XXXXXX)"
mkdir -p "$WORK/course" "$WORK/config"
cp "$SOURCE_COURSE/Logo.bmp" "$WORK/course/"
cleanup() { x11_cleanup KILL; rm -rf "$WORK"; }
trap cleanup EXIT
start_x_server 300 300 || fail "the X server did not start"
start_window_manager
# Both programs keep their settings under one name: a fresh place for them.
export XDG_CONFIG_HOME="$WORK/config"

colour_count() {  # colour_count <png> <#RRGGBB>
  convert "$1" -format %c histogram:info:- | awk -v c="$2" 'index($0, c) {s += int($1)} END {print s + 0}'
}

# title_screen <program> <shot name>: runs the program, waits until its
# title screen stands (both title passes drawn, two shots a second apart the
# same), keeps the shot and ends the program.
title_screen() {
  local shot="$OUT/$2" stood=0
  (cd "$WORK/course" && exec "$1" >"$OUT/$2.stdout" 2>"$OUT/$2.stderr") &
  APP=$!
  find_frame korva
  activate_frame || fail "$2: the frame never became the active window"
  for _ in $(seq 60); do
    screenshot "$2.previous.png"
    sleep 1
    screenshot "$2"
    if [ "$(colour_count "$shot" '#505050')" -gt 2000 ] &&
      [ "$(compare -metric AE "$OUT/$2.previous.png" "$shot" null: 2>&1)" = "0" ]; then
      stood=1
      break
    fi
  done
  [ "$stood" -eq 1 ] || fail "$2: the title screen did not stand"
  # The frame cannot be resized: the window manager draws no sizing handle
  # under it (its bottom edge is as thin as its sides).
  local extents
  extents=$(xprop -id "$FRAME" _NET_FRAME_EXTENTS | sed 's/.*= //; s/ //g')
  IFS=, read -r left right top bottom <<<"$extents"
  [ -n "$bottom" ] && [ "$bottom" = "$left" ] ||
    fail "$2: the fixed frame has a sizing handle (frame extents $extents)"
  eval "$(xdotool getwindowgeometry --shell "$FRAME")"
  convert "$shot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT/frame_$2"
  echo "$2: frame ${WIDTH}x${HEIGHT} at ($X, $Y)"
  kill -KILL "$APP" 2>/dev/null
  wait "$APP" 2>/dev/null
  APP=""
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name '^korva$' 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  fail "$2: the frame did not go"
}

title_screen "$LAUNCHER" launcher.png
title_screen "$FORTRAN" fortran.png
size_a=$(identify -format %wx%h "$OUT/frame_launcher.png")
size_b=$(identify -format %wx%h "$OUT/frame_fortran.png")
[ "$size_a" = "$size_b" ] || fail "the frames differ in size: $size_a and $size_b"
differ=$(compare -metric AE "$OUT/frame_launcher.png" "$OUT/frame_fortran.png" "$OUT/difference.png" 2>&1)
[ "$differ" = "0" ] || fail "the title screens differ in $differ pixels (see $OUT/difference.png)"
echo "PASS: the Fortran title screen is the launcher's, pixel for pixel"
