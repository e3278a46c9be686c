#pragma once
// InkColours: a CMYK picture as the sRGB colours it prints in. A CMYK file made for print carries
// the profile of the press it was separated for, and its inks mean what that profile says: taken
// by a plain formula, a mid grey of a press profile shows as a cold, darker grey and every colour
// oversaturated. Without a profile there is nothing better than the formula.
#include <QByteArray>
#include <QImage>
#include <cstdint>

namespace inkcolours {

// `out` (Format_RGB32) filled from CMYK samples stored four bytes a pixel, rows one after another
// as wide as `out`, inverted (0 is full ink), as nearly every CMYK JPEG holds them: through
// `profile` into sRGB where it is a CMYK profile that can be read, else by the plain formula.
void toRgb(const std::uint8_t* cmyk, const QByteArray& profile, QImage& out);

} // namespace inkcolours
