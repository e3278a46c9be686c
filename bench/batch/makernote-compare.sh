#!/usr/bin/env bash
# The batch save (no task, quality 85) of one camera photo with a maker note of some 560 entries
# against the same photo without it, in the same run, on the same cores. batchbench writes the
# pair (--make-maker-note-pair); each batch holds COPIES copies of one of the two (8 by default),
# worked on one at a time, so that the photos' own cost outweighs the program's start. The two
# batches take turns RUNS times (9 by default); medians are printed with the ratio of the photo
# with its maker note to the one without.
#   bench/batch/makernote-compare.sh [--cores LIST] [--runs N] [--copies N] [--instructions]
#                                    [--exif-from FILE]
# With --exif-from the pair carries that camera file's EXIF block (a real maker note, say the Sony
# one of ../shared/corpus/exiv2-test-data/test_issue_1472.jpg), and the same block without its
# maker note.
# With --instructions it also counts the instructions of one batch of each under valgrind's
# callgrind, a figure that the load of a shared machine does not move.
# --cores is taskset's list (2,3 by default). With the exiv2 command at hand it also prints how
# many maker-note entries each file holds, the source and what the batch wrote.
# Builds batchbench without sanitizers in build-rel (QUILLOMAR_BENCH_BUILD overrides) first.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUILLOMAR_BENCH_BUILD:-$root/build-rel}"
cores=2,3
runs=9
copies=8
instructions=no
exif_from=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --cores) cores="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --copies) copies="$2"; shift 2 ;;
    --instructions) instructions=yes; shift ;;
    --exif-from) exif_from=(--exif-from "$(realpath "$2")"); shift 2 ;;
    *) echo "usage: $0 [--cores LIST] [--runs N] [--copies N] [--instructions] [--exif-from FILE]" >&2; exit 2 ;;
  esac
done
for count in "$runs" "$copies"; do
  [[ $count =~ ^[1-9][0-9]*$ ]] || { echo "runs, copies: whole numbers from 1" >&2; exit 2; }
done
for tool in taskset python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLOMAR_SANITIZE=OFF -DQUILLOMAR_TESTS=OFF >/dev/null
cmake --build "$build" --target batchbench -j3 >/dev/null
batchbench="$build/bin/batchbench"
"$batchbench" --make-maker-note-pair "$work" "${exif_from[@]}" >/dev/null
for name in maker-note no-maker-note; do
  mkdir "$work/$name"
  for ((i = 0; i < copies; ++i)); do cp "$work/$name.jpg" "$work/$name/$i.jpg"; done
done

# run NAME: one batch of the copies of NAME.jpg; appends "wall cpu inner" (seconds: the process's
# wall and CPU time, and the batch's own total inside the process) to $work/NAME.times.
run() {
  local name="$1" start end inner
  start=$(date +%s.%N)
  /usr/bin/time -f '%U %S' -o "$work/$name.cpu" taskset -c "$cores" "$batchbench" --photos 1 \
    --overwrite --out "$work/out/$name" "$work/$name"/*.jpg >"$work/$name.out" 2>/dev/null
  end=$(date +%s.%N)
  inner=$(awk '$1 == "total" { print $2; exit }' "$work/$name.out")
  [[ $inner =~ ^[0-9.]+$ ]] || { echo "the batch failed on $name.jpg" >&2; exit 1; }
  awk -v s="$start" -v e="$end" -v i="$inner" '{ printf "%.4f %.3f %s\n", e - s, $1 + $2, i }' \
    "$work/$name.cpu" >>"$work/$name.times"
}
for ((i = 0; i < runs; ++i)); do
  run maker-note
  run no-maker-note
done

if command -v exiv2 >/dev/null; then
  entries() { exiv2 -u -pa "$1" 2>/dev/null | awk '$1 !~ /^Exif\.(Image|Photo|Iop|GPSInfo|Thumbnail)\./' | wc -l; }
  printf 'maker-note entries: source %s, written %s; without: %s\n' "$(entries "$work/maker-note.jpg")" \
    "$(entries "$work/out/maker-note/0.jpg")" "$(entries "$work/no-maker-note.jpg")"
fi
printf 'cores %s, %d runs of %d photos each, load average %s\n' "$cores" "$runs" "$copies" "$(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$work" <<'PY'
import statistics, sys
work = sys.argv[1]
def medians(name):
    rows = [list(map(float, line.split())) for line in open(f"{work}/{name}.times") if line.strip()]
    return [statistics.median(column) for column in zip(*rows)]
noted, plain = medians("maker-note"), medians("no-maker-note")
print(f"{'median seconds':28} {'in batch':>9} {'process':>9} {'CPU':>7}")
for name, row in (("with maker note", noted), ("without maker note", plain)):
    print(f"{name:28} {row[2]:9.3f} {row[0]:9.3f} {row[1]:7.2f}")
print(f"with / without: in batch {noted[2] / plain[2]:.2f}, process {noted[0] / plain[0]:.2f}, "
      f"CPU {noted[1] / plain[1]:.2f}")
PY
if [[ $instructions == yes ]]; then
  command -v valgrind >/dev/null || { echo "missing: valgrind" >&2; exit 2; }
  # counted NAME: the instructions of one batch of the copies of NAME.jpg.
  counted() {
    valgrind --tool=callgrind --callgrind-out-file="$work/$1.callgrind" "$batchbench" --photos 1 \
      --overwrite --out "$work/out/$1" "$work/$1"/*.jpg >/dev/null 2>&1
    awk '/^summary:/ { print $2; exit }' "$work/$1.callgrind"
  }
  noted=$(counted maker-note)
  plain=$(counted no-maker-note)
  awk -v n="$noted" -v p="$plain" 'BEGIN { printf "instructions: with %.0f M, without %.0f M, with / without %.2f\n", n / 1e6, p / 1e6, n / p }'
fi
