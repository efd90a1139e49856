#!/usr/bin/env bash
# Builds the BMP fuzz target with clang, writes the seed corpus and fuzzes
# for the given number of seconds (default 60). Finds are left in
# build-fuzz/crashes and make the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
out=build-fuzz
CXX=clang++ cmake -S fuzz -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j2 >/dev/null
mkdir -p "$out/seeds" "$out/corpus" "$out/crashes"
"$out/bmp_seeds" "$out/seeds"
"$out/bmp_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 \
  -artifact_prefix="$out/crashes/" "$out/corpus" "$out/seeds" 2>"$out/fuzz.log" || {
  tail -40 "$out/fuzz.log"
  exit 1
}
tail -12 "$out/fuzz.log"
