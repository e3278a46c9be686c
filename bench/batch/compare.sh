#!/usr/bin/env bash
# The batch save against the libjpeg-turbo floor, GraphicsMagick and libvips doing the same work
# on the same photos in the same run: resize to 50 percent, sharpen, save as JPEG at quality 85.
# Every other tool runs as a user with many cores would run it: eight photos at a time (xargs -P).
#   bench/batch/compare.sh PHOTO...          (large photos, 5000 x 3000 and up, show it best)
#   bench/batch/compare.sh --make N          (makes N photos of 6000 x 4000 to run on)
# Needs gm, vips, djpeg and cjpeg (Debian: graphicsmagick, libvips-tools, libjpeg-turbo-progs).
# Builds batchbench without sanitizers in build-rel (QUILLOMAR_BENCH_BUILD overrides) first.
# Prints each tool's wall time, our peak memory and the ratios of ours to each of the others.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUILLOMAR_BENCH_BUILD:-$root/build-rel}"
jobs=8
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for tool in gm vips djpeg cjpeg bc /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

photos=()
if [[ "${1:-}" == "--make" ]]; then
  count="${2:-20}"
  mkdir -p "$work/photos"
  seq 1 "$count" | xargs -P "$jobs" -I{} \
    gm convert -size 6000x4000 plasma:fractal -blur 0x1.2 -quality 92 "$work/photos/p{}.jpg"
  photos=("$work"/photos/*.jpg)
else
  photos=("$@")
fi
if [[ ${#photos[@]} -eq 0 ]]; then
  echo "usage: $0 PHOTO... | --make N" >&2
  exit 2
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLOMAR_SANITIZE=OFF -DQUILLOMAR_TESTS=OFF >/dev/null
cmake --build "$build" --target batchbench -j3 >/dev/null
batchbench="$build/bin/batchbench"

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
list() { printf '%s\0' "${photos[@]}"; }
mkdir -p "$work/ours" "$work/serial" "$work/floor" "$work/gm" "$work/vips"

# measure NAME COMMAND...: wall seconds, CPU seconds (user + system, children included) and
# peak memory of one tool's run, kept in $work/NAME.time as "wall cpu kib".
measure() {
  local name="$1"
  shift
  /usr/bin/time -f '%e %U %S %M' -o "$work/$name.raw" "$@" >"$work/$name.log"
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/$name.raw" >"$work/$name.time"
}
wall() { cut -d' ' -f1 "$work/$1.time"; }
cpu() { cut -d' ' -f2 "$work/$1.time"; }

measure ours "$batchbench" --tasks "$tasks" --out "$work/ours" --quality 85 --overwrite \
  "${photos[@]}"
measure serial "$batchbench" --tasks "$tasks" --out "$work/serial" --quality 85 --overwrite \
  --photos 1 "${photos[@]}"
peak=$(awk '{ printf "%.0f", $3 / 1024 }' "$work/ours.time")

# The floor: libjpeg-turbo alone, a half-scale decode and an encode of every photo.
export work
measure floor sh -c 'printf "%s\0" "$@" | xargs -0 -P '"$jobs"' -I{} sh -c \
  "djpeg -scale 1/2 \"\$1\" | cjpeg -quality 85 >\"$work/floor/\$(basename \"\$1\")\"" _ {}' \
  _ "${photos[@]}"
measure gm sh -c 'printf "%s\0" "$@" | xargs -0 -P '"$jobs"' -I{} sh -c \
  "gm convert \"\$1\" -resize 50% -sharpen 0x1 -quality 85 \"$work/gm/\$(basename \"\$1\")\"" \
  _ {}' _ "${photos[@]}"
measure vips sh -c 'printf "%s\0" "$@" | xargs -0 -P '"$jobs"' -I{} sh -c \
  "n=\$(basename \"\$1\" .jpg); vips resize \"\$1\" \"$work/vips/\$n.v\" 0.5 &&
   vips sharpen \"$work/vips/\$n.v\" \"$work/vips/\$n.jpg[Q=85]\" && rm -f \"$work/vips/\$n.v\"" \
  _ {}' _ "${photos[@]}"

saved=$(find "$work/ours" -name '*.jpg' | wc -l)
printf '\n%d photos, %d cores, load average %s (the machine is shared: CPU seconds tell the\n' \
  "${#photos[@]}" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'work done, wall seconds what each got of the cores)\n'
printf '%-34s %9s %9s\n' "" "wall s" "CPU s"
for name in ours serial floor gm vips; do
  case $name in
    ours) label="Quillomar" ;;
    serial) label="Quillomar, one photo at a time" ;;
    floor) label="libjpeg-turbo floor, $jobs at a time" ;;
    gm) label="GraphicsMagick, $jobs at a time" ;;
    vips) label="libvips, $jobs at a time" ;;
  esac
  printf '%-34s %9.2f %9.2f\n' "$label" "$(wall $name)" "$(cpu $name)"
done
printf 'Quillomar peak memory %s MiB, %d photos saved\n' "$peak" "$saved"
for other in floor gm vips; do
  printf 'ours / %-6s wall %.2f   CPU %.2f\n' "$other" \
    "$(echo "$(wall ours) / $(wall $other)" | bc -l)" "$(echo "$(cpu ours) / $(cpu $other)" | bc -l)"
done
