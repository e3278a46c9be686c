#!/usr/bin/env bash
# Packs the shared libraries that the given programs and Qt plugins need, and the plugins
# themselves, into one bundle member:
#   collect-libraries.sh BUNDLEPACK OUTPUT LEVEL PROGRAM... -- NAME=PLUGIN...
# Left out are the libraries every desktop that runs X programs has: the C library itself, the
# C++ runtime and the X client, font and sound libraries with what they pull in.
set -euo pipefail
bundlepack=$1 output=$2 level=$3
shift 3
programs=()
while [[ $# -gt 0 && $1 != -- ]]; do programs+=("$1"); shift; done
[[ ${1-} == -- ]] && shift
plugins=("$@")

present='^(ld-linux.*|libc|libm|libdl|libpthread|librt|libresolv|libutil|libstdc\+\+|libgcc_s'
present+='|libX11|libXext|libXrender|libxcb|libXau|libXdmcp|libbsd|libmd|libfontconfig'
present+='|libfreetype|libexpat|libpng16|libz|libbrotlicommon|libbrotlidec|libasound)\.so'

targets=("${programs[@]}")
for plugin in "${plugins[@]}"; do targets+=("${plugin#*=}"); done
mapfile -t libraries < <(
  for target in "${targets[@]}"; do
    LD_LIBRARY_PATH='' ldd "$target" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }'
  done | sort -u | while read -r soname path; do
    [[ $soname =~ $present ]] && continue
    echo "lib/$soname=$(readlink -f "$path")"
  done | sort -u -t= -k1,1)
exec "$bundlepack" "$output" "$level" "${plugins[@]/#/plugins/}" "${libraries[@]}"
