#!/usr/bin/env bash
# Runs an in-process test program on an X server of its own (Xvfb, no window
# manager), for tests that read the pixels the X server shows.
#   x11_inprocess.sh <test program> [arguments...]
set -uo pipefail
OUT="$(mktemp -d /tmp/rv_inprocess_XXXXXX)"
. "$(cd "$(dirname "$0")" && pwd)/x11_common.sh"
require_tools Xvfb xdpyinfo
cleanup() { x11_cleanup; rm -rf "$OUT"; }
trap cleanup EXIT
start_x_server 600 300 || { echo "FAIL: the X server did not start"; exit 1; }
"$@"
