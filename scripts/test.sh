#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer into a tree
# of its own (build-tests/, so the program that scripts/run.sh builds into build/ is never this
# one), and runs every test: the offscreen ones directly, the ones labelled x11 under a virtual X
# server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build-tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLOMAR_SANITIZE=ON \
  -DQUILLOMAR_TESTS=ON -DQUILLOMAR_BENCH=ON -DQUILLOMAR_FUZZ=OFF

# Leaks are checked; the few that system libraries leave behind are suppressed by name.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs=$(bash scripts/cores.sh)

status=0
(cd build-tests && ctest --output-on-failure --parallel "$jobs" --label-exclude x11) || status=1
# grep reads the whole list: a grep that stops at the first match would cut the pipe, and with
# pipefail the x11 tests would then be skipped.
if (cd build-tests && ctest --show-only=json-v1 --label-regex x11 | grep '"name"' >/dev/null); then
  (cd build-tests && xvfb-run -a -s "-screen 0 1280x1024x24" \
     ctest --output-on-failure --label-regex x11) || status=1
fi
exit $status
