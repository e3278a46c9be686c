// Raw EXIF values into words: codes into their meaning, rationals into numbers with units.
#include "ExifReadings.h"
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace modMetadata {

namespace {

using namespace exifreadings;

// The two parts of a rational: without "/" the numerator is 0 and the denominator the whole text;
// a part that is no number, or out of range, fails. EXIF's RATIONAL has unsigned 32-bit parts, its
// SRATIONAL signed ones.
enum class Parts { Unsigned, Signed };

Whole numeratorPart(const QString& raw, std::int64_t low = kSignedLow,
                    std::int64_t high = kSignedHigh) {
    const qsizetype slash = raw.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {WholeStatus::NotANumber, 0};
    return fncWholeOf(raw.left(slash), low, high);
}

Whole denominatorPart(const QString& raw, std::int64_t low = kSignedLow,
                      std::int64_t high = kSignedHigh) {
    const qsizetype slash = raw.lastIndexOf(QLatin1Char('/'));
    return fncWholeOf(slash < 0 ? raw : raw.mid(slash + 1), low, high);
}

std::optional<Rational> rationalOf(const QString& raw, Parts parts) {
    const std::int64_t low = parts == Parts::Signed ? kSignedLow : 0;
    const std::int64_t high = parts == Parts::Signed ? kSignedHigh : kUnsignedHigh;
    const bool slash = raw.contains(QLatin1Char('/'));
    const Whole n = numeratorPart(raw, low, high);
    const Whole d = denominatorPart(raw, low, high);
    if ((slash && n.status != WholeStatus::Ok) || d.status != WholeStatus::Ok)
        return std::nullopt;
    return Rational{slash ? n.value : 0, d.value};
}

// Values of one rational, each with its own reading.
struct RationalRule {
    const char* name;
    QString (*read)(const Rational&);
    Parts parts = Parts::Unsigned;
};
constexpr RationalRule kRationalRules[] = {
    {"ExposureTime", fncExposureTime},
    {"ShutterSpeedValue", fncShutterSpeed, Parts::Signed},
    {"FNumber", fncFNumber},
    {"ApertureValue", fncApertureValue},
    {"MaxApertureValue", fncApertureValue},
    {"FocalLength", fncFocalLength},
    {"DigitalZoomRatio", fncDigitalZoomRatio},
    {"SubjectDistance", fncSubjectDistance},
};

// Values of one or more rationals read as plain numbers, with their unit.
struct NumberRule {
    const char* name;
    const char* unit = "";
    // The standard's mark of an unknown value: a numerator of all ones (FFFFFFFF.H).
    bool allOnesUnknown = false;
};
constexpr NumberRule kNumberRules[] = {
    {"XResolution"},
    {"YResolution"},
    {"FocalPlaneXResolution"},
    {"FocalPlaneYResolution"},
    {"XPosition"},
    {"YPosition"},
    {"WhitePoint"},
    {"PrimaryChromaticities"},
    {"YCbCrCoefficients"},
    {"ReferenceBlackWhite"},
    {"BrightnessValue", "", true},
    {"ExposureIndex"},
    {"CompressedBitsPerPixel"},
    {"Gamma"},
    {"FlashEnergy", " BCPS"},
    {"Temperature", " °C", true},
    {"Humidity", " %", true},
    {"Pressure", " hPa", true},
    {"WaterDepth", " m", true},
    {"Acceleration", " mGal", true},
    {"CameraElevationAngle", "°", true},
    {"GPSAltitude", " m"},
    {"GPSDOP"},
    {"GPSSpeed"},
    {"GPSTrack", "°"},
    {"GPSImgDirection", "°"},
    {"GPSDestBearing", "°"},
    {"GPSDestDistance"},
    {"GPSHPositioningError", " m"},
    // The raw-file values a converter may leave in a JPEG's first directory.
    {"BaselineExposure"},
    {"BaselineNoise"},
    {"BaselineSharpness"},
    {"LinearResponseLimit"},
    {"AsShotNeutral"},
    {"AsShotWhiteXY"},
    {"AnalogBalance"},
    {"ColorMatrix1"},
    {"ColorMatrix2"},
    {"CameraCalibration1"},
    {"CameraCalibration2"},
    {"ReductionMatrix1"},
    {"ReductionMatrix2"},
    {"ForwardMatrix1"},
    {"ForwardMatrix2"},
    {"ShadowScale"},
    {"ChromaBlurRadius"},
    {"AntiAliasStrength"},
    {"BestQualityScale"},
    {"NoiseReductionApplied"},
    {"DefaultScale"},
    {"BlackLevelDeltaH"},
    {"BlackLevelDeltaV"},
};

// Values stored as bytes, each with its own reading.
struct BytesRule {
    const char* name;
    QString (*read)(const QString&);
};
constexpr BytesRule kBytesRules[] = {
    {"ExifVersion", fncVersion},
    {"InteroperabilityVersion", fncVersion},
    {"GPSVersionID", fncDottedVersion},
    {"DNGVersion", fncDottedVersion},
    {"DNGBackwardVersion", fncDottedVersion},
    {"TIFFEPStandardID", fncDottedVersion},
    {"XPTitle", fncWindowsText},
    {"XPComment", fncWindowsText},
    {"XPAuthor", fncWindowsText},
    {"XPKeywords", fncWindowsText},
    {"XPSubject", fncWindowsText},
    {"GPSProcessingMethod", fncCodedText},
    {"GPSAreaInformation", fncCodedText},
    {"CFAPattern", fncCfaPattern},
};

// FlashPix's version 1.0 as the older readers accepted it, its digits in any order.
constexpr const char* kFlashPixVersion10[] = {"30,31,30,30", "30,30,31,30", "30,30,30,31",
                                              "31,30,30,30"};

template <std::size_t N>
std::optional<std::array<Rational, N>> exactly(const std::optional<QList<Rational>>& rationals) {
    if (!rationals || rationals->size() != qsizetype(N))
        return std::nullopt;
    std::array<Rational, N> parts;
    std::copy(rationals->begin(), rationals->end(), parts.begin());
    return parts;
}

QString plainNumbers(const NumberRule& rule, const QString& raw) {
    const auto rationals = fncRationalsOf(raw);
    if (!rationals)
        return {};
    QStringList numbers;
    for (const Rational& r : *rationals) {
        const bool allOnes = r.n == -1 || r.n == kUnsignedHigh;
        numbers << (rule.allOnesUnknown && allOnes ? fncUnknown() : fncPlainNumber(r));
    }
    const QString text = numbers.join(QLatin1Char(' '));
    return text == fncUnknown() ? text : text + QString::fromUtf8(rule.unit);
}

// The readable form; an empty text where the value cannot be read (a part out of range, no
// number where a number is stored).
QString computedText(const QString& name, const QString& raw) {
    for (const RationalRule& rule : kRationalRules) {
        if (name != QLatin1String(rule.name))
            continue;
        const auto r = rationalOf(raw, rule.parts);
        return r ? rule.read(*r) : QString();
    }
    if (name == QLatin1String("ExposureBiasValue")) {
        const auto r = rationalOf(raw, Parts::Signed);
        if (!r)
            return {};
        if (r->d == 0)
            return fncUnknown();
        QString text = QString::number(double(r->n) / double(r->d), 'f', 2);
        if (text == QLatin1String("-0.00"))
            text = QStringLiteral("0.00");
        return text + QStringLiteral(" EV");
    }
    for (const NumberRule& rule : kNumberRules)
        if (name == QLatin1String(rule.name))
            return plainNumbers(rule, raw);
    if (name == QLatin1String("FocalLengthIn35mmFilm")) {
        // The standard's 0 is an unknown focal length.
        if (raw.trimmed().isEmpty())
            return {};
        const Whole length = fncWholeOf(raw);
        return length.status == WholeStatus::Ok && length.value == 0 ? fncUnknown()
                                                                     : raw + QStringLiteral(" mm");
    }
    if (name == QLatin1String("LensSpecification") || name == QLatin1String("LensInfo")) {
        const auto lens = exactly<4>(fncRationalsOf(raw));
        return lens ? fncLensSpecification(*lens) : QString();
    }
    if (name == QLatin1String("GPSLatitude") || name == QLatin1String("GPSLongitude") ||
        name == QLatin1String("GPSDestLatitude") || name == QLatin1String("GPSDestLongitude")) {
        const auto dms = exactly<3>(fncRationalsOf(raw));
        return dms ? fncGpsCoordinate(*dms) : QString();
    }
    if (name == QLatin1String("GPSTimeStamp")) {
        const auto hms = exactly<3>(fncRationalsOf(raw));
        return hms ? fncGpsTime(*hms) : QString();
    }
    if (name == QLatin1String("FlashPixVersion")) {
        const QString trimmed = raw.trimmed();
        for (const char* pattern : kFlashPixVersion10)
            if (trimmed == QLatin1String(pattern))
                return QStringLiteral("1.0");
        return fncVersion(raw);
    }
    for (const BytesRule& rule : kBytesRules)
        if (name == QLatin1String(rule.name))
            return rule.read(raw);
    return fncCodeReading(name, raw).value_or(QString());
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
