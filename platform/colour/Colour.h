#pragma once
// Colour: contrast, brightness and negative. The amounts run from 0 to 100 and 50 leaves the
// image unchanged; each channel flag chooses whether that channel is changed at all.
#include "ImageResult.h"

namespace imageops {

struct Channels {
    bool red = true;
    bool green = true;
    bool blue = true;
};

// Stretches (above 50) or flattens (below 50) each chosen channel about mid-grey by the factor
// 2^((amount - 50) / 25): from a quarter of the contrast at 0 to four times it at 100.
ImageResult adjustContrast(const QImage& image, int amount, Channels channels);

// Adds (amount - 50) x 2.56 to each chosen channel: from -128 at 0 to +128 at 100.
ImageResult adjustBrightness(const QImage& image, int amount, Channels channels);

// The negative: every colour channel becomes 255 minus itself; alpha is kept.
ImageResult invert(const QImage& image);

// The same three changed in `image` itself (see makeOwnWorkingImage), returning it: a photo held
// by one owner is changed without a copy. Amounts that change nothing return the image untouched.
ImageResult adjustContrastInPlace(QImage& image, int amount, Channels channels);
ImageResult adjustBrightnessInPlace(QImage& image, int amount, Channels channels);
ImageResult invertInPlace(QImage& image);

} // namespace imageops
