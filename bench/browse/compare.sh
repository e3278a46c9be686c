#!/usr/bin/env bash
# The folder listing's thumbnails against vipsthumbnail making thumbnails of the same size of the
# same folder, in the same run.
#   bench/browse/compare.sh FOLDER
# Needs vipsthumbnail (Debian: libvips-tools). Builds folderlistbench without sanitizers in
# build-rel (QUILLOMAR_BENCH_BUILD overrides) first. Prints thumbnails per second of each.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUILLOMAR_BENCH_BUILD:-$root/build-rel}"
folder="${1:?usage: $0 FOLDER}"
folder="$(cd "$folder" && pwd)"
jobs=8
size=40 # the folder view's default thumbnail size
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

"$build/bin/folderlistbench" --folder="$folder" --benchmark_filter='^ListingRun' \
  --benchmark_min_time=1 --benchmark_format=json >"$work/ours.json"
# The listing runs on the thread pool: thumbnails per second of wall time.
ours=$(python3 -c 'import json,sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
print(int(sys.argv[2]) / (b["real_time"] * scale))' "$work/ours.json" "${#photos[@]}")

start=$(date +%s.%N)
printf '%s\0' "${photos[@]}" | xargs -0 -P "$jobs" -n 4 \
  vipsthumbnail -s "${size}x${size}" -o "$work/%s_thumb.jpg"
elapsed=$(echo "$(date +%s.%N) - $start" | bc -l)
vips=$(echo "${#photos[@]} / $elapsed" | bc -l)

printf '\n%d photos in %s, load average %s\n' "${#photos[@]}" "$folder" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-36s %8.1f thumbnails/s\n' "Quillomar folder listing" "$ours" \
  "vipsthumbnail, $jobs at a time" "$vips"
printf 'ours / vipsthumbnail  %.2f\n' "$(echo "$ours / $vips" | bc -l)"
