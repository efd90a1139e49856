#!/usr/bin/env bash
# Values that a dialog's initialisation callback sets are on the screen when
# the dialog shows, on a real X server (Xvfb with a window manager): each
# test dialog is shown three times, with nothing set, with values set before
# it shows, and with the same values set by its initialisation callback; the
# dialog's pixels as the X server holds them must be those of the second
# showing in the third, and differ from the first. Dialogs without an edit
# control (whose focus would push the values anyway) and one with an edit.
#   x11_dialog_init.sh <init host> <output folder>
set -uo pipefail
PROGRAM="$1"
OUT="${2:-/tmp/rv_e2e}/dialog_init"
mkdir -p "$OUT"
. "$(cd "$(dirname "$0")" && pwd)/x11_common.sh"
require_tools Xvfb xdotool openbox import xdpyinfo xprop md5sum

trap x11_cleanup EXIT
start_x_server 120 200 || fail "the X server did not start"
start_window_manager || fail "no window manager"

# show <dialog id> <mode>: shows the dialog and writes the checksums of its
# pixels, read over two seconds (a caret may blink), to $OUT/<id>_<mode>.sums.
show() {
  local id="$1" mode="$2" box="" i
  rm -f "$OUT/close"
  "$PROGRAM" "$id" "$mode" "$OUT/close" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" &
  APP=$!
  FAILURE_LOG="$OUT/stdout.txt"
  for _ in $(seq 150); do
    box=$(xdotool search --onlyvisible --name '^Init check$' 2>/dev/null | head -1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "dialog $id ($mode) did not show"
  grep -q "refused" "$OUT/stdout.txt" && fail "dialog $id ($mode): the values were refused"
  # Active, placed and painted: each showing is looked at in the same state.
  timeout 3 xdotool windowactivate --sync "$box" 2>/dev/null
  sleep 1
  : >"$OUT/${id}_$mode.sums"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  for i in $(seq 10); do
    screen_save "$OUT/${id}_${mode}_$i.ppm" "$X" "$Y" "$WIDTH" "$HEIGHT"
    md5sum <"$OUT/${id}_${mode}_$i.ppm" | cut -d' ' -f1 >>"$OUT/${id}_$mode.sums"
    sleep 0.2
  done
  sort -u -o "$OUT/${id}_$mode.sums" "$OUT/${id}_$mode.sums"
  touch "$OUT/close"
  for _ in $(seq 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$APP" 2>/dev/null && fail "dialog $id ($mode) did not close"
  wait "$APP"
  APP=""
}

shared() { comm -12 "$OUT/$1.sums" "$OUT/$2.sums" | grep -q .; }

# 310: a check box cleared and renamed; 102: a radio button of a group
# chosen; 313: an edit control's text.
for id in 310 102 313; do
  for mode in none before init; do show "$id" "$mode"; done
  shared "${id}_before" "${id}_none" && fail "dialog $id: the values set before it showed are not on the screen"
  shared "${id}_init" "${id}_before" || fail "dialog $id: the values its initialisation set are not on the screen"
done
echo "PASS: values set by the initialisation callback were on the screen as those set before showing, with and without an edit control"
