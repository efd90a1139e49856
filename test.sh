#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install_deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
# Options set here, since run.sh may have configured the same folder without
# the tests.
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" -DRV_BUILD_APP=ON -DRV_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
RV_REQUIRE_E2E=1 ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
# The BMP reader, the dialog template decoder and the resource reader under
# the fuzzer, 20 seconds each.
./fuzz/run.sh "${FUZZ_SECONDS:-20}"
