// The GPS directory's positions and times, read from their rationals.
#include "ExifReadings.h"

#include <cmath>

namespace exifreadings {

namespace {

// The sum of the parts, each a unit of the one before divided by 60 (degrees, minutes, seconds;
// hours, minutes, seconds); nullopt when a part is no number.
std::optional<double> sexagesimal(const std::array<Rational, 3>& parts) {
    double total = 0.0;
    double unit = 1.0;
    for (const Rational& part : parts) {
        if (part.d == 0)
            return std::nullopt;
        total += unit * double(part.n) / double(part.d);
        unit /= 60.0;
    }
    return total;
}

// Whole units, whole sixtieths and hundredths of the sixtieths' sixtieths: rounded once, so that
// 59.999 seconds carry into the next minute.
struct Split {
    long long whole;
    int sixtieths;
    int hundredths;
};
Split split(double value) {
    const long long hundredths = std::llround(value * 360000.0);
    return {hundredths / 360000, int(hundredths / 6000 % 60), int(hundredths % 6000)};
}

QString twoDigits(long long value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString fncGpsCoordinate(const std::array<Rational, 3>& dms) {
    constexpr double kFullCircle = 360.0;
    const auto degrees = sexagesimal(dms);
    if (!degrees || *degrees < 0.0 || *degrees > kFullCircle)
        return fncUnknown();
    const Split s = split(*degrees);
    return QStringLiteral("%1° %2' %3.%4\"")
        .arg(s.whole)
        .arg(s.sixtieths)
        .arg(s.hundredths / 100)
        .arg(twoDigits(s.hundredths % 100));
}

QString fncGpsTime(const std::array<Rational, 3>& hms) {
    // A day and the leap second that may end it.
    constexpr double kLongestDay = 24.0 + 1.0 / 3600.0;
    const auto hours = sexagesimal(hms);
    if (!hours || *hours < 0.0 || *hours > kLongestDay)
        return fncUnknown();
    const Split s = split(*hours);
    QString seconds = twoDigits(s.hundredths / 100);
    if (s.hundredths % 100 != 0) {
        seconds += QLatin1Char('.') + twoDigits(s.hundredths % 100);
        if (seconds.endsWith(QLatin1Char('0')))
            seconds.chop(1);
    }
    return twoDigits(s.whole) + QLatin1Char(':') + twoDigits(s.sixtieths) + QLatin1Char(':') +
           seconds + QStringLiteral(" UTC");
}

} // namespace exifreadings
