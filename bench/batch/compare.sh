#!/usr/bin/env bash
# The batch save against GraphicsMagick and libvips doing the same work on the same photos in the
# same run: resize to 50 percent, sharpen, save as JPEG at quality 85.
#   bench/batch/compare.sh PHOTO...          (large photos, 5000 x 3000 and up, show it best)
#   bench/batch/compare.sh --make N          (makes N photos of 6000 x 4000 to run on)
# Builds batchbench without sanitizers in build/bench first. Prints each tool's wall time and
# the ratios of ours to theirs.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

photos=()
if [[ "${1:-}" == "--make" ]]; then
  count="${2:-6}"
  mkdir -p "$work/photos"
  for i in $(seq 1 "$count"); do
    gm convert -size 6000x4000 plasma:fractal -blur 0x1.2 -quality 92 "$work/photos/p$i.jpg" &
  done
  wait
  photos=("$work"/photos/*.jpg)
else
  photos=("$@")
fi
if [[ ${#photos[@]} -eq 0 ]]; then
  echo "usage: $0 PHOTO... | --make N" >&2
  exit 2
fi

cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLOMAR_SANITIZE=OFF -DQUILLOMAR_TESTS=OFF >/dev/null
cmake --build "$root/build/bench" --target batchbench -j4 >/dev/null
batchbench="$root/build/bench/bin/batchbench"

# Resize to 50 percent, then sharpen at strength 2 (a radius-one unsharp mask).
tasks="$work/tasks.tbf"
row() {
  local line="" n=0
  for f in "$@"; do line+="\"$f\","; n=$((n + 1)); done
  while [[ $n -lt 19 ]]; do line+="\"\","; n=$((n + 1)); done
  printf '%s\r\n' "${line%,}"
}
{ row 3 resize False 50; row 7 sharpen 2; } >"$tasks"

cat "${photos[@]}" >/dev/null # the same warm file cache for every tool

seconds() { date +%s.%N; }
mkdir -p "$work/ours" "$work/gm" "$work/vips"

start=$(seconds)
"$batchbench" --tasks "$tasks" --out "$work/ours" --quality 85 --overwrite "${photos[@]}"
ours=$(echo "$(seconds) - $start" | bc -l)

start=$(seconds)
for p in "${photos[@]}"; do
  gm convert "$p" -resize 50% -sharpen 0x1 -quality 85 "$work/gm/$(basename "$p")"
done
gm=$(echo "$(seconds) - $start" | bc -l)

start=$(seconds)
for p in "${photos[@]}"; do
  name="$(basename "$p")"
  vips resize "$p" "$work/vips/${name%.*}.v" 0.5
  vips sharpen "$work/vips/${name%.*}.v" "$work/vips/$name[Q=85]"
  rm -f "$work/vips/${name%.*}.v"
done
vips=$(echo "$(seconds) - $start" | bc -l)

printf '\n'; printf '%-16s %8.3f s\n' "Quillomar" "$ours" "GraphicsMagick" "$gm" "libvips" "$vips"
printf 'ours / GraphicsMagick  %.2f\n' "$(echo "$ours / $gm" | bc -l)"
printf 'ours / libvips         %.2f\n' "$(echo "$ours / $vips" | bc -l)"
