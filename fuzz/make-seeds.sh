#!/usr/bin/env bash
# Makes the seed corpora of the harnesses under OUT (default fuzz-corpus/), one folder each, from
# small files drawn here with GraphicsMagick, cjpeg and exiftool.
set -euo pipefail
out=${1:-fuzz-corpus}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"/{imageheader,jpeg,photo,exiftemplate,iptctemplate,listfile,setup,package,wmf,jpeg2000}

# Small pictures in every format the header readers know.
gm convert -size 24x16 gradient:red-blue "$work/base.ppm"
gm convert "$work/base.ppm" -colors 16 "$work/pal.ppm"
for f in gif png bmp tif jpg psd pcx; do gm convert "$work/base.ppm" "$out/imageheader/seed.$f"; done
gm convert "$work/base.ppm" -define bmp:format=bmp3 "$out/imageheader/seed3.bmp"
gm convert "$work/pal.ppm" "$out/imageheader/pal.bmp"
gm convert "$work/base.ppm" -units PixelsPerInch -density 300 "$out/imageheader/dpi.png"
gm convert "$work/base.ppm" -define tiff:endian=msb "$out/imageheader/msb.tif"
gm convert "$work/base.ppm" -colorspace gray "$out/imageheader/gray.jpg"

# JPEGs: sequential, progressive, grey, with a comment, restart markers and odd sampling.
cjpeg -quality 80 "$work/base.ppm" > "$out/jpeg/plain.jpg"
cjpeg -progressive "$work/base.ppm" > "$out/jpeg/progressive.jpg"
cjpeg -grayscale -restart 1 "$work/base.ppm" > "$out/jpeg/gray-restart.jpg"
cjpeg -sample 1x1 "$work/base.ppm" > "$out/jpeg/444.jpg"
gm convert "$work/base.ppm" -comment "a comment" "$out/jpeg/comment.jpg"

# Photos with EXIF, IPTC and XMP, as cameras and other programs leave them.
cp "$out/jpeg/plain.jpg" "$work/photo.jpg"
exiftool -q -overwrite_original -Orientation=6 -n -Make=Maker -Model=Camera \
  -ExposureTime=0.008 -FNumber=2.8 -DateTimeOriginal='2020:01:02 03:04:05' \
  -Keywords=one -Keywords=two -By-line=Someone -XMP:Title=Title -ThumbnailImage'<='"$out/jpeg/plain.jpg" \
  "$work/photo.jpg"
cp "$work/photo.jpg" "$out/photo/exif.jpg"
gm convert "$work/base.ppm" -compress LZW "$work/photo.tif"
exiftool -q -overwrite_original -Artist=Someone -Orientation=3 -n "$work/photo.tif"
cp "$work/photo.tif" "$out/photo/exif.tif"
gm convert "$work/base.ppm" "$work/photo.png"
exiftool -q -overwrite_original -Artist=Someone -XMP:Title=Title "$work/photo.png"
cp "$work/photo.png" "$out/photo/exif.png"
cp "$out/imageheader/seed.psd" "$out/photo/plain.psd"

# JPEG 2000 (opj_compress, of libopenjp2-tools): a file and bare codestreams.
if command -v opj_compress >/dev/null; then
  gm convert "$work/base.ppm" -depth 8 "$work/j2k.ppm"
  gm convert "$work/j2k.ppm" -colorspace gray -depth 8 "$work/base.pgm"
  opj_compress -i "$work/j2k.ppm" -o "$out/jpeg2000/colour.jp2" -n 3 >/dev/null
  opj_compress -i "$work/base.pgm" -o "$out/jpeg2000/grey.j2k" -n 3 >/dev/null
  opj_compress -i "$work/j2k.ppm" -o "$out/jpeg2000/lossy.j2k" -r 20 -n 2 >/dev/null
fi

# An EXIF template.
printf '"Artist","Someone"\r\n"Copyright","(c) 2020"\r\n"DateTimeOriginal","1/2/2020 3:04:05 AM"\r\n"ImageDescription","A, quoted"\r\n' \
  > "$out/exiftemplate/plain.xiff"

# List files: the first byte picks the kind (0 task list, 1 .ibf, 2 .ibd, 3 .mbf).
printf '\x00"1","flip","True","","","","","","","","","","","","","","","",""\r\n"3","resize","640","480","True","","","","","","","","","","","","","",""\r\n' \
  > "$out/listfile/tasks"
printf '\x00"10","text","a ""quoted""\r\nline","","","","","","","","","","","","","","","",""\r\n' \
  > "$out/listfile/escaped"
printf '\x01"/pictures/a.jpg"\r\n"/pictures/b.jpg"\r\n' > "$out/listfile/basket"
printf '\x02"/pictures/a.jpg","first, with ""quote"""\r\n"/pictures/b.jpg"\r\n' > "$out/listfile/described"
printf '\x03"Artist"\r\n"Copyright"\r\n' > "$out/listfile/entries"

# A Windows metafile: placeable header, a window and a rectangle.
python3 - "$out/wmf/rectangle.wmf" <<'PY'
import struct, sys
words = lambda *w: struct.pack('<%dH' % len(w), *w)
records = [words(5, 0, 0x020C, 100, 100), words(7, 0, 0x041B, 80, 80, 10, 10), words(3, 0, 0)]
body = b''.join(records)
size = (18 + len(body)) // 2
header = words(1, 9, 0x0300) + struct.pack('<I', size) + words(0) + struct.pack('<I', 7) + words(0)
placeable = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 100, 100, 1440, 0)
checksum = 0
for (w,) in struct.iter_unpack('<H', placeable[:20]):
    checksum ^= w
open(sys.argv[1], 'wb').write(placeable + words(checksum) + header + body)
PY

# The settings record, a package and an IPTC record are written by the harnesses themselves.
bin=${BIN:-build-fuzz/bin}
if [ -x "$bin/fuzz_setup" ]; then
  FUZZ_SEED_OUT="$out/setup/defaults" "$bin/fuzz_setup" >/dev/null 2>&1 || true
  FUZZ_SEED_OUT="$out/package/slideshow" "$bin/fuzz_package" >/dev/null 2>&1 || true
  FUZZ_SEED_OUT="$out/iptctemplate/record.iptc" "$bin/fuzz_iptctemplate" >/dev/null 2>&1 || true
fi

echo "seeds in $out"
