#pragma once
// Small helpers shared by the pixel operation tests.
#include <QImage>
#include <QRect>

namespace opstest {

// A photo-like image with every pixel different from its neighbours.
QImage photo(int width, int height);
// An image of one colour.
QImage filled(int width, int height, QRgb color, QImage::Format format = QImage::Format_RGB32);
// Same size and same pixels, whatever the two formats.
bool samePixels(const QImage& a, const QImage& b);
// Bounding box of the pixels that differ from color.
QRect boundsOfOther(const QImage& image, QRgb color);
// Sum of absolute differences between horizontal and vertical neighbours: how much detail there is.
double detail(const QImage& image);

} // namespace opstest
