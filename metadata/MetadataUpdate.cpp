// Changing and deleting metadata: the box is changed, then the metadata is written into the
// image's own file in place. Pixels are never re-encoded, so other pages of a TIFF, the layers of
// a PSD and the maker note stay as they are.
#include "ImageBox.h"
#include "IptcFields.h"
#include "MetadataDates.h"
#include "MetadataList.h"
#include "modFileSystem.h"
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"
#include "modUserMessage.h"

#include <QRegularExpression>
#include <cmath>

namespace modMetadata {

namespace {

const QString kUpdateRoutine = QStringLiteral("modMetadata.fncUpdateAttribute");
const QString kDeleteRoutine = QStringLiteral("modMetadata.fncDeleteAttribute");
const QString kClearListRoutine = QStringLiteral("modMetadata.fncDeleteIPTC_Keywords_suppCat");

// Formats whose files take a metadata change in place.
bool takesMetadata(const QString& path) {
    static const QStringList kExtensions = {"jpeg", "jpg", "jpe", "tif", "tiff", "psd"};
    return kExtensions.contains(modFileSystem::fncGetFileExtension(path).toLower());
}

void report(const QString& description, long number, const QString& routine) {
    modGlobalErrorHandling::subReportError(description, number, 0, routine);
}

// Refuses a file whose format cannot take the change before anything is touched.
bool checkFormat(const QString& path, const QString& routine) {
    if (takesMetadata(path))
        return true;
    report(QStringLiteral("EXIF and IPTC changes are written into JPEG, TIFF and PSD files only; "
                          "%1 is none of them, and nothing was changed.")
               .arg(path),
           long(ImageBoxErrorCode::UnsupportedFormat), routine);
    return false;
}

bool writeInPlace(ImageBox& box, const QString& path, const QString& routine) {
    if (box.WriteMetadata(path))
        return true;
    report(box.LastError().description, box.LastError().number, routine);
    return false;
}

void stampSoftware(ImageBox& box) {
    box.ExifSetTag(QStringLiteral("Software"), gSoftwareName);
}

std::optional<QString> replaceIptcList(const QString& path, const QStringList& items, int maxBytes,
                                       const QString& what, ImageBox& box,
                                       void (ImageBox::*clear)(),
                                       void (ImageBox::*add)(const QString&),
                                       std::optional<int> urgency) {
    for (const QString& item : items) {
        if (item.toUtf8().size() > maxBytes) {
            modUserMessage::subShowMessage(
                QStringLiteral("The %1 \"%2\" is longer than the %3 bytes IPTC allows; "
                               "nothing was changed.")
                    .arg(what, item, QString::number(maxBytes)),
                modUserMessage::MessageIcon::Exclamation);
            return std::nullopt;
        }
    }
    (box.*clear)();
    for (const QString& item : items)
        (box.*add)(item);
    if (urgency)
        box.setIptcUrgency(*urgency);
    if (!writeInPlace(box, path, QStringLiteral("FrmMain.subUpdateIPTC")))
        return std::nullopt;
    return items.join(QLatin1Char(','));
}

} // namespace

std::optional<int> fncValueByteLimit(std::uint8_t kind, const QString& name) {
    if (kind == std::uint8_t(MetadataKind::Exif))
        return std::nullopt;
    // IIM gives the category three characters; a longer one would be cut by readers.
    const iptcfields::FieldRow* row = iptcfields::fncFindField(name);
    if (row && row->access == iptcfields::Access::Text && row->field == IptcField::Category)
        return kMaxCategoryCodeBytes;
    return std::nullopt;
}

std::optional<QString> fncValueRefusal(std::uint8_t kind, const QString& name,
                                       const QVariant& value) {
    const QString text = value.toString();
    if (kind == std::uint8_t(MetadataKind::Exif)) {
        if (fncIsEXIFDate(name) && !metadatadates::fncDateTimeOf(value))
            return QStringLiteral("\"%1\" is no valid date for %2.").arg(text, name);
        return std::nullopt;
    }
    const iptcfields::FieldRow* row = iptcfields::fncFindField(name);
    if (!row)
        return std::nullopt;
    const std::optional<int> limit = fncValueByteLimit(kind, name);
    if (limit && text.trimmed().toUtf8().size() > *limit)
        return QStringLiteral("The category \"%1\" is longer than the three characters IPTC "
                              "allows.")
            .arg(text.trimmed());
    // A date or time field takes what reads as one, or nothing (which clears it).
    ImageBox scratch;
    if (!iptcfields::fncWriteValue(scratch, *row, value))
        return QStringLiteral("\"%1\" is no valid date or time for %2.").arg(text, name);
    return std::nullopt;
}

bool fncTellIfRefused(std::uint8_t kind, const QString& name, const QVariant& value) {
    // What the user typed or a template holds is told back as a plain message, not as a fault.
    const auto refusal = fncValueRefusal(kind, name, value);
    if (refusal)
        modUserMessage::subShowMessage(*refusal + QStringLiteral("\r\nNothing was changed."),
                                       modUserMessage::MessageIcon::Exclamation);
    return refusal.has_value();
}

bool fncUpdateAttribute(const QString& path, std::uint8_t kind, const QString& name,
                        const QVariant& value, ImageBox& box) {
    modGlobalErrorHandling::gCurrentActivity = QStringLiteral("Updating metadata attribute");
    if (!checkFormat(path, kUpdateRoutine))
        return false;
    if (fncTellIfRefused(kind, name, value))
        return false;

    if (kind != std::uint8_t(MetadataKind::Exif)) {
        // Keywords, supplemental categories and unknown captions change nothing here.
        if (const iptcfields::FieldRow* row = iptcfields::fncFindField(name))
            iptcfields::fncWriteValue(box, *row, value);
    } else {
        QString text = value.toString();
        if (fncIsEXIFDate(name))
            text = box.ExifDateText(*metadatadates::fncDateTimeOf(value));
        if (!box.ExifSetTag(name, text))
            return false;
        stampSoftware(box);
    }
    return writeInPlace(box, path, kUpdateRoutine);
}

bool fncDeleteAttribute(const QString& name, ImageBox& box, MetadataList& list) {
    modGlobalErrorHandling::gCurrentActivity =
        QStringLiteral("Deleting exif attribute from the selected file");
    const int row = list.SelectedRow();
    if (row < 0) {
        report(QStringLiteral("No attribute is selected."),
               long(ImageBoxErrorCode::InvalidArgument), kDeleteRoutine);
        return false;
    }
    const QString path = list.Tag;
    if (!checkFormat(path, kDeleteRoutine))
        return false;
    if (!box.HasImage() && !box.LoadFile(path)) {
        report(box.LastError().description, box.LastError().number, kDeleteRoutine);
        return false;
    }
    if (!box.ExifDeleteTag(name))
        return false;
    stampSoftware(box);
    if (!writeInPlace(box, path, kDeleteRoutine))
        return false;
    list.removeRow(row);
    return true;
}

bool fncDeleteIPTC_Keywords_suppCat(const QString& path, const QString& caption, ImageBox& box) {
    if (caption == QLatin1String("Keywords"))
        box.IptcClearKeywords();
    else if (caption == QLatin1String("Supplemental Categories"))
        box.IptcClearSupplementalCategories();
    else
        return false;
    return writeInPlace(box, path, kClearListRoutine);
}

std::optional<QString> fncReplaceIptcKeywords(const QString& path, const QStringList& keywords,
                                              ImageBox& box) {
    return replaceIptcList(path, keywords, kMaxKeywordBytes, QStringLiteral("keyword"), box,
                           &ImageBox::IptcClearKeywords, &ImageBox::IptcAddKeyword, std::nullopt);
}

std::optional<QString> fncReplaceIptcCategories(const QString& path, const QStringList& categories,
                                                const QString& urgency, ImageBox& box) {
    const std::optional<int> level = fncUrgencyFromText(urgency);
    if (!level) {
        modUserMessage::subShowMessage(
            QStringLiteral("The urgency \"%1\" is neither a digit from 1 to 8 nor None; "
                           "nothing was changed.")
                .arg(urgency),
            modUserMessage::MessageIcon::Exclamation);
        return std::nullopt;
    }
    return replaceIptcList(
        path, categories, kMaxCategoryBytes, QStringLiteral("supplemental category"), box,
        &ImageBox::IptcClearSupplementalCategories, &ImageBox::IptcAddSupplementalCategory, level);
}

} // namespace modMetadata
