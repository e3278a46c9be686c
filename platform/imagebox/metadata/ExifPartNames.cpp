#include "ExifPartNames.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>
#include <exiv2/exiv2.hpp>

namespace exifpartnames {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

// Where the program's tag names differ from the metadata library's.
struct NameAlias {
    const char* library;
    const char* program;
};
constexpr std::array<NameAlias, 6> kNameAliases = {
    {{"ExifTag", "ExifOffset"},
     {"GPSTag", "GPSInfo"},
     {"InteroperabilityTag", "InteroperabilityOffset"},
     {"FlashpixVersion", "FlashPixVersion"},
     {"RelatedSoundFile", "RelatedAudioFile"},
     {"Thresholding", "Threshholding"}}};

bool startsWith(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

} // namespace

QString programName(const std::string& libraryName) {
    for (const auto& alias : kNameAliases)
        if (libraryName == alias.library)
            return QString::fromLatin1(alias.program);
    return QString::fromStdString(libraryName);
}

std::string libraryName(const QString& programName) {
    const QByteArray latin = programName.trimmed().toLatin1();
    for (const auto& alias : kNameAliases)
        if (latin == alias.program)
            return alias.library;
    return latin.toStdString();
}

QString directoryWords(const std::string& group) {
    if (group == "Image")
        return {};
    if (group == "Photo")
        return tr("the camera settings");
    if (group == "GPSInfo")
        return tr("the GPS position");
    if (group == "Iop")
        return tr("the interoperability information");
    if (group == "Thumbnail")
        return tr("the thumbnail");
    // Further pictures a camera or a converter stores: sub-images of the main directory, the
    // directories chained after the thumbnail's.
    if (startsWith(group, "SubImage") || startsWith(group, "SubThumb") ||
        startsWith(group, "Image"))
        return tr("the extra pictures stored with the EXIF");
    try {
        if (Exiv2::ExifTags::isMakerGroup(group))
            return tr("the maker note");
    } catch (const std::exception&) {
    }
    return tr("the camera's own %1 directory").arg(QString::fromStdString(group));
}

QString valueWords(const std::string& group, const std::string& tag, TagNames names) {
    const bool standard = group == "Image" || group == "Photo" || group == "GPSInfo" ||
                          group == "Iop" || group == "Thumbnail";
    if (!standard)
        return directoryWords(group);
    const QString program = programName(tag);
    const QString shown = names ? names(program) : program;
    return group == "Thumbnail" ? tr("Thumbnail %1").arg(shown) : shown;
}

QString keyWords(const std::string& key, TagNames names) {
    // Family, group and tag, each after a dot.
    const std::size_t groupAt = key.find('.');
    const std::size_t tagAt = groupAt == std::string::npos ? groupAt : key.find('.', groupAt + 1);
    if (tagAt == std::string::npos)
        return QString::fromStdString(key);
    return valueWords(key.substr(groupAt + 1, tagAt - groupAt - 1), key.substr(tagAt + 1), names);
}

QString joinedWords(const QStringList& words) {
    if (words.size() < 2)
        return words.value(0);
    return tr("%1 and %2")
        .arg(words.mid(0, words.size() - 1).join(QStringLiteral(", ")), words.back());
}

} // namespace exifpartnames
