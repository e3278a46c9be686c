#pragma once
// How the EXIF list reads the values that are more than a word of text: numbers made from
// rationals, codes, versions, texts stored as bytes and the Flash field, whose value is a set of
// bits.
//
// Numbers are read as a photographer reads them, at the precision the value carries, the way the
// common EXIF readers print them:
// - exposure times (ExposureTime, and ShutterSpeedValue from its APEX value): a fraction whose
//   reduced numerator is 1 as stored ("1/250 s", "1/3 s"); other times below a quarter second as
//   1 over the whole number nearest their reciprocal ("1/130 s"); longer ones in seconds with one
//   decimal at most ("0.3 s", "8 s");
// - f-numbers (FNumber, and ApertureValue and MaxApertureValue from their APEX values): one
//   decimal ("f/2.0", "f/2.2", "f/11.0"), two below 1 ("f/0.95");
// - focal lengths: one decimal ("10.3 mm", "50.0 mm");
// - other rationals (resolutions, brightness, ExposureIndex, CompressedBitsPerPixel...): two
//   decimals at most, or as many as a denominator that is a power of ten gives ("5.41", "300",
//   "0.313").
// Rounding takes halves to the even neighbour; trailing zeros past the promised decimals are not
// shown. A value that says it is unknown (a zero denominator, an f-number or focal length of 0, an
// APEX value whose power no lens or shutter has) reads "Unknown". A value that cannot be read at
// all (a part beyond 32 bits) gives "", so the list shows it raw.
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace exifreadings {

// The reading of a value that says it is unknown.
inline QString fncUnknown() {
    return QStringLiteral("Unknown");
}

// ---- The raw value's text -----------------------------------------------------------------------

// A whole number read from text: decimal digits with an optional sign and fraction (rounded, halves
// to even), blanks around allowed, within [low, high].
enum class WholeStatus { Ok, NotANumber, Overflow };
struct Whole {
    WholeStatus status = WholeStatus::NotANumber;
    std::int64_t value = 0;
};
inline constexpr std::int64_t kSignedLow = -2147483648LL;
inline constexpr std::int64_t kSignedHigh = 2147483647LL;
inline constexpr std::int64_t kUnsignedHigh = 4294967295LL;
Whole fncWholeOf(const QString& text, std::int64_t low = kSignedLow,
                 std::int64_t high = kSignedHigh);

// A rational as stored: numerator and denominator.
struct Rational {
    std::int64_t n = 0;
    std::int64_t d = 0;
};
// The rationals of a value of one or more components ("300/1", "51/1 289797/10000 0/1"), each
// "n/d" with parts a RATIONAL or an SRATIONAL can hold; nullopt for anything else.
std::optional<QList<Rational>> fncRationalsOf(const QString& raw);

// ---- Numbers ------------------------------------------------------------------------------------

QString fncExposureTime(const Rational& seconds);
QString fncShutterSpeed(const Rational& apex);
QString fncFNumber(const Rational& ratio);
QString fncApertureValue(const Rational& apex);
QString fncFocalLength(const Rational& millimetres);
// The zoom to one ("2:1", "1.53:1"); EXIF's 0 (no digital zoom) in words.
QString fncDigitalZoomRatio(const Rational& ratio);
QString fncPlainNumber(const Rational& value);
// In metres; EXIF's 0 is an unknown distance, its largest numerator infinity.
QString fncSubjectDistance(const Rational& metres);
// The lens's focal lengths and f-numbers at them: "18-55mm f/3.5-5.6", "50mm f/1.8"; an unknown
// part (0/0) reads "?" ("50mm f/?").
QString fncLensSpecification(const std::array<Rational, 4>& lens);

// ---- Positions and times of the GPS directory ---------------------------------------------------

// Degrees, minutes and seconds however the receiver split them: "51° 28' 58.78"".
QString fncGpsCoordinate(const std::array<Rational, 3>& dms);
// Hours, minutes and seconds of the clock the satellites keep: "13:32:37 UTC".
QString fncGpsTime(const std::array<Rational, 3>& hms);

// ---- Codes
// ----------------------------------------------------------------------------------------

// The meaning of a coded value by the EXIF, TIFF and DCF standards' words: nullopt when the tag
// holds no code; "" when it does and no entry names this one (the list then shows it as stored).
std::optional<QString> fncCodeReading(const QString& name, const QString& raw);

// The Flash field in words, read by its bits (fired; return light; mode; no flash function;
// red-eye reduction); the codes the EXIF 2.2 table names keep its wording. "" for a value that
// uses a reserved bit pattern or bits above the seven defined.
QString fncFlash(std::int32_t code);

// ---- Values stored as bytes
// ----------------------------------------------------------------------- Byte values arrive as the
// image box gives them: UNDEFINED bytes as two-digit hexadecimal joined by "," ("30,32,33,32"),
// BYTE values as decimal numbers joined by blanks ("2 2 0 0").

// "2.32" for ExifVersion "0232", "2.2" for "0220": the major number, then the minor digits
// without a trailing zero. "" when the bytes are not four digits.
QString fncVersion(const QString& raw);
// A version of four numbers, as GPSVersionID and DNGVersion store it: "2.2.0.0".
QString fncDottedVersion(const QString& raw);
// The text of a Windows title, comment, author, keywords or subject: UTF-16 little-endian bytes.
QString fncWindowsText(const QString& raw);
// A text that names its character code in its first eight bytes (GPSProcessingMethod,
// GPSAreaInformation): ASCII, Unicode or undefined (taken as UTF-8); "" for JIS, which is not
// read here, and for bytes that are no text.
QString fncCodedText(const QString& raw);
// The colours of the sensor's filter array, row by row: "[Red,Green][Green,Blue]".
QString fncCfaPattern(const QString& raw);

} // namespace exifreadings
