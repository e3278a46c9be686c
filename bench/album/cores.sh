#!/usr/bin/env bash
# How well the web album and the packages (slideshow, greeting, screensaver) use the cores on real
# camera photos: each is built with one photo at a time (--photos 1) and with one photo per core,
# the two runs taking turns on the same cores, and the ratio of their wall times is printed (the
# median of the rounds, with the range of the rounds beside it). The whole process is timed, as a
# user would time it; the CPU time of each run is printed too.
#   bench/album/cores.sh [--count N] [--rounds N] [--cores LIST] [--only "KIND..."]
# --count: photos in the set (23 by default): the camera photos of ../shared/corpus/camera-photos
# over and over under names of their own. --cores: taskset's list (2-7 by default, six cores).
# --only: of album slideshow greeting screensaver (all by default). A greeting holds one picture
# of at most 800 x 600: it is made of the first photo shrunk to that size (ImageMagick's convert),
# and its ratio shows only what one photo's work spreads over the cores.
# Builds albumbench and packagebench without sanitizers in build-rel (QUILLOMAR_BENCH_BUILD
# overrides) first. The last album is compared byte for byte with a one-at-a-time album.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUILLOMAR_BENCH_BUILD:-$root/build-rel}"
corpus="$root/../shared/corpus/camera-photos"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

count=23
rounds=3
cores=2-7
only="album slideshow greeting screensaver"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --count) count="${2:-}"; shift 2 ;;
    --rounds) rounds="${2:-}"; shift 2 ;;
    --cores) cores="${2:-}"; shift 2 ;;
    --only) only="${2:-}"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
[[ $count =~ ^[1-9][0-9]*$ && $rounds =~ ^[1-9][0-9]*$ ]] ||
  { echo "count and rounds: whole numbers from 1" >&2; exit 2; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLOMAR_SANITIZE=OFF -DQUILLOMAR_TESTS=OFF -DQUILLOMAR_BENCH=ON >/dev/null
cmake --build "$build" --target albumbench packagebench -j3 >/dev/null

mapfile -t camera < <(find "$corpus" -maxdepth 1 -iname '*.jpg' | sort)
[[ ${#camera[@]} -gt 0 ]] || { echo "no photos in $corpus" >&2; exit 2; }
mkdir -p "$work/photos"
photos=()
for ((i = 0; i < count; i++)); do
  photos+=("$work/photos/$(printf %04d "$i")-$(basename "${camera[$((i % ${#camera[@]}))]}")")
  cp "${camera[$((i % ${#camera[@]}))]}" "${photos[-1]}"
done
per_core=$(taskset -c "$cores" nproc)

# Runs one build of KIND with N photos at a time; prints its wall and CPU seconds.
run() {
  local kind=$1 n=$2 out="$work/out-$1-$2" start end
  rm -rf "$out"
  start=$(date +%s%N)
  case $kind in
    album)
      mkdir -p "$out"
      /usr/bin/time -f "%U %S" -o "$work/cpu" taskset -c "$cores" "$build/bin/albumbench" \
        --out "$out" --photos "$n" "${photos[@]}" \
        >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; } ;;
    greeting)
      /usr/bin/time -f "%U %S" -o "$work/cpu" taskset -c "$cores" "$build/bin/packagebench" \
        --kind greeting --out "$out" --photos "$n" "$work/greeting.jpg" \
        >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; } ;;
    *)
      /usr/bin/time -f "%U %S" -o "$work/cpu" taskset -c "$cores" "$build/bin/packagebench" \
        --kind "$kind" --out "$out" --photos "$n" "${photos[@]}" \
        >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; } ;;
  esac
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(awk '{printf "%d", ($1 + $2) * 1000}' "$work/cpu")"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

echo "$count photos, $per_core cores ($cores), $rounds rounds; one photo at a time against $per_core"
printf '%-12s %12s %12s %8s %14s %10s\n' kind "one (ms)" "$per_core (ms)" ratio "range" "CPU ratio"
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
  ones=() alls=()
  for ((r = 0; r < rounds; r++)); do
    read -r one_wall one_cpu < <(run "$kind" 1)
    read -r all_wall all_cpu < <(run "$kind" "$per_core")
    ones+=("$one_wall") alls+=("$all_wall")
    awk -v a="$all_wall" -v o="$one_wall" 'BEGIN {printf "%.3f\n", a / o}' >>"$work/ratios"
    awk -v a="$all_cpu" -v o="$one_cpu" 'BEGIN {printf "%.3f\n", a / o}' >>"$work/cpus"
  done
  if [[ -n $reference ]] && ! diff -r -q "$reference" "$work/out-album-$per_core" >&2; then
    echo "album: NOT the same as the one-at-a-time album" >&2
    exit 1
  fi
  printf '%-12s %12s %12s %8s %14s %10s\n' "$kind" \
    "$(printf '%s\n' "${ones[@]}" | median)" "$(printf '%s\n' "${alls[@]}" | median)" \
    "$(median <"$work/ratios")" "$(sort -n "$work/ratios" | head -1)-$(sort -n "$work/ratios" | tail -1)" \
    "$(median <"$work/cpus")"
done
