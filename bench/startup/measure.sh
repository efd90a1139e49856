#!/usr/bin/env bash
# Start-up time and idle memory of the launcher against a bare toolkit twin,
# on Xvfb with a window manager, each measured in the same run.
#   bench/startup/measure.sh [build folder] [runs]
# Start-up is the time from starting the program to its title screen being
# on screen; for the launcher the 300 ms of sleeps that its start-up must
# make before painting the title are taken off.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build-release}" && pwd)"
RUNS="${2:-5}"
BIN="$BUILD/bin"
for f in korva korva_startup_twin pixel_wait; do
  [ -x "$BIN/$f" ] || { echo "missing $BIN/$f: build the release preset first"; exit 1; }
done
DISPLAY_NO=$((600 + RANDOM % 200))
while [ -e "/tmp/.X${DISPLAY_NO}-lock" ]; do DISPLAY_NO=$((DISPLAY_NO + 1)); done
export DISPLAY=":${DISPLAY_NO}"
unset QT_QPA_PLATFORM
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true' EXIT
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
sleep 1

measure() {  # measure <program> <dir> <required sleeps ms>: prints "<ms> <rss kB>"
  local start pid ms rss
  start=$(date +%s.%N)
  (cd "$2" && exec "$1" >/dev/null 2>&1) &
  pid=$!
  ms=$("$BIN/pixel_wait" "$start" 505050 2000 30)
  sleep 2
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v m="$ms" -v s="$3" -v r="$rss" 'BEGIN {printf "%.1f %d\n", m - s, r}'
  sleep 0.5
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
: >/tmp/korva_startup.txt
: >/tmp/twin_startup.txt
for _ in $(seq "$RUNS"); do
  measure "$BIN/korva" "$ROOT/course" 300 >>/tmp/korva_startup.txt
  measure "$BIN/korva_startup_twin" "$ROOT/course" 0 >>/tmp/twin_startup.txt
done
k_ms=$(cut -d' ' -f1 /tmp/korva_startup.txt | median)
t_ms=$(cut -d' ' -f1 /tmp/twin_startup.txt | median)
k_rss=$(cut -d' ' -f2 /tmp/korva_startup.txt | median)
t_rss=$(cut -d' ' -f2 /tmp/twin_startup.txt | median)
echo "start-up (median of $RUNS): korva ${k_ms} ms, twin ${t_ms} ms, ratio $(awk -v a="$k_ms" -v b="$t_ms" 'BEGIN {printf "%.2f", a / b}')"
echo "idle memory (median):     korva ${k_rss} kB, twin ${t_rss} kB, ratio $(awk -v a="$k_rss" -v b="$t_rss" 'BEGIN {printf "%.2f", a / b}')"
