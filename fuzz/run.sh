#!/usr/bin/env bash
# Builds the fuzz targets with clang, writes their seed corpora and fuzzes
# each for the given number of seconds (default 60): the BMP reader, the
# dialog template decoder and the resource reader. The dialog seeds are the
# real templates (the launcher's, the tests', the demo's) compiled by windres.
# Finds are left in build-fuzz/crashes and make the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
out=build-fuzz
CXX=clang++ cmake -S fuzz -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j2 >/dev/null
mkdir -p "$out/crashes" "$out/res"
for t in bmp template resource; do mkdir -p "$out/seeds/$t" "$out/corpus/$t"; done

"$out/bmp_seeds" "$out/seeds/bmp"
res_files=()
for rc in app/korva.rc tests/dialog/test_dialogs.rc examples/dialog_demo.rc; do
  res="$out/res/$(basename "$rc" .rc).res"
  x86_64-w64-mingw32-windres --preprocessor=cpp --preprocessor-arg=-P -I "$(dirname "$rc")" -i "$rc" -O res -o "$res"
  res_files+=("$res")
done
"$out/dialog_seeds" "$out/seeds/resource" "$out/seeds/template" "${res_files[@]}" >/dev/null

for t in bmp template resource; do
  echo "fuzzing ${t}_fuzz for ${seconds} s"
  "$out/${t}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$out/crashes/${t}-" "$out/corpus/$t" "$out/seeds/$t" \
    2>"$out/${t}_fuzz.log" || {
    tail -40 "$out/${t}_fuzz.log"
    exit 1
  }
  grep -E "^(Done|stat::number_of_executed_units)" "$out/${t}_fuzz.log" || true
done
