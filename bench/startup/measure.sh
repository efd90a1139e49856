#!/usr/bin/env bash
# Start-up time and idle memory of the launcher against its bare toolkit twin
# (bench/startup/twin.cpp, the same visible work), on Xvfb with a window
# manager, runs alternating between the two.
#   bench/startup/measure.sh [build folder] [runs]
# For each program: the time from starting it to its frame being on screen,
# to its title screen being painted (the second title pass, 0x505050, on
# screen), the processor time it used up to then, and its resident memory
# two seconds later, idle. The launcher's start-up must sleep 300 ms before
# it paints the title; they are taken off its title time. Medians are
# printed with the launcher-to-twin ratios; nothing is judged here.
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
WORK="$(mktemp -d)"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
WM=""
trap 'kill $XVFB $WM 2>/dev/null || true; rm -rf "$WORK"' EXIT
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
WM=$!
sleep 1
TICKS=$(getconf CLK_TCK)

# measure <program> <dir> <required sleeps ms>: one line
# "<title ms> <frame ms> <processor ms> <rss kB>".
measure() {
  local start pid frame title cpu rss
  start=$(date +%s.%N)
  (cd "$2" && exec "$1" >/dev/null 2>&1) &
  pid=$!
  frame=$("$BIN/pixel_wait" --window "$start" "$pid" 30)
  title=$("$BIN/pixel_wait" "$start" 505050 2000 30)
  cpu=$(awk -v t="$TICKS" '{printf "%.0f", ($14 + $15) * 1000 / t}' "/proc/$pid/stat")
  sleep 2
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v m="$title" -v s="$3" -v f="$frame" -v c="$cpu" -v r="$rss" 'BEGIN {printf "%.1f %.1f %d %d\n", m - s, f, c, r}'
  sleep 0.5
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
column() { cut -d' ' -f"$2" "$WORK/$1" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
: >"$WORK/korva"
: >"$WORK/twin"
for _ in $(seq "$RUNS"); do
  measure "$BIN/korva" "$ROOT/course" 300 >>"$WORK/korva"
  measure "$BIN/korva_startup_twin" "$ROOT/course" 0 >>"$WORK/twin"
done
report() {  # report <label> <column> <unit>
  local k t
  k=$(column korva "$2")
  t=$(column twin "$2")
  printf '%-28s korva %8s %s, twin %8s %s, ratio %s\n' "$1" "$k" "$3" "$t" "$3" "$(ratio "$k" "$t")"
}
echo "median of $RUNS alternating runs:"
report "start to title painted:" 1 ms
report "start to frame shown:" 2 ms
report "processor time to title:" 3 ms
report "idle resident memory:" 4 kB
