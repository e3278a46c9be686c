#include "PcxEncoder.h"

#include <array>

namespace pcxencoder {

namespace {

using Kind = colorreduction::ReducedImage::Kind;

void put16(QByteArray& out, int at, int value) {
    out[at] = char(value & 0xFF);
    out[at + 1] = char((value >> 8) & 0xFF);
}

// Runs of up to 63 equal bytes; a single byte of 0xC0 or more needs a run of one.
void appendRunLength(QByteArray& out, const std::uint8_t* data, int size) {
    int i = 0;
    while (i < size) {
        const std::uint8_t value = data[i];
        int run = 1;
        while (i + run < size && run < 63 && data[i + run] == value)
            ++run;
        if (run > 1 || value >= 0xC0)
            out.append(char(0xC0 | run));
        out.append(char(value));
        i += run;
    }
}

QRgb paletteColor(const colorreduction::ReducedImage& image, int index) {
    if (image.kind == Kind::Gray8)
        return qRgb(index, index, index);
    return index < image.palette.size() ? image.palette[index] : qRgb(0, 0, 0);
}

} // namespace

QByteArray encode(const colorreduction::ReducedImage& image) {
    int bitsPerPlane = 8;
    int planes = 1;
    switch (image.kind) {
    case Kind::Rgb24:
    case Kind::Rgba32:
        planes = 3;
        break;
    case Kind::Gray8:
        break;
    case Kind::Palette:
        if (image.bits == 4) {
            bitsPerPlane = 1;
            planes = 4;
        } else if (image.bits == 1) {
            bitsPerPlane = 1;
        }
        break;
    }
    int bytesPerLine = (image.width * bitsPerPlane + 7) / 8;
    bytesPerLine += bytesPerLine % 2; // each plane's line has an even length

    QByteArray out(128, '\0');
    out[0] = char(10); // manufacturer
    out[1] = char(5);  // version 3.0 with palette
    out[2] = char(1);  // run-length encoding
    out[3] = char(bitsPerPlane);
    put16(out, 4, 0);
    put16(out, 6, 0);
    put16(out, 8, image.width - 1);
    put16(out, 10, image.height - 1);
    put16(out, 12, 96);
    put16(out, 14, 96);
    if (bitsPerPlane == 1) {
        for (int i = 0; i < 16; ++i) {
            const QRgb c = paletteColor(image, i);
            out[16 + 3 * i] = char(qRed(c));
            out[17 + 3 * i] = char(qGreen(c));
            out[18 + 3 * i] = char(qBlue(c));
        }
    }
    out[65] = char(planes);
    put16(out, 66, bytesPerLine);
    put16(out, 68, image.kind == Kind::Gray8 ? 2 : 1);

    std::vector<std::uint8_t> line(std::size_t(bytesPerLine) * planes);
    for (int y = 0; y < image.height; ++y) {
        std::fill(line.begin(), line.end(), 0);
        const std::uint8_t* src = image.row(y);
        if (planes == 3) {
            const int channels = image.kind == Kind::Rgba32 ? 4 : 3;
            for (int x = 0; x < image.width; ++x)
                for (int c = 0; c < 3; ++c)
                    line[std::size_t(c) * bytesPerLine + x] = src[channels * x + c];
        } else if (planes == 4) {
            for (int x = 0; x < image.width; ++x) {
                const int index = image.indexAt(src, x);
                for (int p = 0; p < 4; ++p)
                    if (index & (1 << p))
                        line[std::size_t(p) * bytesPerLine + x / 8] |=
                            std::uint8_t(0x80 >> (x % 8));
            }
        } else {
            std::copy(src, src + image.stride, line.begin());
        }
        appendRunLength(out, line.data(), int(line.size()));
    }
    if (bitsPerPlane == 8 && planes == 1) {
        out.append(char(12));
        for (int i = 0; i < 256; ++i) {
            const QRgb c = paletteColor(image, i);
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
    }
    return out;
}

} // namespace pcxencoder
