#pragma once
// Reduces the box's 32-bit image to the pixel layout a save writes: true colour, 256 or 16
// colours, 256 or 16 greys, or black and white (dithered or thresholded).
#include <QImage>
#include <QVector>
#include <cstdint>
#include <vector>

namespace colorreduction {

// Packed pixels, top row first, most significant bits first within a byte.
struct ReducedImage {
    enum class Kind { Rgb24, Rgba32, Gray8, Palette };
    Kind kind = Kind::Rgb24;
    int width = 0;
    int height = 0;
    int bits = 24;         // bits per pixel: 1, 4, 8 (Gray8, Palette), 24 or 32
    QVector<QRgb> palette; // Palette: at most 1 << bits opaque entries
    std::vector<std::uint8_t> pixels;
    int stride = 0;            // bytes per row
    int transparentIndex = -1; // Palette: entry shown clear, or -1
    // The resolution the picture is meant to print at (a scan's own), whole dots per inch.
    int dotsPerInchX = 96;
    int dotsPerInchY = 96;

    const std::uint8_t* row(int y) const { return pixels.data() + std::size_t(y) * stride; }
    std::uint8_t* row(int y) { return pixels.data() + std::size_t(y) * stride; }
    // Palette index (or grey level) of pixel x of a row, for 1, 4 and 8 bits.
    int indexAt(const std::uint8_t* rowBits, int x) const;
    // True for a two-entry palette of black then white.
    bool isBlackWhite() const;
};

enum class Target {
    TrueColor,      // RGB, 8 bits a channel
    TrueColorAlpha, // RGBA: keeps the image's alpha and the transparent colour
    Colors256,
    Greys256,
    Colors16,
    Greys16,
    MonoDithered,
    MonoThreshold,
};

// The image (any format) in the target layout. Images with alpha are laid over white except for
// TrueColorAlpha. With a transparent colour, pixels of exactly that colour become clear
// (TrueColorAlpha) or mark their palette entry as the transparent index (palette targets).
ReducedImage reduce(const QImage& image, Target target, const QRgb* transparentColor = nullptr);

} // namespace colorreduction
