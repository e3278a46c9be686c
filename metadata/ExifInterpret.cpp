// Raw EXIF values into words: codes into their meaning, rationals into numbers with units.
#include "ExifReadings.h"
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <span>

namespace modMetadata {

namespace {

// A whole number read from text: decimal digits with an optional sign and fraction (rounded, halves
// to even), blanks around allowed, within [low, high].
enum class WholeStatus { Ok, NotANumber, Overflow };
struct Whole {
    WholeStatus status = WholeStatus::NotANumber;
    std::int64_t value = 0;
};

constexpr std::int64_t kSignedLow = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kSignedHigh = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kUnsignedHigh = std::numeric_limits<std::uint32_t>::max();

Whole readWhole(const QString& text, std::int64_t low = kSignedLow,
                std::int64_t high = kSignedHigh) {
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)\s*$)"));
    if (!number.match(text).hasMatch())
        return {};
    const double value = std::nearbyint(text.trimmed().toDouble());
    if (!std::isfinite(value) || value < double(low) || value > double(high))
        return {WholeStatus::Overflow, 0};
    return {WholeStatus::Ok, static_cast<std::int64_t>(value)};
}

// The two parts of a rational; a part that is no number counts 0, one out of range fails. EXIF's
// RATIONAL has unsigned 32-bit parts, its SRATIONAL signed ones.
enum class Parts { Unsigned, Signed };
struct RawRational {
    bool ok = true;
    std::int64_t n = 0;
    std::int64_t d = 0;
};

Whole numeratorPart(const QString& raw, std::int64_t low = kSignedLow,
                    std::int64_t high = kSignedHigh) {
    const qsizetype slash = raw.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {WholeStatus::NotANumber, 0};
    return readWhole(raw.left(slash), low, high);
}

Whole denominatorPart(const QString& raw, std::int64_t low = kSignedLow,
                      std::int64_t high = kSignedHigh) {
    const qsizetype slash = raw.lastIndexOf(QLatin1Char('/'));
    return readWhole(slash < 0 ? raw : raw.mid(slash + 1), low, high);
}

RawRational rationalOf(const QString& raw, Parts parts) {
    const std::int64_t low = parts == Parts::Signed ? kSignedLow : 0;
    const std::int64_t high = parts == Parts::Signed ? kSignedHigh : kUnsignedHigh;
    const Whole n = numeratorPart(raw, low, high);
    const Whole d = denominatorPart(raw, low, high);
    if (n.status == WholeStatus::Overflow || d.status == WholeStatus::Overflow)
        return {false, 0, 0};
    return {true, n.value, d.value};
}

struct CodeText {
    std::int32_t code;
    const char* text;
};

struct CodeRule {
    const char* name;
    std::span<const CodeText> codes;
    const char* otherwise = nullptr; // text of every code the list does not name
};

// Meanings as the EXIF standard and TIFF 6.0 define them for each code.
constexpr CodeText kOrientation[] = {{1, "Upper Left"},   {2, "Upper Right"}, {3, "Bottom Right"},
                                     {4, "Bottom Left"},  {5, "Left Upper"},  {6, "Right Upper"},
                                     {7, "Right bottom"}, {8, "Left bottom"}};
constexpr CodeText kResolutionUnit[] = {{1, "No unit"}, {2, "Inches"}, {3, "Centimeters"}};
constexpr CodeText kYCbCrPositioning[] = {{1, "Center of pixel array"},
                                          {2, "Datum point(co-sited)"}};
constexpr CodeText kExposureProgram[] = {{0, "Not defined"},
                                         {1, "Manual control"},
                                         {2, "Normal program"},
                                         {3, "Aperture priority"},
                                         {4, "Shutter priority"},
                                         {5, "Program creative (slow program)"},
                                         {6, "Program action(high-speed program)"},
                                         {7, "Portrait mode"},
                                         {8, "Landscape mode"}};
constexpr CodeText kMeteringMode[] = {
    {0, "Unknown"}, {1, "Average"},    {2, "Center weighted average"},
    {3, "Spot"},    {4, "Multi-spot"}, {5, "Multi-segment"},
    {6, "Partial"}, {255, "Other"}};
constexpr CodeText kColorSpace[] = {{1, "sRGB"}, {65535, "Uncalibrated"}};
constexpr CodeText kSceneType[] = {{1, "Directly photographed image"}};
constexpr CodeText kCustomRendered[] = {{0, "Normal process"}, {1, "Custom process"}};
constexpr CodeText kExposureMode[] = {
    {0, "Auto exposure"}, {1, "Manual exposure"}, {2, "Auto bracket"}};
constexpr CodeText kWhiteBalance[] = {{0, "Auto white balance"}, {1, "Manual white balance"}};
constexpr CodeText kSceneCaptureType[] = {
    {0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night Scene"}, {4, "Other"}};
constexpr CodeText kContrastOrSharpness[] = {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}};
constexpr CodeText kSaturation[] = {{0, "Normal"}, {1, "Low saturation"}, {2, "High saturation"}};
constexpr CodeText kSensingMethod[] = {{1, "Not defined"},
                                       {2, "One-chip color area sensor"},
                                       {3, "Two-chip color area sensor"},
                                       {4, "Three-chip color area sensor"},
                                       {5, "Color sequential area sensor"},
                                       {7, "Trilinear sensor"},
                                       {8, "Color sequential linear sensor"}};
constexpr CodeText kGainControl[] = {{0, "None"},
                                     {1, "Low gain up"},
                                     {2, "High gain up"},
                                     {3, "Low gain down"},
                                     {4, "High gain down"}};
constexpr CodeText kSubjectDistanceRange[] = {
    {0, "Unknown"}, {1, "Macro"}, {2, "Close view"}, {3, "Distant view"}};
constexpr CodeText kFocalPlaneResolutionUnit[] = {{1, "No unit"}, {2, "dpi"}, {3, "dpcm"}};
constexpr CodeText kFileSource[] = {
    {1, "Film scanner"}, {2, "Reflection print scanner"}, {3, "DSC (Digital Still Camera)"}};
// Flags: a value that combines several is shown raw.
constexpr CodeText kNewSubfileType[] = {{0, "Full Resolution"},
                                        {1, "Reduced Resolution"},
                                        {2, "Single Page"},
                                        {4, "Transparency Mask"}};
constexpr CodeText kSubfileType[] = {
    {1, "Full Resolution"}, {2, "Reduced Resolution"}, {3, "Single Page"}};
constexpr CodeText kCompression[] = {
    {1, "Uncompressed"}, {2, "CCITT Modified Huffman RLE"}, {3, "CCITT T4"}, {4, "CCITT T6"},
    {5, "LZW"},          {6, "JPEG (old-style)"},           {7, "JPEG"},     {8, "Deflate"},
    {32773, "PackBits"}};
constexpr CodeText kPhotometricInterpretation[] = {
    {0, "WhiteIsZero"},       {1, "BlackIsZero"}, {2, "RGB"},   {3, "RGB Palette"},
    {4, "Transparency Mask"}, {5, "CMYK"},        {6, "YCbCr"}, {8, "CIELab"}};
constexpr CodeText kThresholding[] = {
    {1, "No Dithering"}, {2, "Ordered Dither"}, {3, "Randomized"}};
constexpr CodeText kFillOrder[] = {{1, "Low in High"}, {2, "High in Low"}};
constexpr CodeText kPlanarConfiguration[] = {{1, "Chunky"}, {2, "Planar"}};
constexpr CodeText kLightSource[] = {{0, "Unknown"},
                                     {1, "Daylight"},
                                     {2, "Fluorescent"},
                                     {3, "Tungsten"},
                                     {4, "Flash"},
                                     {9, "Fine weather"},
                                     {10, "Cloudy weather"},
                                     {11, "Shade"},
                                     {12, "Daylight fluorescent (D 5700-7100K)"},
                                     {13, "Day white fluorescent (N 4600-5500K)"},
                                     {14, "Cool white fluorescent (W 3800-4500K)"},
                                     {15, "White fluorescent (WW 3250-3800K)"},
                                     {16, "Warm white fluorescent (L 2600-3250K)"},
                                     {17, "Standard light A"},
                                     {18, "Standard light B"},
                                     {19, "Standard light C"},
                                     {20, "D55"},
                                     {21, "D65"},
                                     {22, "D75"},
                                     {23, "D50"},
                                     {24, "ISO studio tungsten"},
                                     {255, "Other light source"}};
const CodeRule kCodeRules[] = {
    {"Orientation", kOrientation},
    {"ResolutionUnit", kResolutionUnit},
    {"YCbCrPositioning", kYCbCrPositioning},
    {"ExposureProgram", kExposureProgram},
    {"MeteringMode", kMeteringMode},
    {"ColorSpace", kColorSpace},
    {"SceneType", kSceneType, "Unknown"},
    {"CustomRendered", kCustomRendered},
    {"ExposureMode", kExposureMode},
    {"WhiteBalance", kWhiteBalance},
    {"SceneCaptureType", kSceneCaptureType},
    {"Contrast", kContrastOrSharpness},
    {"Saturation", kSaturation},
    {"Sharpness", kContrastOrSharpness},
    {"SensingMethod", kSensingMethod},
    {"GainControl", kGainControl},
    {"SubjectDistanceRange", kSubjectDistanceRange},
    {"FocalPlaneResolutionUnit", kFocalPlaneResolutionUnit},
    {"FileSource", kFileSource, "Other"},
    {"NewSubfileType", kNewSubfileType},
    {"SubfileType", kSubfileType},
    {"Compression", kCompression},
    {"PhotometricInterpretation", kPhotometricInterpretation},
    {"Threshholding", kThresholding},
    {"FillOrder", kFillOrder},
    {"PlanarConfiguration", kPlanarConfiguration},
    {"LightSource", kLightSource},
};

struct PatternText {
    const char* raw;
    const char* text;
};
// Channel codes: 1 Y, 2 Cb, 3 Cr, 4 R, 5 G, 6 B, 0 none.
constexpr PatternText kComponentsConfiguration[] = {{"04,05,06,00", "RGB"},
                                                    {"00,06,05,04", "RGB"},
                                                    {"00,04,05,06", "RGB"},
                                                    {"04,05,06", "RGB"},
                                                    {"06,05,04", "RGB"},
                                                    {"01,02,03,00", "YCbCr"},
                                                    {"00,03,02,01", "YCbCr"},
                                                    {"00,01,02,03", "YCbCr"},
                                                    {"01,02,03", "YCbCr"},
                                                    {"03,02,01", "YCbCr"},
                                                    {"00", "Does not exist"},
                                                    {"01", "Y"},
                                                    {"02", "Cb"},
                                                    {"03", "Cr"},
                                                    {"04", "Red"},
                                                    {"05", "Green"},
                                                    {"06", "Blue"}};
constexpr const char* kFlashPixVersion10[] = {"30,31,30,30", "30,30,31,30", "30,30,30,31",
                                              "31,30,30,30"};

QString codedText(const CodeRule& rule, const QString& raw) {
    const Whole code = readWhole(raw);
    if (code.status != WholeStatus::Ok)
        return {};
    for (const CodeText& entry : rule.codes)
        if (entry.code == code.value)
            return QString::fromLatin1(entry.text);
    return rule.otherwise ? QString::fromLatin1(rule.otherwise) : QString();
}

// The computed rules; an empty text where the value cannot be decoded (a zero denominator, a part
// out of range, a power beyond the double range).
QString computedText(const QString& name, const QString& raw) {
    using namespace exifreadings;
    struct RationalRule {
        const char* name;
        QString (*read)(const Rational&);
        Parts parts = Parts::Unsigned;
    };
    static constexpr RationalRule kRationalRules[] = {
        {"ExposureTime", fncExposureTime},
        {"ShutterSpeedValue", fncShutterSpeed, Parts::Signed},
        {"FNumber", fncFNumber},
        {"ApertureValue", fncApertureValue},
        {"MaxApertureValue", fncApertureValue},
        {"FocalLength", fncFocalLength},
        {"DigitalZoomRatio", fncDigitalZoomRatio},
        {"ExposureIndex", fncPlainNumber},
        {"CompressedBitsPerPixel", fncPlainNumber}};
    for (const RationalRule& rule : kRationalRules) {
        if (name != QLatin1String(rule.name))
            continue;
        const RawRational r = rationalOf(raw, rule.parts);
        return r.ok ? rule.read({r.n, r.d}) : QString();
    }

    if (name == QLatin1String("ExposureBiasValue")) {
        const RawRational r = rationalOf(raw, Parts::Signed);
        if (!r.ok || r.d == 0)
            return {};
        QString text = QString::number(double(r.n) / double(r.d), 'f', 2);
        if (text == QLatin1String("-0.00"))
            text = QStringLiteral("0.00");
        return text + QStringLiteral(" EV");
    }
    if (name == QLatin1String("FocalLengthIn35mmFilm"))
        return raw.trimmed().isEmpty() ? QString() : raw + QStringLiteral(" mm");
    if (name == QLatin1String("ExifVersion"))
        return fncVersion(raw);
    if (name == QLatin1String("Flash")) {
        const Whole code = readWhole(raw);
        return code.status == WholeStatus::Ok ? fncFlash(std::int32_t(code.value)) : QString();
    }
    if (name == QLatin1String("FlashPixVersion")) {
        const QString trimmed = raw.trimmed();
        for (const char* pattern : kFlashPixVersion10)
            if (trimmed == QLatin1String(pattern))
                return QStringLiteral("1.0");
        return {};
    }
    if (name == QLatin1String("ComponentsConfiguration")) {
        const QString trimmed = raw.trimmed();
        for (const PatternText& entry : kComponentsConfiguration)
            if (trimmed == QLatin1String(entry.raw))
                return QString::fromLatin1(entry.text);
        return {};
    }
    for (const CodeRule& rule : kCodeRules)
        if (name == QLatin1String(rule.name))
            return codedText(rule, raw);
    return {};
}

} // namespace

std::int32_t fncRationalNumerator(const QString& raw) {
    const Whole n = numeratorPart(raw);
    return n.status == WholeStatus::Ok ? std::int32_t(n.value) : 0;
}

std::int32_t fncRationalDenominator(const QString& raw) {
    const Whole d = denominatorPart(raw);
    return d.status == WholeStatus::Ok ? std::int32_t(d.value) : 0;
}

QString fncEXIFInterpret(const QString& name, const QString& raw) {
    modGlobalErrorHandling::gCurrentActivity =
        QStringLiteral("Read exif attribute - '") + name + QStringLiteral("' with Value '") + raw +
        QStringLiteral("' and interpret it to readable format");
    // A value that cannot be decoded is no error of the program: the list shows it raw.
    return computedText(name, raw);
}

QString fncExifReading(const QString& name, const QString& raw) {
    const QString interpreted = fncEXIFInterpret(name, raw);
    return interpreted.isEmpty() ? raw : interpreted;
}

} // namespace modMetadata
