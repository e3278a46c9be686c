#pragma once
// How a loaded or redrawn picture is sized. Shared by the image loader and the scaled drawing.
#include <cstdint>

enum class LoadMode : std::int32_t {
    FullSize = 0,  // the image's own pixel size; the box is ignored
    FitInside = 1, // reduced proportionally to fit the box, never enlarged
    Box = 2,       // exactly the box, the image scaled to the largest size that fits, centred
};

// The largest picture the loaders allocate, in pixels (a 32-bit picture of this size is 1 GiB).
// Larger images count as undecodable rather than exhausting memory.
constexpr long long kMaxPicturePixels = 1LL << 28;
