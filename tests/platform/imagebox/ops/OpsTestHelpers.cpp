/*
 * Builds and measures images for the pixel operation tests. photo and filled make inputs, and
 * samePixels compares results whatever their formats. boundsOfOther finds where drawing changed a
 * flat background, and detail totals neighbour differences so that a blur can be seen to lower it
 * and a sharpen to raise it.
 */
#include "OpsTestHelpers.h"

#include "TestSupport.h"

#include <cstdlib>

namespace opstest {

QImage photo(int width, int height) {
    return testsupport::makePhoto(width, height, 7);
}

QImage filled(int width, int height, QRgb color, QImage::Format format) {
    QImage image(width, height, format);
    image.fill(QColor::fromRgba(color));
    return image;
}

bool samePixels(const QImage& a, const QImage& b) {
    // Both sides go to ARGB32 so that an RGB32 and an ARGB32 image with the same pixels compare
    // equal; QImage's == also requires the same size.
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

QRect boundsOfOther(const QImage& image, QRgb color) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != color)
                bounds |= QRect(x, y, 1, 1);
    // Stays an empty QRect when every pixel matches color.
    return bounds;
}

double detail(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    const auto diff = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b));
    };
    // Both loops stop one short of the far edge, so each pair is counted once; an image one pixel
    // high or wide gives 0.
    for (int y = 0; y + 1 < rgb.height(); ++y)
        for (int x = 0; x + 1 < rgb.width(); ++x)
            sum += diff(rgb.pixel(x, y), rgb.pixel(x + 1, y)) +
                   diff(rgb.pixel(x, y), rgb.pixel(x, y + 1));
    return sum;
}

} // namespace opstest
