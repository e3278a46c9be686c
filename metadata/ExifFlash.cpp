// The EXIF Flash field in words, read by its bits.
#include "ExifReadings.h"

#include <QStringList>

namespace exifreadings {

namespace {

struct FlashText {
    std::int32_t code;
    const char* text;
};

// The values the EXIF 2.2 table names, in its own words.
constexpr FlashText kNamedFlashValues[] = {
    {0, "Flash did not fire"},
    {1, "Flash fired"},
    {5, "Strobe return light not detected"},
    {7, "Strobe return light detected"},
    {9, "Flash fired, compulsory flash mode"},
    {13, "Flash fired, compulsory flash mode, return light not detected"},
    {15, "Flash fired, compulsory flash mode, return light detected"},
    {16, "Flash did not fire, compulsory flash mode"},
    {24, "Flash did not fire, auto mode"},
    {25, "Flash fired, auto mode"},
    {29, "Flash fired, auto mode, return light not detected"},
    {31, "Flash fired, auto mode, return light detected"},
    {32, "No flash function"},
    {65, "Flash fired, red-eye reduction mode"},
    {69, "Flash fired, red-eye reduction mode, return light not detected"},
    {71, "Flash fired, red-eye reduction mode, return light detected"},
    {73, "Flash fired, compulsory flash mode, red-eye reduction mode"},
    {77, "Flash fired, compulsory flash mode, red-eye reduction mode, return light not detected"},
    {79, "Flash fired, compulsory flash mode, red-eye reduction mode, return light detected"},
    {89, "Flash fired, auto mode, red-eye reduction mode"},
    {93, "Flash fired, auto mode, return light not detected, red-eye reduction mode"},
    {95, "Flash fired, auto mode, return light detected, red-eye reduction mode"}};

// The bits of the field.
constexpr std::int32_t kFired = 0x01;
constexpr std::int32_t kReturnShift = 1; // 2 bits: none, reserved, not detected, detected
constexpr std::int32_t kModeShift = 3;   // 2 bits: unknown, firing, suppression, auto
constexpr std::int32_t kNoFunction = 0x20;
constexpr std::int32_t kRedEye = 0x40;
constexpr std::int32_t kDefinedBits = 0x7F;

enum ReturnLight { NoDetection = 0, ReservedReturn = 1, NotDetected = 2, Detected = 3 };
enum Mode { UnknownMode = 0, CompulsoryFiring = 1, CompulsorySuppression = 2, Auto = 3 };

} // namespace

QString fncFlash(std::int32_t code) {
    for (const FlashText& named : kNamedFlashValues)
        if (named.code == code)
            return QString::fromLatin1(named.text);
    const int returnLight = (code >> kReturnShift) & 3;
    if (code < 0 || (code & ~kDefinedBits) != 0 || returnLight == ReservedReturn)
        return {};

    // The table's words "compulsory flash mode" stand for both compulsory modes; a value it does
    // not name says which one it is.
    QStringList parts;
    const bool fired = (code & kFired) != 0;
    const bool noFunction = (code & kNoFunction) != 0;
    parts << (fired        ? QStringLiteral("Flash fired")
              : noFunction ? QStringLiteral("No flash function")
                           : QStringLiteral("Flash did not fire"));
    if (fired && noFunction)
        parts << QStringLiteral("no flash function");
    switch ((code >> kModeShift) & 3) {
    case CompulsoryFiring:
        parts << QStringLiteral("compulsory flash firing mode");
        break;
    case CompulsorySuppression:
        parts << QStringLiteral("compulsory flash suppression mode");
        break;
    case Auto:
        parts << QStringLiteral("auto mode");
        break;
    default:
        break;
    }
    if (returnLight == NotDetected)
        parts << QStringLiteral("return light not detected");
    else if (returnLight == Detected)
        parts << QStringLiteral("return light detected");
    if ((code & kRedEye) != 0)
        parts << QStringLiteral("red-eye reduction mode");
    return parts.join(QStringLiteral(", "));
}

} // namespace exifreadings
