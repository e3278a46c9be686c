#!/usr/bin/env bash
# The batch on one big picture in a format other than JPEG (decode, save JPEG at quality 85) beside
# ImageMagick (convert) and libvips (vips) doing the same, on the same cores (taskset), the tools
# taking turns, three rounds (--rounds); prints each tool's median wall seconds and peak memory,
# and ours against each of the others (--peers: those run; a peer left out shows as not run).
#   bench/batch/formats.sh [--cores LIST] [--big] [--rounds N] [--peers "convert vips"] [PICTURE...]
# Without pictures it makes a 10000 x 5000 PNG (a gradient), the same as an uncompressed TIFF, as
# an LZW TIFF, as a BMP and as a lossy WebP, and a photo-like 10000 x 5000 PNG and LZW TIFF;
# --big adds a 20000 x 20000 black PNG. --cores takes taskset's list (default 0-5).
# Our peak memory is that of the program and its decoder helper together (proportional set size,
# so the memory they share counts once), sampled every 20 ms in a run of its own after the timed
# rounds: reading a process's memory map while it faults its pages in slows it down, and the
# others' peak comes from the kernel's own count without any such cost.
# Needs gm, convert, vips and /usr/bin/time. Builds batchbench without sanitizers in build-rel
# (QUILLOMAR_BENCH_BUILD overrides) first. Keeps the outputs with --keep DIR, to compare them.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUILLOMAR_BENCH_BUILD:-$root/build-rel}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for tool in gm convert vips bc /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

cores=0-5
big=0
keep=""
rounds=3
peers="convert vips"
while [[ $# -gt 0 ]]; do
  case $1 in
    --cores) cores="$2"; shift 2 ;;
    --big) big=1; shift ;;
    --keep) keep="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --peers) peers="$2"; shift 2 ;;
    *) break ;;
  esac
done

pictures=("$@")
if [[ ${#pictures[@]} -eq 0 ]]; then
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

# run TOOL PICTURE OUT: one run; appends "wall kib" to $work/TOOL.PICTURE.
run() {
  local tool="$1" picture="$2" out="$3" name
  name="$tool.$(basename "$picture")"
  case $tool in
    ours)
      /usr/bin/time -f '%e' -o "$work/time" taskset -c "$cores" "$batchbench" --out "$out" \
        --quality 85 --overwrite "$picture" >"$work/ours.log" 2>&1 || { cat "$work/ours.log" >&2; exit 1; }
      echo "$(cat "$work/time") 0" >>"$work/$name"
      ;;
    ours-memory)
      local peak=0 pss
      taskset -c "$cores" "$batchbench" --out "$out" --quality 85 --overwrite "$picture" \
        >"$work/ours.log" 2>&1 &
      local pid=$!
      while kill -0 "$pid" 2>/dev/null; do
        pss=$(tree_pss "$pid")
        [[ $pss -gt $peak ]] && peak=$pss
        sleep 0.02
      done
      wait "$pid" || { cat "$work/ours.log" >&2; exit 1; }
      echo "0 $peak" >>"$work/ours-memory.$(basename "$picture")"
      ;;
    convert)
      /usr/bin/time -f '%e %M' -o "$work/time" taskset -c "$cores" \
        convert "$picture" -quality 85 "$out/$(basename "${picture%.*}").jpg" 2>>"$work/peers.log" \
        && cat "$work/time" >>"$work/$name" || echo "failed failed" >>"$work/$name"
      ;;
    vips)
      /usr/bin/time -f '%e %M' -o "$work/time" taskset -c "$cores" \
        vips copy "$picture" "$out/$(basename "${picture%.*}").jpg[Q=85]" 2>>"$work/peers.log" \
        && cat "$work/time" >>"$work/$name" || echo "failed failed" >>"$work/$name"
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
wall() { cut -d' ' -f1 "$work/$1.$(basename "$2")" 2>/dev/null | median; }
peak() {
  local values
  values=$(cut -d' ' -f2 "$work/$1.$(basename "$2")" 2>/dev/null | sort -n | tail -1)
  echo "${values:-none}"
}

cat "${pictures[@]}" >/dev/null # the same warm file cache for every tool
for round in $(seq 1 "$rounds"); do
  for picture in "${pictures[@]}"; do
    for tool in ours $peers; do
      mkdir -p "$work/out-$tool/$(basename "$picture")"
      run "$tool" "$picture" "$work/out-$tool/$(basename "$picture")"
    done
  done
done
for picture in "${pictures[@]}"; do
  run ours-memory "$picture" "$work/out-ours/$(basename "$picture")"
done

printf '\ncores %s of %d, load average %s (a shared machine: the load says how quiet it was)\n' \
  "$cores" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-16s %10s %10s %10s   %11s %11s %11s   %8s %8s\n' picture "ours s" "convert s" \
  "vips s" "ours MiB" "convert MiB" "vips MiB" "/convert" "/vips"
for picture in "${pictures[@]}"; do
  echo "$(basename "$picture") $(wall ours "$picture") $(wall convert "$picture")" \
    "$(wall vips "$picture") $(peak ours-memory "$picture") $(peak convert "$picture")" \
    "$(peak vips "$picture")" |
    awk '
      function seconds(v) {
        return v == "failed" ? sprintf("%10s", "fails") : v == "none" ? sprintf("%10s", "not run") \
          : sprintf("%10.2f", v)
      }
      function mib(v) { return v ~ /failed|none/ ? sprintf("%11s", "-") : sprintf("%11.0f", v / 1024) }
      function ratio(a, b) { return b ~ /failed|none/ ? sprintf("%8s", "-") : sprintf("%8.2f", a / b) }
      { printf "%-16s %s %s %s   %s %s %s   %s %s\n", $1, seconds($2), seconds($3), seconds($4),
          mib($5), mib($6), mib($7), ratio($2, $3), ratio($2, $4) }'
done
# Round by round (the tools ran next to each other): ours over each peer, median and range.
for picture in "${pictures[@]}"; do
  for peer in $peers; do
    name="$(basename "$picture")"
    [[ -f $work/$peer.$name ]] && ! grep -q failed "$work/$peer.$name" || continue
    paste -d' ' "$work/ours.$name" "$work/$peer.$name" | awk '{ printf "%.3f\n", $1 / $3 }' |
      sort -g | awk -v p="$name" -v peer="$peer" '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%-16s ours / %-7s %.2f (%.2f-%.2f) over %d rounds\n", p, peer, m, v[1], v[NR], NR }'
  done
done
if [[ -s $work/peers.log ]]; then
  echo "what the peers said:"
  sort -u "$work/peers.log" | head -5
fi
if [[ -n $keep ]]; then
  mkdir -p "$keep"
  cp -r "$work"/out-ours/. "$keep"/
fi
