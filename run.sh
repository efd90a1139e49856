#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in the sample
# course folder. Without a display it runs under a virtual X server with a
# window manager, saves a screenshot and stops the program again.
set -euo pipefail
cd "$(dirname "$0")"
ROOT="$(pwd)"
./tools/install_deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DRV_BUILD_APP=ON -DRV_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

PROGRAM="$ROOT/$BUILD_DIR/bin/korva"
cd "$ROOT/course"

if [ -n "${DISPLAY:-}" ]; then
  exec "$PROGRAM"
fi

SHOT="$ROOT/$BUILD_DIR/screenshot.png"
DISPLAY_NO=97
while [ -e "/tmp/.X${DISPLAY_NO}-lock" ]; do DISPLAY_NO=$((DISPLAY_NO + 1)); done
export DISPLAY=":${DISPLAY_NO}"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
sleep 1
"$PROGRAM" &
APP=$!
sleep 4
import -window root "$SHOT"
# A termination request would be reported in a box that nobody answers
# here: stop the program outright.
kill -KILL "$APP" 2>/dev/null || true
wait "$APP" 2>/dev/null || true
echo "No display: ran under Xvfb; screenshot saved to $SHOT"
