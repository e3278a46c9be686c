#!/usr/bin/env bash
# Runs a slideshow, a greeting and a screensaver package in a minimal Debian 12 root that has
# only the X client, font and sound libraries (no Qt, no SDL), under chroot on a virtual X
# server of the host: each must show its photos and end on its user's gesture and on SIGTERM.
# Prints the package sizes (and what the player alone with the same photos would weigh) and the
# first and second start times. Needs root and the network to Debian's archive; outside CI.
#
#   bench/packages/standalone-root.sh [BUILD_DIR] [ROOT_DIR]
#
# BUILD_DIR (default build-release) is configured and built (packagebench) when it lacks
# packagebench. ROOT_DIR (default /var/tmp/quillomar-minimal-root) is made with debootstrap once
# and reused.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-release}
root=${2:-/var/tmp/quillomar-minimal-root}
display=:77
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  umount "$root/proc" 2>/dev/null || true
  umount "$root/tmp/.X11-unix" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

need=()
for tool in debootstrap xdotool Xvfb import; do command -v "$tool" >/dev/null || need+=("$tool"); done
if ((${#need[@]})); then
  apt-get install -y debootstrap xdotool xvfb imagemagick >/dev/null
fi

if [[ ! -x $build/bin/packagebench ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLOMAR_BENCH=ON >/dev/null
  cmake --build "$build" --target packagebench
fi

if [[ ! -e $root/.complete ]]; then
  # The host's own Debian mirror.
  mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  [[ -n $mirror ]] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list)
  rm -rf "$root"
  debootstrap --variant=minbase \
    --include=libx11-6,libxext6,libxrender1,libxcb1,libfontconfig1,libfreetype6,libasound2 \
    bookworm "$root" "$mirror"
  touch "$root/.complete"
fi
for library in libQt6Core.so.6 libSDL2-2.0.so.0; do
  if chroot "$root" /sbin/ldconfig -p | grep -q "$library"; then
    echo "the minimal root has $library" >&2; exit 1
  fi
done

# Photos: one larger than the screen, one portrait, one small enough for a greeting. Each is
# four coloured quadrants, so a screenshot tells whether it is shown whole.
photo() { # name width height
  convert -size "$(($2 / 2))x$(($3 / 2))" xc:'#dc1e1e' xc:'#1ec828' +append \
    \( -size "$(($2 / 2))x$(($3 / 2))" xc:'#1e28dc' xc:'#e6dc1e' +append \) -append \
    -quality 90 "$work/$1"
}
photo wide.jpg 3840 2160
photo tall.jpg 1200 1800
photo small.jpg 800 600

mkdir -p "$root/home/viewer"
rm -rf "$root/home/viewer"/* "$root/home/viewer/.cache"
chown 1000:1000 "$root/home/viewer"
"$build/bin/packagebench" --kind slideshow --out "$root/home/viewer/Holiday.exe" \
  "$work/wide.jpg" "$work/tall.jpg" "$work/small.jpg"
"$build/bin/packagebench" --kind greeting --out "$root/home/viewer/Hello" "$work/small.jpg"
"$build/bin/packagebench" --kind screensaver --out "$root/home/viewer/Garden.scr" \
  "$work/wide.jpg" "$work/tall.jpg"
chmod 0755 "$root/home/viewer"/*

Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp &
xvfb_pid=$!
sleep 1
mkdir -p "$root/proc" "$root/tmp/.X11-unix"
mount -t proc proc "$root/proc"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
rm -rf "$root/home/viewer/.cache"

export DISPLAY=$display
# Whether the screen shows the four quadrants of a photo centred on it: red top-left, yellow
# bottom-right, sampled just inside the photo's corners, whatever scale it is shown at.
pixel() { # x y
  convert "$work/shot.png" -format \
    "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:
}
near() { # "r g b" r g b
  local r g b
  read -r r g b <<<"$1"
  (( (r - $2) ** 2 < 900 && (g - $3) ** 2 < 900 && (b - $4) ** 2 < 900 ))
}
shows_photo() { # width height as shown
  local w=$1 h=$2 x0 y0
  x0=$(((1600 - w) / 2)); y0=$(((1200 - h) / 2))
  import -window root "$work/shot.png" 2>/dev/null || return 1
  near "$(pixel $((x0 + 8)) $((y0 + 8)))" 220 30 30 &&
    near "$(pixel $((x0 + w - 9)) $((y0 + h - 9)))" 230 220 30
}
run() { # label expected-width expected-height package arguments...
  local label=$1 w=$2 h=$3; shift 3
  local start end
  start=$(date +%s.%N)
  chroot --userspec=1000:1000 "$root" env -i HOME=/home/viewer DISPLAY="$display" "$@" &
  pid=$!
  for _ in $(seq 1 300); do
    shows_photo "$w" "$h" && break
    kill -0 "$pid" 2>/dev/null || { echo "$label ended before showing its photo" >&2; return 1; }
    sleep 0.1
  done
  shows_photo "$w" "$h" || { echo "$label does not show its photo" >&2; return 1; }
  end=$(date +%s.%N)
  printf '%-28s shows its photo after %.2f s\n' "$label" "$(echo "$end - $start" | bc)"
}
ends() { # label how
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "$1 did not end on $2" >&2; kill -9 "$pid"; return 1; fi
  wait "$pid" || true
  echo "$1 ended on $2"
}
# There is no window manager: keys go to the window under the pointer.
press() { xdotool mousemove 800 600 key "$1"; }

# The slideshow shows the large photo whole (1600 x 900), ends on a double-click and on SIGTERM.
run "slideshow, first start" 1600 900 /home/viewer/Holiday.exe
xdotool mousemove 800 600 click --repeat 2 --delay 80 1
ends slideshow "a double-click"
run "slideshow, second start" 1600 900 /home/viewer/Holiday.exe
kill -TERM "$pid"
ends slideshow SIGTERM

# The greeting shows its photo at its size and ends on a key and on SIGTERM.
run "greeting, first start" 800 600 /home/viewer/Hello
press space
ends greeting "a key"
run "greeting, second start" 800 600 /home/viewer/Hello
kill -TERM "$pid"
ends greeting SIGTERM

# The screensaver (/S) fades its large photo in whole and ends on a key and on SIGTERM.
run "screensaver, first start" 1600 900 /home/viewer/Garden.scr /S
press space
ends screensaver "a key"
run "screensaver, second start" 1600 900 /home/viewer/Garden.scr /S
kill -TERM "$pid"
ends screensaver SIGTERM

# The launcher's own share: a screensaver started with a switch it does not know ends at once.
rm -rf "$root/home/viewer/.cache"
for start in first second; do
  begin=$(date +%s.%N)
  chroot --userspec=1000:1000 "$root" env -i HOME=/home/viewer DISPLAY="$display" \
    /home/viewer/Garden.scr /x
  printf 'start and quiet end, %-6s %.2f s\n' "$start:" "$(echo "$(date +%s.%N) - $begin" | bc)"
done

echo
echo "package sizes (bytes), and the player alone with the same photos:"
for package in Holiday.exe:SlideShow.template Hello:Fireworks.greeting Garden.scr:Fireworks.lqplugin; do
  file=$root/home/viewer/${package%%:*}
  player=$build/bin/${package#*:}
  # The bundle header follows the launcher; its second member ends the template.
  launcher_and_bundle=$(python3 - "$file" "$(stat -c %s "$build/bin/quillomar-launcher")" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
start = int(sys.argv[2])
assert data[start:start + 8] == b'QLBUNDL1'
offset, size = struct.unpack_from('<QQ', data, start + 16 + 48)
print(start + offset + size)
PY
)
  photos=$(( $(stat -c %s "$file") - launcher_and_bundle ))
  printf '%-12s %10d   player alone %10d\n' "${package%%:*}" "$(stat -c %s "$file")" \
    "$(( $(stat -c %s "$player") + photos ))"
done
du -sh "$root/home/viewer/.cache/quillomar-packages" | sed 's/^/unpacked cache: /'
