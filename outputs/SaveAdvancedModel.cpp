#include "SaveAdvancedModel.h"

#include "modConvert.h"

#include <cmath>

namespace modSaveAdvanced {

const std::array<const char*, kFormatCount> kFormatTexts{"bmp",  "gif", "jpg", "pcx", "png",
                                                         "wbmp", "psd", "tif", "pdf"};
const std::array<const char*, kDepthCount> kDepthEntries{
    "24 bit (true color)", "256 Colors", "256 Grayscale", "16 Colors",
    "16 Grayscale",        "Monochrome", "Monochrome B/W"};

QString fncFormatText(int position) {
    if (position < 0 || position >= kFormatCount)
        position = 2;
    return QString::fromLatin1(kFormatTexts[std::size_t(position)]);
}

int fncFormatPosition(const QString& formatText) {
    for (int i = 0; i < kFormatCount; ++i)
        if (formatText == QLatin1String(kFormatTexts[std::size_t(i)]))
            return i;
    return -1;
}

std::array<bool, kDepthCount> fncOfferedDepths(const QString& formatText) {
    if (formatText == QLatin1String("gif"))
        return {false, true, true, true, true, true, true};
    if (formatText == QLatin1String("jpg"))
        return {true, false, true, false, false, false, false};
    if (formatText == QLatin1String("png"))
        return {true, true, false, false, false, false, false};
    if (formatText == QLatin1String("wbmp") || formatText == QLatin1String("psd"))
        return {};
    return {true, true, true, true, true, true, true};
}

int fncColorFormatCode(const QString& formatText, int depthPosition) {
    const int p = depthPosition < 0 ? 0 : depthPosition;
    if (formatText == QLatin1String("gif"))
        return p + 1;
    if (formatText == QLatin1String("jpg"))
        return p == 0 ? 0 : 2;
    if (formatText == QLatin1String("png"))
        return p == 0 ? 0 : 1;
    if (formatText == QLatin1String("wbmp"))
        return 6;
    if (formatText == QLatin1String("psd"))
        return 0;
    return p;
}

QString fncSaveFilter(const QString& formatText) {
    static const std::array<const char*, kFormatCount> kFilters{
        "Windows Bitmap (*.bmp)|*.bmp",   "CompuServe GIF (*.gif)|*.gif",
        "JPEG group (*.jpg)|*.jpg",       "ZSoft Paint (*.pcx)|*.pcx",
        "PNG Network (*.png)|*.png",      "Wireless Bitmap (*.wbmp)|*.wbmp",
        "Photoshop (*.psd)|*.psd",        "Tag Image format (*.tif)|*.tif",
        "Portable Document (*.pdf)|*.pdf"};
    const int position = fncFormatPosition(formatText);
    return position < 0 ? QString() : QString::fromLatin1(kFilters[std::size_t(position)]);
}

QString fncNameWithExtension(const QString& name, const QString& formatText) {
    const QString extension = QLatin1Char('.') + formatText;
    return name.endsWith(extension, Qt::CaseInsensitive) ? name : name + extension;
}

QString fncSizeText(std::int64_t bytes) {
    constexpr std::int64_t kKilobyteLimit = 32768; // beyond this the figure reads better in MB
    const double kilobytes = std::nearbyint(double(bytes) / 1024.0); // ties to even by default
    if (kilobytes < double(kKilobyteLimit))
        return QString::number(std::int64_t(kilobytes)) + QStringLiteral(" KB");
    return QString::number(std::int64_t(std::nearbyint(double(bytes) / (1024.0 * 1024.0)))) +
           QStringLiteral(" MB");
}

QString fncZoomText(double percent) {
    return QString::number(modConvert::fncRoundClamped(percent)) + QLatin1Char('%');
}

} // namespace modSaveAdvanced
