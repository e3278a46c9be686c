// The readers that fill the EXIF and IPTC lists from the image in an image box.
#include "ImageBox.h"
#include "IptcFields.h"
#include "MetadataDates.h"
#include "MetadataList.h"
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"

#include <exception>

namespace modMetadata {

namespace {

// The value an EXIF row shows: dates as "M/d/yyyy h:mm:ss AM/PM", coded and rational values in
// words, and the raw text wherever that gives nothing (a value that cannot be decoded included).
QString shownExifValue(const ImageBox& box, const QString& name, const QString& raw) {
    if (fncIsEXIFDate(name)) {
        const QDateTime when = box.ExifTextDate(raw.trimmed());
        return when.isValid() ? metadatadates::fncShownDateTime(when) : raw;
    }
    return fncExifReading(name, raw);
}

} // namespace

QString fncShownExifName(const QString& name) {
    const QString shownName = fncFormattedAttributed(name);
    return shownName.isEmpty() ? name : shownName;
}

void ReadFileEXIFInfo(const ImageBox& box, MetadataList& list, const QString& path) {
    modGlobalErrorHandling::gCurrentActivity =
        QStringLiteral("Reading EXIF information from the selected file!");
    try {
        if (!box.HasImage())
            return;
        list.Tag = path;
        const int count = box.ExifCount();
        for (int i = 0; i < count; ++i) {
            const QString name = box.ExifName(i);
            const QString raw = box.ExifValue(i);
            // Keys stay unique: an attribute reported twice is editable in its first row only.
            const bool editable = fncIsEditableEXIF(name) && list.FindKey(name) < 0;
            list.AddRow(fncShownExifName(name), shownExifValue(box, name, raw),
                        editable ? name : QString(), name);
        }
        // The thumbnail's directory says how its small picture is stored; nothing in it is the
        // photo's to edit.
        for (const ImageBox::ExifAttribute& attribute : box.ExifThumbnailAttributes())
            list.AddRow(QStringLiteral("Thumbnail ") + fncShownExifName(attribute.name),
                        shownExifValue(box, attribute.name, attribute.value), QString(),
                        attribute.name);
    } catch (const std::exception& e) {
        modGlobalErrorHandling::subReportError(QString::fromUtf8(e.what()), 0, 0,
                                               QStringLiteral("modMetadata.ReadFileEXIFInfo"));
    }
}

void ReadFileIPTCInfo(const ImageBox& box, MetadataList& list, const QString& path) {
    modGlobalErrorHandling::gCurrentActivity =
        QStringLiteral("Reading IPTC information from the selected file!");
    try {
        if (!box.HasImage())
            return;
        list.Tag = path;
        for (const iptcfields::FieldRow& row : iptcfields::fncFieldRows()) {
            if (!row.listed)
                continue;
            const int added =
                list.AddRow(QString::fromLatin1(row.caption), iptcfields::fncShownValue(box, row));
            // Every IPTC row is editable; none has a key or a tag.
            list.setData(list.index(added, MetadataList::Attribute),
                         QString::fromLatin1(MetadataList::kEditableIcon), kIconKeyRole);
        }
    } catch (const std::exception& e) {
        modGlobalErrorHandling::subReportError(QString::fromUtf8(e.what()), 0, 0,
                                               QStringLiteral("modMetadata.ReadFileIPTCInfo"));
    }
}

} // namespace modMetadata
