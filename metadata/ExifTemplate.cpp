// EXIF templates: saving the editable rows of the EXIF list, applying a template to the shown image
// and its file, and stamping a template into the batch's working image.
#include "DialogService.h"
#include "FileFilters.h"
#include "ImageBox.h"
#include "MetadataDates.h"
#include "MetadataList.h"
#include "clsFileEXIF.h"
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"
#include "modUserMessage.h"

#include <QFileInfo>
#include <QSet>

namespace modMetadata {

namespace {

void report(const QString& description, const QString& routine) {
    modGlobalErrorHandling::subReportError(description, 0, 0, routine);
}

// The batch applies one template to every image: a fault in it is reported once per template,
// not once per image.
bool firstReportOf(const QString& templatePath) {
    static QSet<QString> reported;
    if (reported.contains(templatePath))
        return false;
    reported.insert(templatePath);
    return true;
}

} // namespace

bool fncSaveEXIF(const MetadataList& list, ImageBox& box) {
    const QString routine = QStringLiteral("modMetadata.fncSaveEXIF");
    if (list.rowCount() == 0 || !box.HasImage())
        return false;

    shell::FileRequest request;
    request.title = QStringLiteral("Save EXIF Information to file");
    request.filters = shell::fncQtFilters(QStringLiteral("EXIF File (*.xiff)|*.xiff"));
    const shell::FileAnswer answer = shell::dialogs().askSaveFile(request);
    QString fileName = answer.accepted ? answer.fileName.trimmed() : QString();
    if (fileName.isEmpty())
        return false;
    if (!fileName.right(5).toLower().endsWith(QLatin1String(".xiff")))
        fileName += QStringLiteral(".xiff");

    int editable = 0;
    for (int row = 0; row < list.rowCount(); ++row)
        if (!list.RowKey(row).isEmpty())
            ++editable;
    // Nothing to write: an existing file of that name is left as it was.
    if (editable == 0) {
        modUserMessage::subShowMessage(
            QStringLiteral("There is no user editable EXIF attributes in this current image!\r\n"
                           "Either create new attribute or select another image having editable "
                           "attribute."),
            modUserMessage::MessageIcon::Information);
        return false;
    }

    clsFileEXIF file;
    if (!file.OpenForWrite(fileName)) {
        report(QStringLiteral("The template %1 cannot be created.").arg(fileName), routine);
        return false;
    }
    for (int row = 0; row < list.rowCount(); ++row)
        if (!list.RowKey(row).isEmpty())
            file.WriteEXIF(list.RowKey(row), list.RowValue(row));
    if (!file.closefile()) {
        report(QStringLiteral("The template %1 could not be written.").arg(fileName), routine);
        return false;
    }
    return true;
}

bool fncOpenEXIF(MetadataList& list, ImageBox& box) {
    const QString routine = QStringLiteral("modMetadata.fncOpenEXIF");
    if (list.rowCount() > 0 &&
        shell::fncMsgBox(QStringLiteral("Loading a .xiff will only overwrite user editable EXIF "
                                        "attributes!\r\nDo you want to continue?"),
                         shell::MsgButtons::YesNo,
                         shell::MsgIcon::Information) != shell::MsgAnswer::Yes)
        return false;

    shell::FileRequest request;
    request.title = QStringLiteral("Open EXIF .xiff file");
    request.filters = shell::fncQtFilters(QStringLiteral("EXIF file (*.xiff)|*.xiff"));
    const shell::FileAnswer answer = shell::dialogs().openFile(request);
    const QString imagePath = list.Tag;
    const QString fileName = answer.accepted ? answer.fileName.trimmed() : QString();
    if (fileName.isEmpty())
        return false;

    clsFileEXIF file;
    if (!file.OpenForRead(fileName)) {
        report(QStringLiteral("The template %1 cannot be read.").arg(fileName), routine);
        return false;
    }
    if (file.fMixedCharsets())
        modUserMessage::subTellMixedCharsets(fileName);
    while (!file.fEof()) {
        QString name;
        QString value;
        if (!file.ReadEXIF(name, value)) {
            report(QStringLiteral("The template %1 ends inside a record.").arg(fileName), routine);
            break;
        }
        // A pair the box refuses, or whose value cannot be converted, is skipped; so is one that
        // names an attribute the user may not set (the layout of the file's own pixels).
        if (!fncIsEditableEXIF(name))
            continue;
        if (!fncUpdateAttribute(imagePath, std::uint8_t(MetadataKind::Exif), name, value, box))
            continue;
        const int row = list.FindKey(name, Qt::CaseInsensitive);
        if (row >= 0) {
            list.SetRowValue(row, value);
            continue;
        }
        list.AddRow(fncExifDisplayName(name.trimmed()), value, name, name);
    }
    file.closefile();
    return true;
}

bool subLoadEXIFFile(const QString& templatePath, ImageBox& box, QString* problem) {
    const QString routine = QStringLiteral("modMetadata.subLoadEXIFFile");
    QString firstProblem;
    const auto fault = [&](const QString& description) {
        if (firstProblem.isEmpty())
            firstProblem = description;
        if (firstReportOf(templatePath))
            report(description, routine);
    };
    clsFileEXIF file;
    if (!file.OpenForRead(templatePath)) {
        fault(QStringLiteral("The template %1 cannot be read.").arg(templatePath));
    } else {
        while (!file.fEof()) {
            QString name;
            QString value;
            if (!file.ReadEXIF(name, value)) {
                fault(QStringLiteral("The template %1 ends inside a record.").arg(templatePath));
                break;
            }
            if (!fncIsEditableEXIF(name))
                continue;
            if (fncIsEXIFDate(name)) {
                const auto when = metadatadates::fncDateTimeOf(value);
                if (!when) {
                    // One bad date skips its pair; the others still reach the image.
                    fault(QStringLiteral("The template %1 holds \"%2\", no valid date for %3.")
                              .arg(templatePath, value, name));
                    continue;
                }
                value = box.ExifDateText(*when);
            }
            if (!box.ExifSetTag(name, value))
                fault(QStringLiteral("The template %1 holds \"%2\", no valid value for %3.")
                          .arg(templatePath, value, name));
        }
        file.closefile();
    }
    box.ExifSetTag(QStringLiteral("Software"), gSoftwareName);
    if (problem)
        *problem = firstProblem;
    return firstProblem.isEmpty();
}

bool subLoadIPTCFile(const QString& templatePath, ImageBox& box, QString* problem) {
    if (box.IptcLoadFile(templatePath))
        return true;
    const QString description = QStringLiteral("The IPTC template %1 cannot be applied: %2")
                                    .arg(templatePath, box.LastError().description);
    if (firstReportOf(templatePath))
        report(description, QStringLiteral("modMetadata.subLoadIPTCFile"));
    if (problem)
        *problem = description;
    return false;
}

} // namespace modMetadata
