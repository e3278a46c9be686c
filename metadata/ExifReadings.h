#pragma once
// How the EXIF list reads the values that are more than a code: numbers made from rationals and
// the Flash field, whose value is a set of bits.
//
// Numbers are read as a photographer reads them, at the precision the value carries, the way the
// common EXIF readers print them:
// - exposure times (ExposureTime, and ShutterSpeedValue from its APEX value): a fraction whose
//   reduced numerator is 1 as stored ("1/250 s", "1/3 s"); other times below a quarter second as
//   1 over the whole number nearest their reciprocal ("1/130 s"); longer ones in seconds with one
//   decimal at most ("0.3 s", "8 s");
// - f-numbers (FNumber, and ApertureValue and MaxApertureValue from their APEX values): one
//   decimal ("f/2.2", "f/11"), two below 1 ("f/0.95");
// - focal lengths: one decimal where not whole ("10.3 mm", "50 mm");
// - plain rationals (ExposureIndex, CompressedBitsPerPixel): two decimals at most ("2.5").
// Rounding takes halves to the even neighbour; trailing zeros of the decimals are not shown. A
// value that cannot be read (a zero denominator, a power beyond the double range, a reading larger
// than a stored 32-bit part can be) gives "", so the list shows it raw.
#include <QString>
#include <cstdint>

namespace exifreadings {

// A rational as stored: numerator and denominator.
struct Rational {
    std::int64_t n = 0;
    std::int64_t d = 0;
};

QString fncExposureTime(const Rational& seconds);
QString fncShutterSpeed(const Rational& apex);
QString fncFNumber(const Rational& ratio);
QString fncApertureValue(const Rational& apex);
QString fncFocalLength(const Rational& millimetres);
// The ratio reduced ("2:1"); EXIF's 0 (no digital zoom) in words.
QString fncDigitalZoomRatio(const Rational& ratio);
QString fncPlainNumber(const Rational& value);

// The Flash field in words, read by its bits (fired; return light; mode; no flash function;
// red-eye reduction); the codes the EXIF 2.2 table names keep its wording. "" for a value that
// uses a reserved bit pattern or bits above the seven defined.
QString fncFlash(std::int32_t code);

// "2.32" for ExifVersion "0232", "2.2" for "0220": the major number, then the minor digits
// without a trailing zero. The raw value is the four characters as hexadecimal bytes
// ("30,32,33,32"); "" when they are not four digits.
QString fncVersion(const QString& raw);

} // namespace exifreadings
