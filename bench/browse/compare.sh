#!/usr/bin/env bash
# The folder listing's thumbnails against vipsthumbnail making thumbnails of the same size of the
# same folder, in the same run.
#   bench/browse/compare.sh FOLDER [RATIO]
# RATIO is the display's pixel ratio (2 for a screen scaled 2 x; 1 by default): both tools then
# make thumbnails of RATIO times the pixels on each side.
# Needs vipsthumbnail (Debian: libvips-tools). Builds folderlistbench without sanitizers in
# build-rel (QUILLOMAR_BENCH_BUILD overrides) first. Prints thumbnails per second of each, and
# ours as a share of vipsthumbnail's wall time and of its CPU time.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUILLOMAR_BENCH_BUILD:-$root/build-rel}"
folder="${1:?usage: $0 FOLDER}"
folder="$(cd "$folder" && pwd)"
ratio="${2:-1}"
jobs=8
# The folder view's default thumbnail size, 40 of Qt's pixels, in the screen's pixels.
size=$(python3 -c 'import math,sys; print(math.ceil(40 * float(sys.argv[1]) - 0.5))' "$ratio")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
command -v vipsthumbnail >/dev/null || { echo "missing: vipsthumbnail" >&2; exit 2; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLOMAR_SANITIZE=OFF -DQUILLOMAR_TESTS=OFF >/dev/null
cmake --build "$build" --target folderlistbench -j3 >/dev/null

mapfile -d '' photos < <(find "$folder" -maxdepth 1 -type f \
  \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.png' -o -iname '*.tif' -o -iname '*.tiff' \) \
  -print0)
cat "${photos[@]}" >/dev/null # the same warm file cache for both

"$build/bin/folderlistbench" --folder="$folder" --ratio="$ratio" \
  --benchmark_filter='^ListingRun' --benchmark_min_time=1 --benchmark_format=json >"$work/ours.json"
# The listing runs on the thread pool: seconds of wall time and of the whole process's CPU time
# for one listing of the folder.
read -r ours_wall ours_cpu < <(python3 -c 'import json,sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
print(b["real_time"] * scale, b["cpu_time"] * scale)' "$work/ours.json")

# xargs waits for every vipsthumbnail, so its CPU time holds theirs.
/usr/bin/time -f '%e %U %S' -o "$work/vips.time" sh -c '
  size=$1 out=$2
  shift 2
  printf "%s\0" "$@" | xargs -0 -P "$0" -n 4 vipsthumbnail -s "$size" -o "$out/%s_thumb.jpg"
' "$jobs" "${size}x${size}" "$work" "${photos[@]}"
read -r vips_wall vips_user vips_sys <"$work/vips.time"
vips_cpu=$(echo "$vips_user + $vips_sys" | bc -l)

printf '\n%d photos in %s, load average %s\n' "${#photos[@]}" "$folder" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'thumbnails of %s x %s pixels (ratio %s)\n' "$size" "$size" "$ratio"
printf '%-36s %8.1f thumbnails/s  wall %7.3f s  CPU %7.3f s\n' \
  "Quillomar folder listing" "$(echo "${#photos[@]} / $ours_wall" | bc -l)" "$ours_wall" "$ours_cpu" \
  "vipsthumbnail, $jobs at a time" "$(echo "${#photos[@]} / $vips_wall" | bc -l)" "$vips_wall" "$vips_cpu"
printf 'ours / vipsthumbnail  wall %.2f  CPU %.2f\n' "$(echo "$ours_wall / $vips_wall" | bc -l)" \
  "$(echo "$ours_cpu / $vips_cpu" | bc -l)"
