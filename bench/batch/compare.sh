#!/usr/bin/env bash
# The batch save against the libjpeg-turbo floor, GraphicsMagick and libvips doing the same work
# on the same photos in the same run, saving JPEG at quality 85. Two task lists:
#   everyday (the default): resize to 50 percent, sharpen; the floor decodes at half scale.
#   edits: rotate 90, a text label, a 20 pixel frame; the floor decodes and encodes in full
#          (libvips turns and frames without the label).
# Every other tool runs as a user with many cores would run it: eight photos at a time (xargs -P).
#   bench/batch/compare.sh [OPTIONS]            (the real camera and phone photos of
#       ../shared/corpus/camera-photos beside the checkout, 8 to 16 megapixels)
#   bench/batch/compare.sh [OPTIONS] PHOTO...   (photos of your own)
#   bench/batch/compare.sh [OPTIONS] --copies N (a long batch: the photos, the camera photos
#       unless named, over and over under names of their own, N photos in all)
#   bench/batch/compare.sh [OPTIONS] --make N   (makes N pictures of 6000 x 4000)
#   bench/batch/compare.sh [OPTIONS] --generated (makes a small batch as a camera card holds it:
#       23 generated photos of 8 to 16 megapixels, one of them an 18 megapixel progressive file
#       late in the set; generated pictures compress and decode faster than real ones, so they
#       are for what the real set cannot give: a size or a count of one's own)
# OPTIONS: --list everyday|edits, --rounds N (3), --cores LIST (taskset's list; all by default),
# --only "NAME..." (the tools to run, of ours serial floor gm vips; all by default), --also PATH
# (another build's batchbench, run as "other build" after ours in every round: a change's effect
# measured in one run).
# The tools take turns within each round (ours, ours one photo at a time, the floor, gm, vips),
# all on the same cores, and each figure is the median of the rounds, with the range of the rounds
# beside it. The instructions each tool's run took (perf stat, when perf may count them) are a
# figure the load of a shared machine does not move.
# Before the runs it prints what each task kind of the list costs alone on the first photo.
# Needs djpeg, cjpeg, bc and taskset (Debian: libjpeg-turbo-progs, bc, util-linux); gm and vips
# (graphicsmagick, libvips-tools) are left out, with a word, when they are not installed.
# Builds batchbench without sanitizers in build-rel (QUILLOMAR_BENCH_BUILD overrides) first.
# Prints each tool's wall time and CPU time, our peak memory and the ratios of ours to each of the
# others.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUILLOMAR_BENCH_BUILD:-$root/build-rel}"
jobs=8
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for tool in djpeg cjpeg bc taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

list=everyday
rounds=3
cores="0-$(($(nproc) - 1))"
make=""
copies=0
only="ours serial floor gm vips"
also=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --list) list="${2:-}"; shift 2 ;;
    --rounds) rounds="${2:-}"; shift 2 ;;
    --cores) cores="${2:-}"; shift 2 ;;
    --make) make="${2:-20}"; shift 2 ;;
    --generated) make=generated; shift ;;
    --copies) copies="${2:-}"; shift 2 ;;
    --only) only="${2:-}"; shift 2 ;;
    --also) also="${2:-}"; shift 2 ;;
    *) break ;;
  esac
done
case $list in everyday | edits) ;; *) echo "unknown list: $list" >&2; exit 2 ;; esac
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "rounds: a whole number from 1" >&2; exit 2; }
[[ $copies =~ ^[0-9]+$ ]] || { echo "copies: a whole number" >&2; exit 2; }
for tool in gm vips; do
  if [[ " $only " == *" $tool "* ]] && ! command -v "$tool" >/dev/null; then
    echo "missing: $tool (left out; Debian: graphicsmagick, libvips-tools)" >&2
    only="${only/$tool/}"
  fi
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLOMAR_SANITIZE=OFF -DQUILLOMAR_TESTS=OFF >/dev/null
cmake --build "$build" --target batchbench -j3 >/dev/null
batchbench="$build/bin/batchbench"

photos=()
if [[ $make == generated ]]; then
  mapfile -t photos < <("$batchbench" --make-photos "$work/made" 2>/dev/null)
elif [[ -n $make ]]; then
  mkdir -p "$work/made"
  seq 1 "$make" | xargs -P "$jobs" -I{} \
    gm convert -size 6000x4000 plasma:fractal -blur 0x1.2 -quality 92 "$work/made/p{}.jpg"
  photos=("$work"/made/*.jpg)
elif [[ $# -gt 0 ]]; then
  photos=("$@")
else
  camera="$root/../shared/corpus/camera-photos"
  [[ -d $camera ]] || { echo "no camera photos at $camera: name photos" >&2; exit 2; }
  mapfile -t photos < <(find "$camera" -maxdepth 1 -type f -iname '*.jp*g' | LC_ALL=C sort)
fi
if [[ ${#photos[@]} -eq 0 ]]; then
  echo "usage: $0 [OPTIONS] [PHOTO... | --make N | --generated] [--copies N]" >&2
  exit 2
fi
if [[ $copies -gt 0 ]]; then
  # Each copy is a file of its own, as a long batch's photos are; the names keep their order.
  set_photos=("${photos[@]}")
  photos=()
  mkdir -p "$work/photos"
  for ((i = 0; i < copies; i++)); do
    from="${set_photos[$((i % ${#set_photos[@]}))]}"
    photos+=("$work/photos/$(printf 'copy%04d' "$i")-$(basename "$from")")
    cp "$from" "${photos[-1]}"
  done
fi

tasks="$work/tasks.tbf"
row() {
  local line="" n=0
  for f in "$@"; do line+="\"$f\","; n=$((n + 1)); done
  while [[ $n -lt 19 ]]; do line+="\"\","; n=$((n + 1)); done
  printf '%s\r\n' "${line%,}"
}
budget=1024 # MiB, batchbench's default
# Each other tool's work on one photo, as a shell command reading "$1" and writing "$o" (with "$t"
# for a file between two steps).
if [[ $list == everyday ]]; then
  # Resize to 50 percent, then sharpen at strength 2 (a radius-one unsharp mask).
  { row 3 resize False 50; row 7 sharpen 2; } >"$tasks"
  floor_cmd='djpeg -scale 1/2 "$1" | cjpeg -quality 85 >"$o"'
  gm_cmd='gm convert "$1" -resize 50% -sharpen 0x1 -quality 85 "$o"'
  vips_cmd='vips resize "$1" "$t" 0.5 && vips sharpen "$t" "$o[Q=85]"'
else
  # Rotate 90 counter-clockwise, a white label at the bottom right, a black 20 pixel frame.
  { row 2 rotate True 90 0
    row 10 text True 0 True 0 0 "DejaVu Sans" 24 False False False 16777215 0 0 8 "Holiday 2026"
    row 13 frame 0 1 20; } >"$tasks"
  floor_cmd='djpeg "$1" | cjpeg -quality 85 >"$o"'
  gm_cmd='gm convert "$1" -rotate -90 -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
    -fill white -pointsize 32 -gravity SouthEast \
    -draw "text 10,10 '"'Holiday 2026'"'" -bordercolor black -border 20 -quality 85 "$o"'
  vips_cmd='vips rot "$1" "$t" d270 && vips embed "$t" "$o[Q=85]" 20 20 \
    $(($(vipsheader -f width "$t") + 40)) $(($(vipsheader -f height "$t") + 40))'
fi
echo "task list: $list"
"$batchbench" --kinds "${photos[0]}" 2>/dev/null

cat "${photos[@]}" >/dev/null # the same warm file cache for every tool
mkdir -p "$work/ours" "$work/also" "$work/serial" "$work/floor" "$work/gm" "$work/vips"

# Instructions are counted where perf may count them (user space, children included).
counting=0
if command -v perf >/dev/null &&
  perf stat -x, -e instructions:u true 2>&1 >/dev/null | grep -q '^[0-9]'; then
  counting=1
fi

# measure NAME ROUND COMMAND...: wall seconds, CPU seconds (user + system, children included),
# peak memory and instructions (0 when not counted) of one tool's run on the chosen cores, kept in
# $work/NAME.ROUND as "wall cpu kib instructions".
measure() {
  local name="$1" round="$2" counted=0
  shift 2
  if [[ $counting -eq 1 ]]; then
    /usr/bin/time -f '%e %U %S %M' -o "$work/$name.raw" \
      perf stat -x, -e instructions:u -o "$work/$name.perf" taskset -c "$cores" "$@" \
      >"$work/$name.log"
    counted=$(awk -F, '/instructions/ { print $1 }' "$work/$name.perf")
  else
    /usr/bin/time -f '%e %U %S %M' -o "$work/$name.raw" taskset -c "$cores" "$@" \
      >"$work/$name.log"
  fi
  awk -v n="${counted:-0}" '{ printf "%s %.2f %s %s\n", $1, $2 + $3, $4, n }' "$work/$name.raw" \
    >"$work/$name.$round"
}
# median NAME FIELD: the median over the rounds of one field (1 wall, 2 CPU, 3 memory,
# 4 instructions); range NAME FIELD: the least and the most, as "least-most".
median() {
  cat "$work/$1".[0-9]* | cut -d' ' -f"$2" | sort -g | awk '{ v[NR] = $1 }
    END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range() {
  cat "$work/$1".[0-9]* | cut -d' ' -f"$2" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 }
    END { printf "%s-%s", lo, hi }'
}
wall() { median "$1" 1; }
cpu() { median "$1" 2; }
instructions() { median "$1" 4; }
runs() { [[ " $only " == *" $1 "* ]]; }

# other NAME ROUND: runs NAME's command on every photo, eight at a time, into $work/NAME.
other() {
  local name="$1" round="$2" cmd="${1}_cmd"
  printf '%s\n' 'o="$DIR/$(basename "$1")"; t="$o.v"' "${!cmd}" 'rm -f "$t"' >"$work/$name.sh"
  measure "$name" "$round" env DIR="$work/$name" xargs -0 -P "$jobs" -n 1 sh -e "$work/$name.sh" \
    < <(printf '%s\0' "${photos[@]}")
}

for round in $(seq 1 "$rounds"); do
  if runs ours; then
    measure ours "$round" "$batchbench" --tasks "$tasks" --out "$work/ours" --quality 85 \
      --overwrite "${photos[@]}"
  fi
  if [[ -n $also ]]; then
    measure also "$round" "$also" --tasks "$tasks" --out "$work/also" --quality 85 \
      --overwrite "${photos[@]}"
  fi
  if runs serial; then
    measure serial "$round" "$batchbench" --tasks "$tasks" --out "$work/serial" --quality 85 \
      --overwrite --photos 1 "${photos[@]}"
  fi
  # The floor: libjpeg-turbo alone, a half-scale decode and an encode of every photo.
  for name in floor gm vips; do
    if runs $name; then other $name "$round"; fi
  done
done
peak=$(awk '{ printf "%.0f", $1 / 1024 }' <<<"$(median ours 3)")

saved=$(find "$work/ours" -name '*.jpg' | wc -l)
printf '\n%d photos, cores %s of %d, load average %s (the machine is shared: CPU seconds tell\n' \
  "${#photos[@]}" "$cores" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'the work done, wall seconds what each got of the cores); medians of %d rounds\n' "$rounds"
printf '%-34s %9s %13s %9s %13s %16s\n' "" "wall s" "wall range" "CPU s" "CPU range" \
  "instructions"
shown="$only"
[[ -n $also ]] && shown="ours also ${only/ours/}"
for name in $shown; do
  case $name in
    ours) label="Quillomar" ;;
    also) label="Quillomar, other build" ;;
    serial) label="Quillomar, one photo at a time" ;;
    floor) label="libjpeg-turbo floor, $jobs at a time" ;;
    gm) label="GraphicsMagick, $jobs at a time" ;;
    vips) label="libvips, $jobs at a time" ;;
  esac
  counted=$(instructions $name)
  [[ $counted == 0 ]] && counted="-"
  printf '%-34s %9.2f %13s %9.2f %13s %16s\n' "$label" "$(wall $name)" "$(range $name 1)" \
    "$(cpu $name)" "$(range $name 2)" "$counted"
done
runs ours || exit 0
printf 'Quillomar peak memory %s MiB (budget %s MiB), %d photos saved\n' "$peak" "$budget" "$saved"
# ratios NAME FIELD: ours over NAME in each round (the two ran next to each other), as
# "median (least-most)".
ratios() {
  for round in $(seq 1 "$rounds"); do
    paste -d' ' "$work/ours.$round" "$work/$1.$round" |
      awk -v f="$2" '{ printf "%.3f\n", $f / $(f + 4) }'
  done | sort -g | awk '{ v[NR] = $1 } END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.2f (%.2f-%.2f)", m, v[1], v[NR] }'
}
for other in also floor gm vips; do
  [[ $other == also && -n $also ]] || runs $other || continue
  printf 'ours / %-6s wall %s   CPU %s   (round by round)\n' "$other" "$(ratios $other 1)" \
    "$(ratios $other 2)"
done
