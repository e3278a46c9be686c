#pragma once
// Number and colour conversions shared by every subsystem.
//
// Whole-number conversions round halves to the even neighbour, as the stored task lists and
// layouts expect (2.5 -> 2, 3.5 -> 4). Numbers are written with '.' and read with '.' or ','.
// Colours are OLE colours: 0x00BBGGRR for a direct colour, or 0x800000nn for system colour nn,
// kept as stored and resolved through the application palette only where drawn.
#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>

namespace modConvert {

// Nearest whole number, halves to even; nullopt when the value is not finite or does not fit.
std::optional<std::int32_t> fncRoundToInt32(double value);
std::optional<std::int16_t> fncRoundToInt16(double value);

// Nearest whole number, halves to even, saturated to the 32-bit range (NaN gives 0).
std::int32_t fncRoundClamped(double value);

// Text of a number with '.' as the decimal point and no exponent or grouping ("50.5", "3",
// "-0.25").
QString fncNumberText(double value);

// Reads a decimal number written with '.' or ',' as the decimal point, surrounding blanks allowed.
std::optional<double> fncParseNumber(const QString& text);

// OLE colours.
using OleColor = std::uint32_t;
constexpr OleColor kSystemColorFlag = 0x80000000u;

constexpr bool fncIsSystemColor(OleColor color) {
    return (color & kSystemColorFlag) != 0;
}
// A direct OLE colour from a QColor (alpha dropped).
OleColor fncToOleColor(const QColor& color);
// The RGB a colour shows as now; system colours through the application palette.
QColor fncResolveOleColor(OleColor color);

// A picture's size as every list, panel and dialog spells it: "1680 x 1050", with the colour
// depth after a third " x " when one is given ("1680 x 1050 x 24").
QString fncSizeText(int width, int height);
QString fncSizeText(int width, int height, int depth);

} // namespace modConvert
