/*
 * Converts a QImage into a ReducedImage at a chosen target: 24- or 32-bit true colour, an 8- or
 * 4-bit palette (exact or quantised), 8- or 4-bit grey, or 1-bit black and white, thresholded or
 * dithered. reduce rejects a null image, reducePixels picks the converter for the target, and the
 * resolution is then carried over in dots per inch. Non-true-colour converters first lay alpha
 * over white. blank allocates zeroed rows that putIndex ORs packed indices into, and indexAt reads
 * them back. A transparent colour either clears alpha in 32-bit output or is mapped to the palette
 * entry its pixels landed in.
 */
#include "ColorReduction.h"

#include <FreeImage.h>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

namespace colorreduction {

namespace {

// Stride rounds each row up to whole bytes: width 5 at 4 bits gives (20+7)/8 = 3 bytes, and width
// 10 at 1 bit gives 2. The zero fill matters because putIndex only ORs bits in.
ReducedImage blank(int width, int height, ReducedImage::Kind kind, int bits) {
    ReducedImage out;
    out.kind = kind;
    out.width = width;
    out.height = height;
    out.bits = bits;
    out.stride = (width * bits + 7) / 8;
    out.pixels.assign(std::size_t(out.stride) * height, 0);
    return out;
}

// Packs most significant first: at 4 bits an even x takes the high nibble, and at 1 bit x = 0 is
// bit 0x80. Index 0 at 1 bit needs no write since the row starts zeroed. Other depths write
// nothing.
void putIndex(ReducedImage& out, std::uint8_t* rowBits, int x, int index) {
    switch (out.bits) {
    case 8:
        rowBits[x] = std::uint8_t(index);
        break;
    case 4:
        rowBits[x / 2] |= std::uint8_t((index & 0x0F) << (x % 2 == 0 ? 4 : 0));
        break;
    case 1:
        if (index != 0)
            rowBits[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        break;
    default:
        break;
    }
}

// Opaque RGB32 copy: alpha laid over white.
QImage flattened(const QImage& image) {
    // Translucent pixels are blended towards white by painting onto a white fill.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

// One byte per pixel, row-major, using Qt's weighted qGray luminance.
std::vector<std::uint8_t> greyLevels(const QImage& rgb) {
    std::vector<std::uint8_t> grey(std::size_t(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            grey[std::size_t(y) * rgb.width() + x] = std::uint8_t(qGray(line[x]));
    }
    return grey;
}

ReducedImage greys(const QImage& rgb, int bits) {
    ReducedImage out =
        blank(rgb.width(), rgb.height(),
              bits == 8 ? ReducedImage::Kind::Gray8 : ReducedImage::Kind::Palette, bits);
    const int levels = 1 << bits;
    if (bits != 8) {
        for (int i = 0; i < levels; ++i) {
            // Evenly spaced greys: at 4 bits there are 16 entries, i*255/15, giving 0, 17, …, 255.
            const int v = i * 255 / (levels - 1);
            out.palette.append(qRgb(v, v, v));
        }
    }
    const auto grey = greyLevels(rgb);
    for (int y = 0; y < out.height; ++y) {
        auto* rowBits = out.row(y);
        for (int x = 0; x < out.width; ++x) {
            const int g = grey[std::size_t(y) * out.width + x];
            // Rounds to the nearest level: grey 200 at 4 bits gives (3000+127)/255 = 12, which is
            // palette grey 204. At 8 bits the grey value is written directly and no palette is
            // built.
            putIndex(out, rowBits, x, bits == 8 ? g : (g * (levels - 1) + 127) / 255);
        }
    }
    return out;
}

ReducedImage monochrome(const QImage& rgb, bool dither) {
    ReducedImage out = blank(rgb.width(), rgb.height(), ReducedImage::Kind::Palette, 1);
    out.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    const auto grey = greyLevels(rgb);
    // Floyd-Steinberg error diffusion over two rows of errors.
    std::vector<int> current(std::size_t(out.width) + 2, 0), next(std::size_t(out.width) + 2, 0);
    for (int y = 0; y < out.height; ++y) {
        auto* rowBits = out.row(y);
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < out.width; ++x) {
            const int wanted =
                grey[std::size_t(y) * out.width + x] + (dither ? current[x + 1] / 16 : 0);
            // With no carried error, grey 100 becomes black with error 100. The right neighbour
            // then gets 700, which is 43 after the division by 16.
            const int shown = wanted >= 128 ? 255 : 0;
            putIndex(out, rowBits, x, shown ? 1 : 0);
            if (dither) {
                const int error = wanted - shown;
                current[x + 2] += error * 7;
                next[x] += error * 3;
                next[x + 1] += error * 5;
                next[x + 2] += error;
            }
        }
        // The row just filled becomes the current one; next is cleared at the top of the loop.
        std::swap(current, next);
    }
    return out;
}

// Exact palette when the image has few enough colours, else FreeImage's Wu quantiser.
ReducedImage colors(const QImage& rgb, int bits) {
    const int maxColors = 1 << bits;
    ReducedImage out = blank(rgb.width(), rgb.height(), ReducedImage::Kind::Palette, bits);

    // Maps each opaque colour to its index in order of first appearance.
    QHash<QRgb, int> exact;
    bool fits = true;
    for (int y = 0; y < rgb.height() && fits; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = line[x] | 0xFF000000u;
            if (!exact.contains(c)) {
                // Gives up as soon as one more colour than the depth allows is seen.
                if (exact.size() == maxColors) {
                    fits = false;
                    break;
                }
                exact.insert(c, int(exact.size()));
            }
        }
    }
    if (fits) {
        // The exact palette holds only the colours present, so it may have fewer than 2^bits
        // entries.
        out.palette.resize(exact.size());
        for (auto it = exact.cbegin(); it != exact.cend(); ++it)
            out.palette[it.value()] = it.key();
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            auto* rowBits = out.row(y);
            for (int x = 0; x < rgb.width(); ++x)
                putIndex(out, rowBits, x, exact.value(line[x] | 0xFF000000u));
        }
        return out;
    }

    using Dib = std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)>;
    // FreeImage stores rows bottom-up, hence row y goes to height-1-y here and is read back the
    // same way below.
    Dib source(FreeImage_Allocate(rgb.width(), rgb.height(), 24), &FreeImage_Unload);
    // Allocation or quantisation failure yields an empty default ReducedImage.
    if (!source)
        return {};
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        BYTE* dst = FreeImage_GetScanLine(source.get(), rgb.height() - 1 - y);
        for (int x = 0; x < rgb.width(); ++x) {
            dst[3 * x + FI_RGBA_RED] = BYTE(qRed(line[x]));
            dst[3 * x + FI_RGBA_GREEN] = BYTE(qGreen(line[x]));
            dst[3 * x + FI_RGBA_BLUE] = BYTE(qBlue(line[x]));
        }
    }
    // The Wu quantiser produces an 8-bit indexed bitmap with a palette of maxColors entries.
    Dib quantised(FreeImage_ColorQuantizeEx(source.get(), FIQ_WUQUANT, maxColors, 0, nullptr),
                  &FreeImage_Unload);
    if (!quantised)
        return {};
    const RGBQUAD* pal = FreeImage_GetPalette(quantised.get());
    out.palette.resize(maxColors);
    for (int i = 0; i < maxColors; ++i)
        out.palette[i] = qRgb(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue);
    for (int y = 0; y < rgb.height(); ++y) {
        const BYTE* src = FreeImage_GetScanLine(quantised.get(), rgb.height() - 1 - y);
        auto* rowBits = out.row(y);
        for (int x = 0; x < rgb.width(); ++x)
            putIndex(out, rowBits, x, std::min<int>(src[x], maxColors - 1));
    }
    return out;
}

ReducedImage trueColor(const QImage& image, bool keepAlpha, const QRgb* transparentColor) {
    // Alpha is kept only when asked for and the image has alpha or a transparent colour is given;
    // otherwise the image is flattened over white into 24 bits.
    const bool alpha = keepAlpha && (image.hasAlphaChannel() || transparentColor);
    const QImage rgb = alpha ? image.convertToFormat(QImage::Format_ARGB32) : flattened(image);
    ReducedImage out =
        blank(rgb.width(), rgb.height(),
              alpha ? ReducedImage::Kind::Rgba32 : ReducedImage::Kind::Rgb24, alpha ? 32 : 24);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        auto* dst = out.row(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = line[x];
            dst[channels * x] = std::uint8_t(qRed(c));
            dst[channels * x + 1] = std::uint8_t(qGreen(c));
            dst[channels * x + 2] = std::uint8_t(qBlue(c));
            if (alpha) {
                // Pixels matching the colour in RGB get alpha 0; all others keep their own alpha.
                const bool clear =
                    transparentColor && (c | 0xFF000000u) == (*transparentColor | 0xFF000000u);
                dst[4 * x + 3] = clear ? 0 : std::uint8_t(qAlpha(c));
            }
        }
    }
    return out;
}

// The palette entry that pixels of the transparent colour ended up in, or -1.
int transparentEntry(const QImage& rgb, const ReducedImage& out, QRgb color) {
    // The first matching pixel in scan order decides the entry; the result is -1 when the colour
    // never occurs.
    const QRgb wanted = color | 0xFF000000u;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if ((line[x] | 0xFF000000u) == wanted)
                return out.indexAt(out.row(y), x);
        }
    }
    return -1;
}

} // namespace

// Reverses putIndex's packing; unknown depths read as 0.
int ReducedImage::indexAt(const std::uint8_t* rowBits, int x) const {
    switch (bits) {
    case 8:
        return rowBits[x];
    case 4:
        return (rowBits[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
    case 1:
        return (rowBits[x / 8] >> (7 - x % 8)) & 1;
    default:
        return 0;
    }
}

// Only the monochrome palette, black at 0 and white at 1, counts.
bool ReducedImage::isBlackWhite() const {
    return kind == Kind::Palette && bits == 1 && palette.size() == 2 &&
           palette[0] == qRgb(0, 0, 0) && palette[1] == qRgb(255, 255, 255);
}

namespace {

int dotsPerInch(int dotsPerMeter) {
    constexpr double kMetresPerInch = 0.0254;
    // At 0.0254 metres per inch, 3780 dots/m gives 96. A non-positive value falls back to 96, and
    // tiny values are held at 1.
    return dotsPerMeter > 0 ? std::max(1, int(std::lround(dotsPerMeter * kMetresPerInch))) : 96;
}

ReducedImage reducePixels(const QImage& image, Target target, const QRgb* transparentColor) {
    // True-colour targets handle alpha themselves, so they skip the flattening below.
    if (target == Target::TrueColor || target == Target::TrueColorAlpha)
        return trueColor(image, target == Target::TrueColorAlpha, transparentColor);

    const QImage rgb = flattened(image);
    ReducedImage out;
    switch (target) {
    case Target::Colors256:
        out = colors(rgb, 8);
        break;
    case Target::Colors16:
        out = colors(rgb, 4);
        break;
    case Target::Greys256:
        out = greys(rgb, 8);
        break;
    case Target::Greys16:
        out = greys(rgb, 4);
        break;
    case Target::MonoDithered:
        out = monochrome(rgb, true);
        break;
    case Target::MonoThreshold:
    // Any unlisted target falls back to thresholded monochrome.
    default:
        out = monochrome(rgb, false);
        break;
    }
    // Set for palette and 8-bit grey results alike.
    if (transparentColor && out.kind != ReducedImage::Kind::Rgb24)
        out.transparentIndex = transparentEntry(rgb, out, *transparentColor);
    return out;
}

} // namespace

ReducedImage reduce(const QImage& image, Target target, const QRgb* transparentColor) {
    // A null image gives a default ReducedImage with no resolution set.
    if (image.isNull())
        return {};
    ReducedImage out = reducePixels(image, target, transparentColor);
    out.dotsPerInchX = dotsPerInch(image.dotsPerMeterX());
    out.dotsPerInchY = dotsPerInch(image.dotsPerMeterY());
    return out;
}

} // namespace colorreduction
