/*
 * Keeps TEMP tidy across one run. subRemember records every file name in the folder, with no
 * pattern filter, and must be called first; otherwise mFolder stays empty and nothing is listed.
 * At exit, fncClean removes only the TIFF and JPEG files that were not in that record.
 */
#include "TempFolderCleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QStringList& runFilePatterns() {
    static const QStringList patterns{QStringLiteral("*.tif"), QStringLiteral("*.tiff"),
                                      QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")};
    return patterns;
}

QStringList filesIn(const QString& folder, const QStringList& patterns) {
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    // Hidden and system files are included so the start record covers them too. Links are left
    // out, and name filters are case-insensitive unless QDir::CaseSensitive is given.
    return dir.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
}

} // namespace

void TempFolderCleanup::subRemember(const QString& folder) {
    mFolder = folder;
    const QStringList names = filesIn(folder, {});
    mAtStart = QSet<QString>(names.begin(), names.end());
}

QStringList TempFolderCleanup::fncFilesToRemove() const {
    QStringList result;
    for (const QString& name : filesIn(mFolder, runFilePatterns())) {
        if (mAtStart.contains(name))
            continue;
        result << QDir(mFolder).filePath(name);
    }
    return result;
}

int TempFolderCleanup::fncClean() const {
    int removed = 0;
    for (const QString& path : fncFilesToRemove()) {
        // Never follow a link out of the folder, and leave anything that is not a plain file.
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isFile())
            continue;
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}
