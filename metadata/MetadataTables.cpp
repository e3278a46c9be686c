// The attribute tables built at start-up and the predicates over them.
#include "MetadataList.h"
#include "modMetadata.h"

#include <QRegularExpression>
#include <cmath>

namespace modMetadata {

std::array<QString, 11> gEditableExifAttributes;
std::array<QString, 3> gExifDateAttributes;
std::array<QString, 5> gIptcDateFields;
QString gSoftwareName;
std::uint8_t gMetadataTab = 0;

void subInitMetadata() {
    gSoftwareName = QStringLiteral("Quillomar");
    gEditableExifAttributes = {
        "Make",        "Model",           "DateTime",         "ImageDescription",
        "Artist",      "Copyright",       "DateTimeOriginal", "DateTimeDigitized",
        "UserComment", "PixelXDimension", "PixelYDimension"};
    gExifDateAttributes = {"DateTime", "DateTimeOriginal", "DateTimeDigitized"};
    gIptcDateFields = {"Date Created", "Date Released", "Time Released", "Reference Date",
                       "Time Created"};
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
    if (!(number >= 0 && number <= 9))
        return std::nullopt;
    return int(number);
}

} // namespace modMetadata
