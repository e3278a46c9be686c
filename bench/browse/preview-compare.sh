#!/usr/bin/env bash
# The preview of one clicked photo against vipsthumbnail making a picture of the pane's size of
# the same photo, in the same run, on the same cores:
#   ours, first picture: the reduced-scale decode that fills the pane, in the image box;
#   ours, whole picture: the photo at its own size, as actual size, edits and saving take it;
#   vipsthumbnail -s PANE: the peer's pane-sized picture.
# The three run interleaved, RUNS times each (3 by default); medians are printed.
#   bench/browse/preview-compare.sh [--pane WxH] [--ratio R] [--cores LIST] [--runs N] PHOTO
#   bench/browse/preview-compare.sh [...] --make      (makes a 6000 x 4000 baseline JPEG)
# The pane is in Qt's pixels (340 x 475 by default); with --ratio R (2 for a screen scaled 2 x)
# both tools make R times the pixels on each side. --cores is taskset's list (2,3 by default).
# Needs vipsthumbnail (Debian: libvips-tools) and, for --make, gm (graphicsmagick). Builds
# previewbench without sanitizers in build-rel (QUILLOMAR_BENCH_BUILD overrides) first.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUILLOMAR_BENCH_BUILD:-$root/build-rel}"
pane=340x475
ratio=1
cores=2,3
runs=3
photo=""
make=no
while [[ $# -gt 0 ]]; do
  case $1 in
    --pane) pane="$2"; shift 2 ;;
    --ratio) ratio="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --make) make=yes; shift ;;
    *) photo="$1"; shift ;;
  esac
done
for tool in vipsthumbnail taskset python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [[ $make == yes ]]; then
  command -v gm >/dev/null || { echo "missing: gm" >&2; exit 2; }
  photo="$work/photo.jpg"
  gm convert -size 6000x4000 plasma:fractal -blur 0x1.2 -quality 92 -interlace None "$photo"
fi
[[ -f "$photo" ]] || { echo "usage: $0 [--pane WxH] [--ratio R] [--cores LIST] PHOTO | --make" >&2; exit 2; }

# The pane in the screen's pixels.
pixels=$(python3 -c 'import math,sys
w, h = (int(v) for v in sys.argv[1].split("x")); r = float(sys.argv[2])
print("%dx%d" % (math.ceil(w * r - 0.5), math.ceil(h * r - 0.5)))' "$pane" "$ratio")

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLOMAR_SANITIZE=OFF -DQUILLOMAR_TESTS=OFF >/dev/null
cmake --build "$build" --target previewbench -j3 >/dev/null
bench="$build/bin/previewbench"
cat "$photo" >/dev/null # the same warm file cache for every run

# run NAME COMMAND...: one run on the chosen cores; appends "wall cpu inner" to $work/NAME
# (seconds: the process's wall and CPU time, and ours the road's own time inside the process).
run() {
  local name="$1"
  shift
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f '%U %S' -o "$work/$name.cpu" taskset -c "$cores" "$@" >"$work/$name.out"
  end=$(date +%s.%N)
  local inner
  inner=$(awk 'NF { print $1; exit }' "$work/$name.out")
  [[ $inner =~ ^[0-9.]+$ ]] || inner=0
  awk -v s="$start" -v e="$end" -v i="$inner" '{ printf "%.4f %.3f %s\n", e - s, $1 + $2, i }' \
    "$work/$name.cpu" >>"$work/$name"
}
for ((i = 0; i < runs; ++i)); do
  run first "$bench" --road first --pane "$pixels" "$photo"
  run whole "$bench" --road whole "$photo"
  run vips vipsthumbnail -s "$pixels" -o "$work/thumb_%s.jpg" "$photo"
done

size=$(vipsheader -f width "$photo" 2>/dev/null || echo "?")x$(vipsheader -f height "$photo" 2>/dev/null || echo "?")
printf '\n%s (%s), pane %s (%s screen pixels), cores %s, %d runs each, load average %s\n' \
  "$(basename "$photo")" "$size" "$pane" "$pixels" "$cores" "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'first picture: %s\n' "$(cut -d' ' -f2- "$work/first.out")"
python3 - "$work" <<'PY'
import statistics, sys
work = sys.argv[1]
def medians(name):
    rows = [list(map(float, line.split())) for line in open(f"{work}/{name}") if line.strip()]
    return [statistics.median(column) for column in zip(*rows)]
first, whole, vips = medians("first"), medians("whole"), medians("vips")
print(f"{'median seconds':40} {'in program':>10} {'process':>9} {'CPU':>7}")
print(f"{'Quillomar preview, first picture':40} {first[2]:10.3f} {first[0]:9.3f} {first[1]:7.2f}")
print(f"{'Quillomar preview, whole picture':40} {whole[2]:10.3f} {whole[0]:9.3f} {whole[1]:7.2f}")
print(f"{'vipsthumbnail to the pane':40} {'':10} {vips[0]:9.3f} {vips[1]:7.2f}")
print(f"first picture / vipsthumbnail: in program {first[2] / vips[0]:.2f}, "
      f"process {first[0] / vips[0]:.2f}, CPU {first[1] / vips[1]:.2f}")
PY
