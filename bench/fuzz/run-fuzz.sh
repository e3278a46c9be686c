#!/usr/bin/env bash
# Runs both fuzz targets for the given minutes each (default 3) from a build tree (default
# build/, best one configured with -DQUILLOMAR_SANITIZE=ON) and prints their figures.
set -euo pipefail
minutes=${1:-3}
bin=${2:-build/bin}
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
"$bin/decodefuzz" psd $((minutes * 60)) "${SEED:-1}"
mkdir -p "${CRASHES:-/tmp/decodefuzz-crashes}"
"$bin/decodefuzz" decode $((minutes * 60)) "${SEED:-1}" "${CRASHES:-/tmp/decodefuzz-crashes}"
