#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time,
# starting from seeds made of the real dialog templates.
#
#   fuzz/run.sh [seconds per target, default 30]
#
# Findings (crash-*, leak-*, timeout-*) are written to build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-30}"
B="${FUZZ_BUILD_DIR:-build-fuzz}"
CXX=clang++ cmake -S fuzz -B "$B" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$B" -j2 >/dev/null

mkdir -p "$B/res" "$B/seeds/resource" "$B/seeds/template" "$B/corpus/resource" "$B/corpus/template" "$B/findings"
rc_files=(app/korva.rc tests/dialog/test_dialogs.rc examples/dialog_demo.rc)
res_files=()
for rc in "${rc_files[@]}"; do
  out="$B/res/$(basename "$rc" .rc).res"
  x86_64-w64-mingw32-windres --preprocessor=cpp --preprocessor-arg=-P -I "$(dirname "$rc")" -i "$rc" -O res -o "$out"
  res_files+=("$out")
done
"$B/make_seeds" "$B/seeds/resource" "$B/seeds/template" "${res_files[@]}" >/dev/null

for target in template resource; do
  echo "fuzzing the ${target} reader for ${SECONDS_EACH} s"
  "$B/${target}_fuzz" -max_total_time="$SECONDS_EACH" -rss_limit_mb=512 -max_len=65536 \
    -artifact_prefix="$B/findings/${target}-" -print_final_stats=1 \
    "$B/corpus/$target" "$B/seeds/$target" 2>&1 | grep -E "^(stat::number_of_executed_units|Done|==)" || true
  if ls "$B/findings/${target}-"* >/dev/null 2>&1; then
    echo "FAIL: ${target} fuzzer found inputs: $(ls "$B/findings/${target}-"*)"
    exit 1
  fi
done
echo "fuzzing passed"
