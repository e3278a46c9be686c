// Numbers made from EXIF rationals, read as a photographer reads them.
#include "ExifReadings.h"

#include <QStringList>
#include <cmath>
#include <numeric>

namespace exifreadings {

namespace {

std::optional<double> quotient(const Rational& r) {
    if (r.d == 0)
        return std::nullopt;
    return double(r.n) / double(r.d);
}

// A base raised to an APEX value (or to its negative); nothing beyond the double range.
std::optional<double> apexPower(const Rational& apex, double base, double sign = 1.0) {
    const auto exponent = quotient(apex);
    if (!exponent)
        return std::nullopt;
    const double value = std::pow(base, sign * *exponent);
    if (!std::isfinite(value) || value == 0.0)
        return std::nullopt;
    return value;
}

// No reading is larger than a stored part can be; one that is (a power of an absurd APEX value)
// or is no finite number at all is no reading.
bool isSensible(double value) {
    return std::isfinite(value) && std::fabs(value) <= double(kUnsignedHigh);
}

// Exactly `decimals` decimals, halves to even ("2.0", "0.95"); "" for a value that is not
// sensible.
QString fixedText(double value, int decimals) {
    if (!isSensible(value))
        return {};
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::nearbyint(value * scale) / scale;
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', decimals);
}

// At most `decimals` decimals, without trailing zeros ("2.2", "50", "0.95").
QString decimalText(double value, int decimals) {
    QString text = fixedText(value, decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString withUnit(const QString& number, const char* unit) {
    return number.isEmpty() ? fncUnknown() : number + QLatin1String(unit);
}

QString secondsText(double seconds) {
    // Under a quarter second a time is read as a fraction of a second.
    constexpr double kFractionBelow = 0.25001;
    if (seconds > 0.0 && seconds < kFractionBelow) {
        const double reciprocal = std::floor(0.5 + 1.0 / seconds);
        return isSensible(reciprocal) ? QStringLiteral("1/") + QString::number(reciprocal, 'f', 0) +
                                            QStringLiteral(" s")
                                      : fncUnknown();
    }
    return withUnit(decimalText(seconds, 1), " s");
}

// The number of an f-number: one decimal, two below 1 ("2.0", "0.95").
QString fNumberDigits(double ratio) {
    return fixedText(ratio, std::fabs(ratio) < 1.0 ? 2 : 1);
}

QString fNumberText(double ratio) {
    const QString number = fNumberDigits(ratio);
    return number.isEmpty() ? fncUnknown() : QStringLiteral("f/") + number;
}

Rational reduced(const Rational& r) {
    const std::int64_t divisor = std::gcd(r.n, r.d);
    return divisor == 0 ? r : Rational{r.n / divisor, r.d / divisor};
}

// The decimals a denominator that is a power of ten carries: 3 for 1000; 0 for others.
int decimalsOfDenominator(std::int64_t d) {
    int decimals = 0;
    for (d = d < 0 ? -d : d; d >= 10 && d % 10 == 0; d /= 10)
        ++decimals;
    return d == 1 ? decimals : 0;
}

} // namespace

QString fncExposureTime(const Rational& seconds) {
    if (seconds.d == 0)
        return fncUnknown();
    const Rational r = reduced(seconds);
    if (r.n == 1 && r.d > 1)
        return QStringLiteral("1/") + QString::number(r.d) + QStringLiteral(" s");
    return secondsText(double(r.n) / double(r.d));
}

QString fncShutterSpeed(const Rational& apex) {
    // The APEX time value is the binary logarithm of the time's reciprocal.
    const auto seconds = apexPower(apex, 2.0, -1.0);
    return seconds ? secondsText(*seconds) : fncUnknown();
}

QString fncFNumber(const Rational& ratio) {
    // A lens that tells the camera nothing (a manual one) leaves the f-number 0.
    const auto value = quotient(ratio);
    return value && *value != 0.0 ? fNumberText(*value) : fncUnknown();
}

QString fncApertureValue(const Rational& apex) {
    const auto value = apexPower(apex, std::sqrt(2.0));
    return value ? fNumberText(*value) : fncUnknown();
}

QString fncFocalLength(const Rational& millimetres) {
    const auto value = quotient(millimetres);
    return value && *value != 0.0 ? withUnit(fixedText(*value, 1), " mm") : fncUnknown();
}

QString fncDigitalZoomRatio(const Rational& ratio) {
    // A numerator of 0 is how EXIF says the digital zoom was not used.
    if (ratio.n == 0)
        return QStringLiteral("No digital zoom");
    // A ratio stored as a binary fraction reads as the zoom it is ("14:1", not
    // "234894133:16777216").
    const auto zoom = quotient(ratio);
    const QString times = zoom ? decimalText(*zoom, 2) : QString();
    return times.isEmpty() ? fncUnknown() : times + QStringLiteral(":1");
}

QString fncPlainNumber(const Rational& value) {
    const auto q = quotient(value);
    if (!q)
        return fncUnknown();
    const QString text = decimalText(*q, std::max(2, decimalsOfDenominator(value.d)));
    return text.isEmpty() ? fncUnknown() : text;
}

QString fncSubjectDistance(const Rational& metres) {
    if (metres.n == 0 || metres.d == 0)
        return fncUnknown();
    if (metres.n == kUnsignedHigh)
        return QStringLiteral("Infinity");
    return withUnit(decimalText(double(metres.n) / double(metres.d), 2), " m");
}

QString fncLensSpecification(const std::array<Rational, 4>& lens) {
    // Each end of a range reads "?" where the lens did not say (0/0, or 0).
    const auto part = [&](std::size_t i, auto&& text) -> QString {
        const auto value = quotient(lens[i]);
        if (!value || *value <= 0.0)
            return QStringLiteral("?");
        const QString shown = text(*value);
        return shown.isEmpty() ? QStringLiteral("?") : shown;
    };
    const auto range = [&](std::size_t low, auto&& text) {
        const QString from = part(low, text);
        const QString to = part(low + 1, text);
        return from == to ? from : from + QLatin1Char('-') + to;
    };
    return range(0, [](double mm) { return decimalText(mm, 2); }) + QStringLiteral("mm f/") +
           range(2, fNumberDigits);
}

} // namespace exifreadings
