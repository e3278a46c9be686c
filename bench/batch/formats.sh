#!/usr/bin/env bash
# The batch on one big picture in a format other than JPEG (decode, save JPEG at quality 85, with no
# task list or with a 50 % resize) beside libvips (vips copy / vips resize) and, when asked,
# ImageMagick (convert) doing the same, on the same cores (taskset), the tools taking turns, three
# rounds (--rounds); prints each tool's median wall seconds and peak memory, and ours against each
# of the others (--peers: those run; a peer left out shows as not run).
#   bench/batch/formats.sh [--cores LIST] [--big] [--generated] [--rounds N] [--peers "vips"]
#                          [--lists "none half"] [PICTURE...]
# Without pictures it makes big pictures as cameras and editors write them, from a camera photo of
# ../shared/corpus/camera-photos/ (QUILLOMAR_CAMERA_PHOTO overrides) upscaled to about 50 MP: a PNG
# carrying the photo's EXIF and its thumbnail (copied over by exiftool), a deflate TIFF in strips,
# a tiled deflate TIFF, a 16-bit PNG and a grey PNG. --generated makes instead a 10000 x 5000 PNG
# (a gradient), the same as an uncompressed TIFF, as an LZW TIFF, as a BMP and as a lossy WebP,
# and a photo-like 10000 x 5000 PNG and LZW TIFF; --big adds a 20000 x 20000 black PNG. --cores
# takes taskset's list (default 0-5).
# Our peak memory is that of the program and its decoder helper together (proportional set size,
# so the memory they share counts once), sampled every 20 ms in a run of its own after the timed
# rounds: reading a process's memory map while it faults its pages in slows it down, and the
# others' peak comes from the kernel's own count without any such cost.
# Needs vips (Debian: libvips-tools), exiftool, /usr/bin/time, and gm and convert for the
# generated set. Builds batchbench without sanitizers in build-rel
# (QUILLOMAR_BENCH_BUILD overrides) first. Keeps the outputs with --keep DIR, to compare them.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUILLOMAR_BENCH_BUILD:-$root/build-rel}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cores=0-5
big=0
generated=0
keep=""
rounds=3
peers="vips"
lists="none half"
while [[ $# -gt 0 ]]; do
  case $1 in
    --cores) cores="$2"; shift 2 ;;
    --big) big=1; shift ;;
    --generated) generated=1; shift ;;
    --keep) keep="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --peers) peers="$2"; shift 2 ;;
    --lists) lists="$2"; shift 2 ;;
    *) break ;;
  esac
done

needed="vips bc /usr/bin/time"
[[ $# -eq 0 && $generated -eq 0 ]] && needed+=" exiftool"
[[ $generated -eq 1 || $big -eq 1 || $peers == *convert* ]] && needed+=" gm convert"
for tool in $needed; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

pictures=("$@")
if [[ ${#pictures[@]} -eq 0 && $generated -eq 0 ]]; then
  camera="${QUILLOMAR_CAMERA_PHOTO:-$root/../shared/corpus/camera-photos/Canon EOS 5D.jpg}"
  [[ -f $camera ]] || { echo "missing camera photo: $camera" >&2; exit 2; }
  # About 50 MP, the photo's pixels as stored (its orientation set upright below).
  width=$(vipsheader -f width "$camera")
  height=$(vipsheader -f height "$camera")
  scale=$(echo "sqrt(50000000 / ($width * $height))" | bc -l)
  vips resize "$camera" "$work/big.v" "$scale"
  vips pngsave "$work/big.v" "$work/camera.png"
  # -m: a camera's EXIF often has a directory chain that leads back to itself, a minor error.
  exiftool -q -q -m -overwrite_original -TagsFromFile "$camera" -all:all -Orientation=1 -n \
    "$work/camera.png"
  [[ $(exiftool -q -q -b -ThumbnailImage "$work/camera.png" | wc -c) -gt 0 ]] ||
    echo "note: the camera PNG carries no EXIF thumbnail" >&2
  vips tiffsave "$work/big.v" "$work/strips.tif" --compression deflate
  vips tiffsave "$work/big.v" "$work/tiled.tif" --compression deflate --tile \
    --tile-width 256 --tile-height 256
  vips colourspace "$work/big.v" "$work/rgb16.png" rgb16
  vips colourspace "$work/big.v" "$work/grey.png" b-w
  rm -f "$work/big.v"
  pictures=("$work/camera.png" "$work/strips.tif" "$work/tiled.tif" "$work/rgb16.png"
    "$work/grey.png")
elif [[ ${#pictures[@]} -eq 0 ]]; then
  gm convert -size 10000x5000 gradient:red-blue -depth 8 "$work/gradient.png"
  gm convert "$work/gradient.png" -compress none "$work/gradient.tif"
  gm convert "$work/gradient.png" "BMP3:$work/gradient.bmp"
  gm convert "$work/gradient.png" -compress LZW "$work/gradient-lzw.tif"
  convert "$work/gradient.png" -quality 90 "$work/gradient.webp"
  gm convert -size 10000x5000 plasma:fractal -blur 0x1.2 -depth 8 "$work/photo.png"
  gm convert "$work/photo.png" -compress LZW "$work/photo-lzw.tif"
  pictures=("$work/gradient.png" "$work/gradient.tif" "$work/gradient-lzw.tif"
    "$work/gradient.bmp" "$work/gradient.webp" "$work/photo.png" "$work/photo-lzw.tif")
fi
if [[ $big -eq 1 ]]; then
  vips black "$work/black.png" 20000 20000 --bands 3
  pictures+=("$work/black.png")
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLOMAR_SANITIZE=OFF -DQUILLOMAR_TESTS=OFF -DQUILLOMAR_BENCH=ON >/dev/null
cmake --build "$build" --target batchbench -j3 >/dev/null
batchbench="$build/bin/batchbench"

# The proportional set size of a process and its children, in KiB.
tree_pss() {
  local total=0 pid
  for pid in "$1" $(pgrep -P "$1" || true); do
    total=$((total + $(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

# The task list of each list: none, or a 50 % resize.
row() {
  local line="" n=0
  for f in "$@"; do line+="\"$f\","; n=$((n + 1)); done
  while [[ $n -lt 19 ]]; do line+="\"\","; n=$((n + 1)); done
  printf '%s\r\n' "${line%,}"
}
row 3 resize False 50 >"$work/half.tbf"
ours_list() { [[ $1 == half ]] && echo "--tasks $work/half.tbf"; true; }

# run TOOL LIST PICTURE OUT: one run; appends "wall kib" to $work/TOOL.LIST.PICTURE.
run() {
  local tool="$1" list="$2" picture="$3" out="$4" name jpg
  name="$tool.$list.$(basename "$picture")"
  jpg="$out/$(basename "${picture%.*}").jpg"
  case $tool in
    ours)
      # shellcheck disable=SC2046
      /usr/bin/time -f '%e' -o "$work/time" taskset -c "$cores" "$batchbench" $(ours_list "$list") \
        --out "$out" --quality 85 --overwrite "$picture" >"$work/ours.log" 2>&1 ||
        { cat "$work/ours.log" >&2; exit 1; }
      echo "$(cat "$work/time") 0" >>"$work/$name"
      ;;
    ours-memory)
      local peak=0 pss
      # shellcheck disable=SC2046
      taskset -c "$cores" "$batchbench" $(ours_list "$list") --out "$out" --quality 85 \
        --overwrite "$picture" >"$work/ours.log" 2>&1 &
      local pid=$!
      while kill -0 "$pid" 2>/dev/null; do
        pss=$(tree_pss "$pid")
        [[ $pss -gt $peak ]] && peak=$pss
        sleep 0.02
      done
      wait "$pid" || { cat "$work/ours.log" >&2; exit 1; }
      echo "0 $peak" >>"$work/$name"
      ;;
    convert)
      local resize=()
      [[ $list == half ]] && resize=(-resize 50%)
      /usr/bin/time -f '%e %M' -o "$work/time" taskset -c "$cores" \
        convert "$picture" "${resize[@]}" -quality 85 "$jpg" 2>>"$work/peers.log" \
        && cat "$work/time" >>"$work/$name" || echo "failed failed" >>"$work/$name"
      ;;
    vips)
      if [[ $list == half ]]; then
        /usr/bin/time -f '%e %M' -o "$work/time" taskset -c "$cores" \
          vips resize "$picture" "$jpg[Q=85]" 0.5 2>>"$work/peers.log"
      else
        /usr/bin/time -f '%e %M' -o "$work/time" taskset -c "$cores" \
          vips copy "$picture" "$jpg[Q=85]" 2>>"$work/peers.log"
      fi && cat "$work/time" >>"$work/$name" || echo "failed failed" >>"$work/$name"
      ;;
  esac
}

# A peer that failed on a picture (its own limits) is shown as failing, not as a time; a peer not
# run, as not run.
median() {
  local values
  values=$(cat)
  if [[ -z $values ]]; then
    echo none
  elif grep -q failed <<<"$values"; then
    echo failed
  else
    sort -n <<<"$values" | awk '{ v[NR] = $1 } END {
      print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
  fi
}
wall() { cut -d' ' -f1 "$work/$1.$2.$(basename "$3")" 2>/dev/null | median; }
peak() {
  local values
  values=$(cut -d' ' -f2 "$work/$1.$2.$(basename "$3")" 2>/dev/null | sort -n | tail -1)
  echo "${values:-none}"
}

cat "${pictures[@]}" >/dev/null # the same warm file cache for every tool
for round in $(seq 1 "$rounds"); do
  for list in $lists; do
    for picture in "${pictures[@]}"; do
      for tool in ours $peers; do
        mkdir -p "$work/out-$tool-$list/$(basename "$picture")"
        run "$tool" "$list" "$picture" "$work/out-$tool-$list/$(basename "$picture")"
      done
    done
  done
done
for list in $lists; do
  for picture in "${pictures[@]}"; do
    run ours-memory "$list" "$picture" "$work/out-ours-$list/$(basename "$picture")"
  done
done

printf '\ncores %s of %d, load average %s (a shared machine: the load says how quiet it was)\n' \
  "$cores" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-22s %8s %10s %10s   %9s %11s %9s   %8s %8s %8s\n' "picture, list" "ours s" \
  "convert s" "vips s" "ours MiB" "convert MiB" "vips MiB" "/convert" "/vips" "MiB/vips"
for list in $lists; do
  for picture in "${pictures[@]}"; do
    echo "$(basename "$picture"),$list $(wall ours "$list" "$picture")" \
      "$(wall convert "$list" "$picture") $(wall vips "$list" "$picture")" \
      "$(peak ours-memory "$list" "$picture") $(peak convert "$list" "$picture")" \
      "$(peak vips "$list" "$picture")" |
      awk '
        function seconds(v) {
          return v == "failed" ? sprintf("%10s", "fails") : v == "none" ? sprintf("%10s", "not run") \
            : sprintf("%10.2f", v)
        }
        function mib(v) { return v ~ /failed|none/ ? sprintf("%11s", "-") : sprintf("%11.0f", v / 1024) }
        function ratio(a, b) { return b ~ /failed|none/ ? sprintf("%8s", "-") : sprintf("%8.2f", a / b) }
        { printf "%-22s %s %s %s   %s %s %s   %s %s %s\n", $1, seconds($2), seconds($3), seconds($4),
            mib($5), mib($6), mib($7), ratio($2, $3), ratio($2, $4), ratio($5, $7) }'
  done
done
# Round by round (the tools ran next to each other): ours over each peer, median and range.
for list in $lists; do
  for picture in "${pictures[@]}"; do
    for peer in $peers; do
      name="$list.$(basename "$picture")"
      [[ -f $work/$peer.$name ]] && ! grep -q failed "$work/$peer.$name" || continue
      paste -d' ' "$work/ours.$name" "$work/$peer.$name" | awk '{ printf "%.3f\n", $1 / $3 }' |
        sort -g | awk -v p="$(basename "$picture"),$list" -v peer="$peer" '{ v[NR] = $1 } END {
          m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%-22s ours / %-7s %.2f (%.2f-%.2f) over %d rounds\n", p, peer, m, v[1], v[NR], NR }'
    done
  done
done
if [[ -s $work/peers.log ]]; then
  echo "what the peers said:"
  sort -u "$work/peers.log" | head -5
fi
if [[ -n $keep ]]; then
  mkdir -p "$keep"
  for list in $lists; do mkdir -p "$keep/$list" && cp -r "$work/out-ours-$list"/. "$keep/$list"/; done
fi
