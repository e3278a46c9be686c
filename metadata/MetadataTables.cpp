// The attribute tables built at start-up and the predicates over them.
#include "MetadataList.h"
#include "modMetadata.h"

#include <QRegularExpression>
#include <cmath>

namespace modMetadata {

namespace {

constexpr std::array<const char*, 11> kEditableExifAttributes = {
    "Make",        "Model",           "DateTime",         "ImageDescription",
    "Artist",      "Copyright",       "DateTimeOriginal", "DateTimeDigitized",
    "UserComment", "PixelXDimension", "PixelYDimension"};
constexpr std::array<const char*, 3> kExifDateAttributes = {"DateTime", "DateTimeOriginal",
                                                            "DateTimeDigitized"};
constexpr std::array<const char*, 5> kIptcDateFields = {
    "Date Created", "Date Released", "Time Released", "Reference Date", "Time Created"};

template <std::size_t N> std::array<QString, N> texts(const std::array<const char*, N>& from) {
    std::array<QString, N> to;
    for (std::size_t i = 0; i < N; ++i)
        to[i] = QString::fromLatin1(from[i]);
    return to;
}

} // namespace

// Filled at load as well, so that code run before the window's set-up (the batch engine in its
// tests, a tool) sees the same tables; subInitMetadata fills them again at start-up.
std::array<QString, 11> gEditableExifAttributes = texts(kEditableExifAttributes);
std::array<QString, 3> gExifDateAttributes = texts(kExifDateAttributes);
std::array<QString, 5> gIptcDateFields = texts(kIptcDateFields);
QString gSoftwareName = QStringLiteral("Quillomar");
std::uint8_t gMetadataTab = 0;

void subInitMetadata() {
    gSoftwareName = QStringLiteral("Quillomar");
    gEditableExifAttributes = texts(kEditableExifAttributes);
    gExifDateAttributes = texts(kExifDateAttributes);
    gIptcDateFields = texts(kIptcDateFields);
}

namespace {

template <std::size_t N> bool inTable(const std::array<QString, N>& table, const QString& name) {
    const QString wanted = name.trimmed().toLower();
    for (const QString& entry : table)
        if (!entry.isEmpty() && entry.toLower() == wanted)
            return true;
    return false;
}

} // namespace

bool fncIsEditableEXIF(const QString& name) {
    return inTable(gEditableExifAttributes, name);
}
bool fncIsEXIFDate(const QString& name) {
    return inTable(gExifDateAttributes, name);
}
bool fncIsIPTCDate(const QString& caption) {
    return inTable(gIptcDateFields, caption);
}

bool fncKeyNotInList(const MetadataList& list, const QString& key) {
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.RowKey(row) == key)
            return false;
    return true;
}

std::optional<int> fncUrgencyFromText(const QString& text) {
    if (text.trimmed().compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
        return 0;
    static const QRegularExpression leading(QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+))"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    const double number = std::nearbyint(match.captured(0).trimmed().toDouble());
    if (!(number >= 0 && number <= 8))
        return std::nullopt;
    return int(number);
}

} // namespace modMetadata
