#!/usr/bin/env bash
# How well the web album and the packages (slideshow, greeting, screensaver) use the cores on real
# photos: each is built with one photo at a time (--photos 1) and with one photo per core, the two
# runs taking turns on the same cores, and the ratio of their wall times is printed (the median of
# the rounds, with the range of the rounds beside it). The whole process is timed, as a user would
# time it; the ratio of the runs' CPU time and the peak memory of the runs with a photo per core
# are printed too.
#   bench/album/cores.sh [--set mixed|camera] [--count N] [--rounds N] [--cores LIST]
#                        [--only "KIND..."]
# --set: mixed (by default) is the 16 camera photos of ../shared/corpus/camera-photos with seven
# large pictures made of them between them (every third photo, 20 to 50 megapixels, each four
# camera photos side by side, made with libvips' command line tool): a set that waits on its
# largest photos unless they start first and their work spreads over the cores. camera is
# --count photos (23 by default) of the camera photos over and over under names of their own.
# --cores: taskset's list (2-7 by default, six cores). --only: of album slideshow greeting
# screensaver (all by default). A greeting holds one picture of at most 800 x 600: it is made of
# the first photo shrunk to that size (ImageMagick's convert), and its ratio shows only what one
# photo's work spreads over the cores.
# Builds albumbench and packagebench without sanitizers in build-rel (QUILLOMAR_BENCH_BUILD
# overrides) first. The last album is compared byte for byte with a one-at-a-time album.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUILLOMAR_BENCH_BUILD:-$root/build-rel}"
corpus="$root/../shared/corpus/camera-photos"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

set=mixed
count=23
rounds=3
cores=2-7
only="album slideshow greeting screensaver"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --set) set="${2:-}"; shift 2 ;;
    --count) count="${2:-}"; shift 2 ;;
    --rounds) rounds="${2:-}"; shift 2 ;;
    --cores) cores="${2:-}"; shift 2 ;;
    --only) only="${2:-}"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
[[ $count =~ ^[1-9][0-9]*$ && $rounds =~ ^[1-9][0-9]*$ ]] ||
  { echo "count and rounds: whole numbers from 1" >&2; exit 2; }
[[ $set == mixed || $set == camera ]] || { echo "set: mixed or camera" >&2; exit 2; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLOMAR_SANITIZE=OFF -DQUILLOMAR_TESTS=OFF -DQUILLOMAR_BENCH=ON >/dev/null
cmake --build "$build" --target albumbench packagebench -j3 >/dev/null

mapfile -t camera < <(find "$corpus" -maxdepth 1 -iname '*.jpg' | sort)
[[ ${#camera[@]} -gt 0 ]] || { echo "no photos in $corpus" >&2; exit 2; }
mkdir -p "$work/photos"
photos=()
if [[ $set == camera ]]; then
  for ((i = 0; i < count; i++)); do
    photos+=("$work/photos/$(printf %04d "$i")-$(basename "${camera[$((i % ${#camera[@]}))]}")")
    cp "${camera[$((i % ${#camera[@]}))]}" "${photos[-1]}"
  done
else
  command -v vips >/dev/null || { echo "the mixed set needs vips (libvips-tools)" >&2; exit 2; }
  # Each large picture is four camera photos, each fitted to a quarter of it, two by two.
  sizes=(5472x3648 6000x4000 6720x4480 7360x4912 7744x5164 8192x5464 8688x5792)
  large=0 next=0
  for ((i = 0; next < ${#camera[@]}; i++)); do
    name="$work/photos/$(printf %04d "$i")"
    if ((i % 3 == 2 && large < ${#sizes[@]})); then
      width=${sizes[$large]%x*} height=${sizes[$large]#*x} tiles=()
      for k in 0 1 2 3; do
        tiles+=("$work/tile$k.v")
        vips thumbnail "${camera[$(((4 * large + k) % ${#camera[@]}))]}" "${tiles[-1]}" \
          $((width / 2)) --height $((height / 2)) --size force
      done
      vips arrayjoin "${tiles[*]}" "$name-large-${sizes[$large]}.jpg[Q=90,subsample-mode=on]" \
        --across 2
      rm -f "${tiles[@]}"
      photos+=("$name-large-${sizes[$large]}.jpg")
      large=$((large + 1))
    else
      photos+=("$name-$(basename "${camera[$next]}")")
      cp "${camera[$next]}" "${photos[-1]}"
      next=$((next + 1))
    fi
  done
  count=${#photos[@]}
fi
per_core=$(taskset -c "$cores" nproc)

# Runs one build of KIND with N photos at a time; prints its wall and CPU milliseconds and its
# peak memory (the most resident at once) in MiB.
run() {
  local kind=$1 n=$2 out="$work/out-$1-$2" start end
  rm -rf "$out"
  start=$(date +%s%N)
  case $kind in
    album)
      mkdir -p "$out"
      /usr/bin/time -f "%U %S %M" -o "$work/cpu" taskset -c "$cores" "$build/bin/albumbench" \
        --out "$out" --photos "$n" "${photos[@]}" \
        >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; } ;;
    greeting)
      /usr/bin/time -f "%U %S %M" -o "$work/cpu" taskset -c "$cores" "$build/bin/packagebench" \
        --kind greeting --out "$out" --photos "$n" "$work/greeting.jpg" \
        >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; } ;;
    *)
      /usr/bin/time -f "%U %S %M" -o "$work/cpu" taskset -c "$cores" "$build/bin/packagebench" \
        --kind "$kind" --out "$out" --photos "$n" "${photos[@]}" \
        >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; } ;;
  esac
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(awk '{printf "%d %d", ($1 + $2) * 1000, $3 / 1024}' "$work/cpu")"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

echo "$count photos, $per_core cores ($cores), $rounds rounds; one photo at a time against $per_core"
printf '%-12s %12s %12s %8s %14s %10s %10s\n' kind "one (ms)" "$per_core (ms)" ratio "range" \
  "CPU ratio" "peak MiB"
for kind in $only; do
  reference=""
  if [[ $kind == greeting ]]; then
    command -v convert >/dev/null || { echo "greeting: needs ImageMagick's convert" >&2; continue; }
    convert "${photos[0]}" -resize 800x600 "$work/greeting.jpg" 2>/dev/null
  fi
  if [[ $kind == album ]]; then # the one-at-a-time album every other run must equal
    run album 1 >/dev/null
    reference="$work/reference"
    rm -rf "$reference"
    mv "$work/out-album-1" "$reference"
  fi
  : >"$work/ratios"
  : >"$work/cpus"
  ones=() alls=() peak=0
  for ((r = 0; r < rounds; r++)); do
    read -r one_wall one_cpu _ < <(run "$kind" 1)
    read -r all_wall all_cpu all_peak < <(run "$kind" "$per_core")
    ones+=("$one_wall") alls+=("$all_wall")
    ((all_peak > peak)) && peak=$all_peak
    awk -v a="$all_wall" -v o="$one_wall" 'BEGIN {printf "%.3f\n", a / o}' >>"$work/ratios"
    awk -v a="$all_cpu" -v o="$one_cpu" 'BEGIN {printf "%.3f\n", a / o}' >>"$work/cpus"
  done
  if [[ -n $reference ]] && ! diff -r -q "$reference" "$work/out-album-$per_core" >&2; then
    echo "album: NOT the same as the one-at-a-time album" >&2
    exit 1
  fi
  printf '%-12s %12s %12s %8s %14s %10s %10s\n' "$kind" \
    "$(printf '%s\n' "${ones[@]}" | median)" "$(printf '%s\n' "${alls[@]}" | median)" \
    "$(median <"$work/ratios")" "$(sort -n "$work/ratios" | head -1)-$(sort -n "$work/ratios" | tail -1)" \
    "$(median <"$work/cpus")" "$peak"
done
