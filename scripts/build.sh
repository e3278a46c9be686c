#!/usr/bin/env bash
# Configures and builds the one build tree build/. Extra arguments go to CMake's configure step
# (for example -DQUILLOMAR_SANITIZE=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja "$@" >/dev/null
cmake --build build --parallel "$(nproc)"
