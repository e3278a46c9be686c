/*
 * Carries out the metadata panel's commands on the file shown in the image box: the two button
 * bars dispatch by index to editing, adding, deleting and clearing attributes, and to .ffo import
 * and export. Every change that writes follows the same order: fncFileTakesChange checks the file,
 * the box or modMetadata writes it, and then subFileWritten refreshes the EXIF list and tells the
 * dialogs, or subChangeFailed reloads the box and reports the error. Names, values and the
 * dialog's answer pass through the modMetadata globals, and gMetadataTab picks which list a shared
 * command works on.
 */
#include "MetadataPanel.h"

#include "AttributeExchange.h"
#include "DialogService.h"
#include "FileFilters.h"
#include "ImageBox.h"
#include "MetadataDates.h"
#include "MetadataList.h"
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"
#include "modUserMessage.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>

using modGlobalErrorHandling::gCurrentActivity;
using modUserMessage::MessageIcon;

namespace {

// Description and pattern are joined by "|" and turned into a Qt filter by fncQtFilters.
const QString kIptcFilter = QStringLiteral("IPTC File Info (*.ffo)|*.ffo");
const QString kKeywords = QStringLiteral("Keywords");
const QString kCategories = QStringLiteral("Supplemental Categories");

// Gives the lower-case suffix after the last dot: "Photo.JPG" gives "jpg", and a name without a
// dot gives an empty text, which no extension list contains.
QString extensionOf(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

bool askYesNo(const QString& text) {
    return shell::fncMsgBox(text, shell::MsgButtons::YesNo, shell::MsgIcon::Information) ==
           shell::MsgAnswer::Yes;
}

void tell(const QString& text, MessageIcon icon = MessageIcon::Exclamation) {
    modUserMessage::subShowMessage(text, icon);
}

// A file whose mode grants no one write permission is write-protected by its owner, also for a
// user whom the system would let write anyway (the superuser).
bool writeProtected(const QFileInfo& info) {
    constexpr QFile::Permissions anyWrite =
        QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // isWritable reflects the process's own access; the mode check adds the case where the mode
    // grants no write bit at all.
    return !info.isWritable() || !(info.permissions() & anyWrite);
}

} // namespace

// Only references are held, so the lists, the box and the dialogs must outlive the panel.
MetadataPanel::MetadataPanel(MetadataList& exifList, MetadataList& iptcList, ImageBox& box,
                             MetadataPanelDialogs& dialogs)
    : mExif(exifList), mIptc(iptcList), mBox(box), mDialogs(dialogs) {}

QString MetadataPanel::fncShownPath() const {
    return mBox.Tag;
}

bool MetadataPanel::fncFileTakesChange(const QString& path) const {
    const QFileInfo info(path);
    const QString name = QDir::toNativeSeparators(path);
    static const QStringList kHolders = {QStringLiteral("jpeg"), QStringLiteral("jpg"),
                                         QStringLiteral("jpe"),  QStringLiteral("tif"),
                                         QStringLiteral("tiff"), QStringLiteral("psd")};
    // The checks run in order and only the first problem found is reported; a missing file, for
    // example, is never also called write-protected.
    QString problem;
    if (!info.exists())
        problem = QStringLiteral("The file %1 is no longer there.").arg(name);
    else if (!info.isFile())
        problem = QStringLiteral("%1 is not an image file.").arg(name);
    else if (!kHolders.contains(extensionOf(path)))
        problem = QStringLiteral("EXIF and IPTC changes are written into JPEG, TIFF and PSD files "
                                 "only; %1 is none of them.")
                      .arg(name);
    else if (writeProtected(info))
        problem = QStringLiteral("The file %1 is write-protected.").arg(name);
    else if (!QFileInfo(info.absolutePath()).isWritable())
        problem = QStringLiteral("The folder of %1 is write-protected.").arg(name);
    if (problem.isEmpty())
        return true;
    tell(problem + QStringLiteral("\r\nNothing was changed."));
    return false;
}

// The error description is taken first. Then the box is reloaded from path, so it follows the file
// again instead of holding the change that failed.
void MetadataPanel::subChangeFailed(const QString& what, const QString& path) {
    const QString reason = mBox.LastError().description;
    mBox.ReadMetadata(path);
    tell(reason.isEmpty() ? what : what + QStringLiteral("\r\n") + reason, MessageIcon::Critical);
}

// Every row with that caption is set, not only the first.
void MetadataPanel::subSetIptcRow(const QString& caption, const QString& value) {
    for (int row = 0; row < mIptc.rowCount(); ++row)
        if (mIptc.RowText(row) == caption)
            mIptc.SetRowValue(row, value);
}

void MetadataPanel::subRefillExifList(const QString& path) {
    mBox.ReadMetadata(path);
    // The list is emptied before it is read again, so its rows are not appended twice.
    mExif.removeRows(0, mExif.rowCount());
    modMetadata::ReadFileEXIFInfo(mBox, mExif, path);
}

void MetadataPanel::subFileWritten(const QString& path) {
    // The selected row's tag is remembered before the refill, because removing the rows drops the
    // selection; the first row with the same tag is selected again afterwards.
    const int selected = mExif.SelectedRow();
    const QString tag = selected >= 0 ? mExif.RowTag(selected) : QString();
    subRefillExifList(path);
    for (int row = 0; !tag.isEmpty() && row < mExif.rowCount(); ++row) {
        if (mExif.RowTag(row) != tag)
            continue;
        mExif.Selection()->select(mExif.index(row, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        break;
    }
    // The dialogs are told last, once the list already shows the written file.
    mDialogs.subFileWritten(path);
}

// ---- The two bars ---------------------------------------------------------------------------

void MetadataPanel::cmdEXIFBar_Click(int Index) {
    // The button index order is edit, add, delete, clear, load template, save template.
    switch (Index) {
    case 0:
        subEditAttribute();
        break;
    case 1:
        subAddExifAttribute();
        break;
    case 2:
        subDeleteAttribute();
        break;
    case 3:
        subClearAllAttributes();
        break;
    case 4:
        // The template's pairs go into the shown file, which must be able to take them.
        if (fncShownPath().isEmpty() || !fncFileTakesChange(fncShownPath()))
            return;
        // The list's tag names the file the template's pairs go into.
        mExif.Tag = fncShownPath();
        modMetadata::fncOpenEXIF(mExif, mBox);
        break;
    case 5:
        modMetadata::fncSaveEXIF(mExif, mBox);
        break;
    default:
        break;
    }
}

void MetadataPanel::cmdIPTCBar_Click(int Index) {
    // The index order is edit, import .ffo, export .ffo, delete, clear; the IPTC bar has no add
    // button.
    switch (Index) {
    case 0:
        subEditAttribute();
        break;
    case 1:
        subImportIptcFile();
        break;
    case 2:
        subExportIptcFile();
        break;
    case 3:
        subDeleteAttribute();
        break;
    case 4:
        subClearAllAttributes();
        break;
    default:
        break;
    }
}

// ---- IPTC files -----------------------------------------------------------------------------

void MetadataPanel::subImportIptcFile() {
    const QString path = fncShownPath();
    if (mIptc.rowCount() == 0 || path.isEmpty() || !fncFileTakesChange(path))
        return;
    // Asks only when the box already holds an IPTC record; with none there is nothing to replace.
    if (mBox.HasImage() && mBox.HasIptc() &&
        !askYesNo(QStringLiteral("Loading a .ffo file will replace all IPTC metadata of the "
                                 "current image.\r\nDo you want to continue?")))
        return;
    shell::FileRequest request;
    request.title = QStringLiteral("Open IPTC .ffo file");
    request.filters = shell::fncQtFilters(kIptcFilter);
    const shell::FileAnswer answer = shell::dialogs().openFile(request);
    if (!answer.accepted || answer.fileName.isEmpty())
        return;
    // The .ffo goes into the box first; the image file is written only after it loaded and brought
    // fields.
    if (!mBox.IptcLoadFile(answer.fileName)) {
        tell(mBox.LastError().description + QStringLiteral("\r\nNothing was changed."));
        return;
    }
    // A record without fields changes nothing in the file; the box follows the file again.
    if (!mBox.HasIptc()) {
        mBox.ReadMetadata(path);
        return;
    }
    if (!mBox.WriteMetadata(path)) {
        subChangeFailed(QStringLiteral("The IPTC record could not be stored in the image."), path);
        return;
    }
    // The IPTC list is rebuilt from the written file, and subFileWritten then refreshes the EXIF
    // list.
    mIptc.removeRows(0, mIptc.rowCount());
    modMetadata::ReadFileIPTCInfo(mBox, mIptc, path);
    subFileWritten(path);
}

void MetadataPanel::subExportIptcFile() {
    // Export writes only the .ffo and not the image, so the file checks are skipped.
    if (mIptc.rowCount() == 0 || !mBox.HasImage())
        return;
    shell::FileRequest request;
    request.title = QStringLiteral("Save IPTC Information");
    request.filters = shell::fncQtFilters(kIptcFilter);
    const shell::FileAnswer answer = shell::dialogs().askSaveFile(request);
    if (!answer.accepted || answer.fileName.isEmpty())
        return;
    QString fileName = answer.fileName;
    // The extension check ignores case: "info.FFO" is kept, "info" becomes "info.ffo" and
    // "info.txt" becomes "info.txt.ffo".
    if (!fileName.right(4).toLower().endsWith(QLatin1String(".ffo")))
        fileName += QStringLiteral(".ffo");
    if (!mBox.IptcSaveFile(fileName))
        tell(mBox.LastError().description, MessageIcon::Critical);
}

// ---- Add, delete, clear, edit ---------------------------------------------------------------

void MetadataPanel::subAddExifAttribute() {
    gCurrentActivity = QStringLiteral("Adding new metadata attribute!");
    const QString path = fncShownPath();
    static const QStringList kTakesNew = {QStringLiteral("jpeg"), QStringLiteral("jpg"),
                                          QStringLiteral("tif"), QStringLiteral("tiff")};
    // Tab 1 returns at once, and so do files outside this narrower set: a .jpe or .psd file passes
    // fncFileTakesChange but gains no new attributes.
    if (path.isEmpty() || modMetadata::gMetadataTab == 1 || !kTakesNew.contains(extensionOf(path)))
        return;
    if (!fncFileTakesChange(path))
        return;
    // Cleared before the dialog and again at the end, so only an acceptance in this dialog counts
    // and none is left over for the next command.
    modMetadata::gAttributeAccepted = false;
    mDialogs.subShowNewAttribute(mExif);
    if (modMetadata::gAttributeAccepted &&
        !modMetadata::fncTellIfRefused(std::uint8_t(modMetadata::MetadataKind::Exif),
                                       modMetadata::gAttributeName, modMetadata::gAttributeValue)) {
        const QString name = modMetadata::gAttributeName;
        const QVariant value = modMetadata::gAttributeValue;
        if (modMetadata::fncUpdateAttribute(path, std::uint8_t(modMetadata::MetadataKind::Exif),
                                            name, value, mBox)) {
            // A date-time shows month first with seconds and AM/PM, as elsewhere in the list;
            // other values show as their text.
            const QString shown = value.typeId() == QMetaType::QDateTime
                                      ? metadatadates::fncShownDateTime(value.toDateTime())
                                      : value.toString();
            // The name serves as text, key and tag alike, so the new row is editable and deletable
            // like one read from the file.
            mExif.AddRow(name, shown, name, name);
            subFileWritten(path);
        } else {
            subChangeFailed(QStringLiteral("The attribute %1 could not be added.").arg(name), path);
        }
    }
    modMetadata::gAttributeAccepted = false;
}

void MetadataPanel::subDeleteAttribute() {
    gCurrentActivity = QStringLiteral("Deleting metadata EXIF/IPTC attribute");
    const QString path = fncShownPath();
    if (modMetadata::gMetadataTab == 0) {
        const int row = mExif.SelectedRow();
        if (mExif.rowCount() == 0 || row < 0)
            return;
        // Only what the user may edit may go: the other attributes describe the file itself.
        if (mExif.RowKey(row).isEmpty()) {
            tell(QStringLiteral("\"%1\" is not an editable attribute and cannot be removed.")
                     .arg(mExif.RowText(row)),
                 MessageIcon::Information);
            return;
        }
        if (!fncFileTakesChange(path))
            return;
        // The tag, not the shown text, names the attribute handed to fncDeleteAttribute.
        modMetadata::gAttributeName = mExif.RowTag(row);
        if (!modMetadata::fncDeleteAttribute(modMetadata::gAttributeName, mBox, mExif))
            subChangeFailed(QStringLiteral("Error deleting attribute"), path);
        else
            subFileWritten(path);
        return;
    }
    const int row = mIptc.SelectedRow();
    // An IPTC row with an empty value has nothing to delete.
    if (mIptc.rowCount() == 0 || row < 0 || mIptc.RowValue(row).trimmed().isEmpty())
        return;
    if (!fncFileTakesChange(path))
        return;
    modMetadata::gAttributeName = mIptc.RowText(row);
    // The two lists have their own delete; any other field is cleared by writing an empty text.
    const bool done =
        modMetadata::gAttributeName == kKeywords || modMetadata::gAttributeName == kCategories
            ? modMetadata::fncDeleteIPTC_Keywords_suppCat(path, modMetadata::gAttributeName, mBox)
            : modMetadata::fncUpdateAttribute(path, std::uint8_t(modMetadata::MetadataKind::Iptc),
                                              modMetadata::gAttributeName, QString(), mBox);
    if (!done) {
        subChangeFailed(QStringLiteral("Error deleting the attribute!"), path);
        return;
    }
    // The row keeps its caption, and only its value is blanked, and only after the write
    // succeeded.
    mIptc.SetRowValue(row, QString());
    subFileWritten(path);
}

void MetadataPanel::subClearAllAttributes() {
    gCurrentActivity = QStringLiteral("Clear all EXIF/IPTC Metadata");
    const QString path = fncShownPath();
    const bool exif = modMetadata::gMetadataTab == 0;
    MetadataList& list = exif ? mExif : mIptc;
    if (list.rowCount() == 0 || path.isEmpty() || !fncFileTakesChange(path))
        return;
    const QString question =
        exif ? QStringLiteral("All EXIF metadata available in the current image will be deleted!"
                              "\r\nThe orientation is kept, so the photo stays upright."
                              "\r\nDo you want to continue?")
             : QStringLiteral("All IPTC metadata available in the current image will be deleted!"
                              "\r\nDo you want to continue?");
    if (!askYesNo(question) || !mBox.HasImage())
        return;
    // Only the box is cleared here; the file changes with WriteMetadata below.
    if (exif)
        mBox.ExifClearAll();
    else
        mBox.IptcClearAll();
    // The writer keeps what a TIFF needs to stay readable (its layout tags and directory
    // pointers), and the box an orientation that turns the photo; the EXIF list and the window
    // show what is left, read back from the file.
    if (!mBox.WriteMetadata(path)) {
        subChangeFailed(QStringLiteral("The metadata could not be cleared."), path);
        return;
    }
    // IPTC rows keep their captions with empty values; the EXIF list is refilled from the file by
    // subFileWritten.
    if (!exif)
        for (int row = 0; row < mIptc.rowCount(); ++row)
            mIptc.SetRowValue(row, QString());
    subFileWritten(path);
}

void MetadataPanel::subEditAttribute() {
    gCurrentActivity = QStringLiteral("Editing EXIF/IPTC Metadata");
    const QString path = fncShownPath();
    const bool exif = modMetadata::gMetadataTab == 0;
    MetadataList& list = exif ? mExif : mIptc;
    const int row = list.SelectedRow();
    if (list.rowCount() == 0 || row < 0 || path.isEmpty())
        return;
    // EXIF rows without a key are not editable and end here without a message.
    if (exif && list.RowKey(row).isEmpty())
        return;
    // EXIF attributes are named by their tag, IPTC fields by the shown caption.
    const QString name = exif ? list.RowTag(row) : list.RowText(row);
    if (!fncFileTakesChange(path))
        return;

    // Categories and keywords open their own dialogs, which write through the callbacks below, and
    // the command returns.
    if (!exif && name == kCategories) {
        mDialogs.subShowCategories(mBox, [this](const QStringList& items, const QString& urgency) {
            return subUpdateIPTC_Category(items, urgency);
        });
        return;
    }
    if (!exif && name == kKeywords) {
        mDialogs.subShowKeywords(
            mBox, [this](const QStringList& items) { return subUpdateIPTC_Keywords(items); });
        return;
    }

    modMetadata::gAttributeName = name;
    // The shown text is turned into the value the edit dialog starts with.
    modMetadata::gAttributeValue = modMetadata::fncExchangeValue(name, list.RowValue(row));
    modMetadata::gAttributeAccepted = false;
    mDialogs.subShowEditAttribute();
    if (modMetadata::gAttributeAccepted) {
        QVariant value = modMetadata::gAttributeValue;
        QString shown = value.toString();
        // IPTC stores dates only, so a QDateTime is reduced to its date: "12/14/2026 3:05:09 PM"
        // becomes 12/14/2026. EXIF keeps the full date-time.
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime when = value.toDateTime();
            if (exif) {
                shown = metadatadates::fncShownDateTime(when);
            } else {
                value = when.date();
                shown = metadatadates::fncShownDate(when.date());
            }
        }
        // A refused value is told as it is, without a second box about a failed change.
        const std::uint8_t kind = exif ? 0 : 1;
        if (!modMetadata::fncTellIfRefused(kind, name, value)) {
            if (modMetadata::fncUpdateAttribute(path, kind, name, value, mBox)) {
                // The row shows the formatted text only after the file was written.
                list.SetRowValue(row, shown);
                subFileWritten(path);
            } else {
                subChangeFailed(QStringLiteral("The attribute %1 could not be changed.").arg(name),
                                path);
            }
        }
    }
    modMetadata::gAttributeAccepted = false;
}

// ---- The lists handed back by the keyword and category dialogs -------------------------------

bool MetadataPanel::subUpdateIPTC_Category(const QStringList& lstSupCats, const QString& Urgency) {
    const QString path = fncShownPath();
    if (path.isEmpty() || !fncFileTakesChange(path))
        return false;
    // A value here holds the text the Supplemental Categories row then shows.
    const auto joined = modMetadata::fncReplaceIptcCategories(path, lstSupCats, Urgency, mBox);
    if (!joined) {
        // Refused before anything changed, or not stored: the box follows the file again.
        mBox.ReadMetadata(path);
        return false;
    }
    subSetIptcRow(kCategories, *joined);
    subFileWritten(path);
    // The bool goes back to the dialog that called.
    return true;
}

bool MetadataPanel::subUpdateIPTC_Keywords(const QStringList& lstKeywords) {
    const QString path = fncShownPath();
    if (path.isEmpty() || !fncFileTakesChange(path))
        return false;
    const auto joined = modMetadata::fncReplaceIptcKeywords(path, lstKeywords, mBox);
    if (!joined) {
        // As for categories, a failure reloads the box from the file.
        mBox.ReadMetadata(path);
        return false;
    }
    subSetIptcRow(kKeywords, *joined);
    subFileWritten(path);
    return true;
}
