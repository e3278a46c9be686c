#!/usr/bin/env bash
# Runs one harness on its corpus: fuzz/run-fuzz.sh NAME [SECONDS] [BIN] [CORPUS] [LIBFUZZER-ARGS...]
# (defaults: 300 s, build-fuzz/bin, fuzz-corpus). New inputs go into the corpus folder, crashes
# and hangs into CORPUS/NAME-findings/; the log ends with libFuzzer's figures. To go on past
# faults of a library (known and isolated in the decoder helper), add
#   -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1
set -euo pipefail
name=$1
seconds=${2:-300}
bin=${3:-build-fuzz/bin}
corpus=${4:-fuzz-corpus}
shift $(($# < 4 ? $# : 4))
mkdir -p "$corpus/$name" "$corpus/$name-findings"
export QT_QPA_PLATFORM=offscreen TMPDIR=${TMPDIR:-/dev/shm}
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec "$bin/fuzz_$name" "$corpus/$name" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 \
  -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$corpus/$name-findings/" "$@"
