#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillomar need, when missing.
# Runs as root or through sudo; does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache mold
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev libgl-dev
  libfreeimage-dev libdevil-dev libexiv2-dev libturbojpeg0-dev libjpeg62-turbo-dev
  libopenjp2-7-dev libtiff-dev libpng-dev libwebp-dev libqpdf-dev libwmf-dev gsfonts
  libsane-dev libsane1 sane-utils libsdl2-dev libxcb1-dev libzstd-dev liblcms2-dev zlib1g-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox fonts-dejavu-core fontconfig
  exiv2 libimage-exiftool-perl file poppler-utils qpdf tzdata imagemagick chromium
  libtiff-tools libopenjp2-tools libjpeg-turbo-progs x11-xserver-utils xdotool graphicsmagick libvips-tools
)
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
