#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh TREE [CMake options...]. Each command
# that builds passes every option it depends on, so a tree never keeps what another command left
# in CMake's cache.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$1
shift
cmake -S . -B "$tree" -G Ninja "$@" >/dev/null
cmake --build "$tree" --parallel "$(bash scripts/cores.sh)"
