#!/usr/bin/env bash
# Installs what is missing, builds the optimized program (no sanitizers, no tests, no benchmarks)
# into build/, and starts Quillomar.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLOMAR_SANITIZE=OFF \
  -DQUILLOMAR_TESTS=OFF -DQUILLOMAR_BENCH=OFF -DQUILLOMAR_FUZZ=OFF
exec build/bin/Quillomar "$@"
