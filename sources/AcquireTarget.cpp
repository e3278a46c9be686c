/*
 * Chooses the file for each acquired page and writes it through ImageBox. fncWritePage sets the
 * save options, then sends the page to the basket as a reserved .tif or to disk. Disk paths come
 * from fncSinglePagePath or fncMultiPagePath, whose state (mSingleOffset, mMultiPath) is set on
 * page 1 and reused afterwards, so one object must see an acquisition's pages from 1 upward.
 */
#include "AcquireTarget.h"

#include "ImageBox.h"
#include "modAppPaths.h"
#include "modFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
constexpr int kAcquiredJpegQuality = 75;
} // namespace

QString AcquireTarget::fncJoin(const QString& folder, const QString& name) {
    QString joined = folder.trimmed();
    modFileSystem::fncAddBackslash(joined);
    return joined + name;
}

int AcquireTarget::fncHighestNumber(const QString& folder, const QString& name,
                                    const QString& ext) {
    // Matches the whole file name, case-insensitively, as name, 1 to 9 digits, dot and ext; name
    // and ext are escaped so their dots are literal. With "scan" and "jpg", "Scan12.JPG" counts as
    // 12, while "scan.jpg" and "scan_2.jpg" do not count.
    const QRegularExpression pattern(
        QStringLiteral("^%1(\\d{1,9})\\.%2$")
            .arg(QRegularExpression::escape(name), QRegularExpression::escape(ext)),
        QRegularExpression::CaseInsensitiveOption);
    int highest = 0;
    for (const QString& file : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const auto match = pattern.match(file);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return highest;
}

QString AcquireTarget::fncSinglePagePath(int number, const AcquireChoices& choices) {
    const QString ext = choices.singleFormat.toLower();
    // Computed only on page 1. With scan3.jpg present and overwrite off the offset is 3, so page 1
    // is scan4.jpg and page 2 scan5.jpg.
    if (number == 1)
        mSingleOffset =
            choices.overwrite ? 0 : fncHighestNumber(choices.folder, choices.genericName, ext);
    auto pathOf = [&](int n) {
        return fncJoin(choices.folder, choices.genericName + QString::number(n) + '.' + ext);
    };
    QString path = pathOf(mSingleOffset + number);
    // A file made since the acquisition began (another program) is stepped over as well.
    while (!choices.overwrite && QFileInfo::exists(path))
        path = pathOf(++mSingleOffset + number);
    return path;
}

QString AcquireTarget::fncMultiPagePath(int number, const AcquireChoices& choices) {
    // Later pages go to the file chosen for page 1.
    if (number != 1 && !mMultiPath.isEmpty())
        return mMultiPath;
    const QString ext = choices.multiFormat.toLower();
    mMultiPath = fncJoin(choices.folder, choices.genericName + '.' + ext);
    // With overwrite off, scan.pdf and scan_2.pdf present gives scan_3.pdf.
    for (int n = 2; !choices.overwrite && QFileInfo::exists(mMultiPath); ++n)
        mMultiPath =
            fncJoin(choices.folder, choices.genericName + '_' + QString::number(n) + '.' + ext);
    return mMultiPath;
}

AcquiredPage AcquireTarget::fncWriteBasketPage(ImageBox& box, int number) {
    AcquiredPage page;
    page.toBasket = true;
    const QString folder = basketFolder.isEmpty() ? modAppPaths::fncAcquiredFolder() : basketFolder;
    page.path = modFileSystem::fncReserveRandomFile(folder, QString::number(number) + '_',
                                                    QStringLiteral(".tif"));
    // An empty path means no file could be reserved in the folder.
    if (page.path.isEmpty()) {
        page.error = QStringLiteral("No file could be made in the folder '%1'.").arg(folder);
        return page;
    }
    page.ok = box.SaveFile(page.path);
    if (!page.ok) {
        // The reserved file is removed so a failed save leaves no file behind.
        QFile::remove(page.path);
        page.error = box.LastError().description;
    }
    return page;
}

AcquiredPage AcquireTarget::fncWritePage(ImageBox& box, int number, const AcquireChoices& choices) {
    const bool blackAndWhite = box.ColorFormat == int(ColorFormatCode::MonochromeBW);
    const bool multi = choices.acquireMode == 1 && choices.fileMode == 1;
    box.TiffCompression =
        int(multi && blackAndWhite ? TiffCompressionCode::CcittGroup4 : TiffCompressionCode::None);
    box.JpegQuality = kAcquiredJpegQuality;
    box.JpegProgressive = false;
    box.TransparentFlag = false;
    box.UseLZW = true;
    // Basket pages skip the folder checks below; the options above are already set.
    if (choices.acquireMode == 0)
        return fncWriteBasketPage(box, number);

    AcquiredPage page;
    const QString folder = choices.folder.trimmed();
    // mkpath also succeeds for a folder that already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        page.error = QStringLiteral("The folder '%1' could not be made.").arg(choices.folder);
        return page;
    }
    if (!multi) {
        page.path = fncSinglePagePath(number, choices);
        page.ok = box.SaveFile(page.path);
    } else {
        page.path = fncMultiPagePath(number, choices);
        // Page 1 creates or replaces the file; later pages are appended as PDF or TIFF pages by
        // the path's extension.
        if (number == 1)
            page.ok = box.SaveFile(page.path);
        else if (page.path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            page.ok = box.AppendPdfPage(page.path, QString(), 0);
        else
            page.ok = box.AppendTiffPage(page.path, QString(), 0);
    }
    if (!page.ok)
        page.error = box.LastError().description;
    return page;
}
