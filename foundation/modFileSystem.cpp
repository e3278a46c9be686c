/*
 * Path and file-name helpers: splitting names at their last dot or slash, wildcard-aware existence
 * tests, a key filter for file names, fitting text into a UTF-8 byte budget and reserving a fresh
 * numbered file. The existence tests go through firstMatch, which resolves '*' and '?' in the last
 * path part to the first match by name. fncReserveRandomFile relies on fncFittedToBytes to keep
 * the names it makes within kMaxNameBytes.
 */
#include "modFileSystem.h"

#include "modUserMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace modFileSystem {
namespace {

// The first entry the path finds, in name order; an invalid QFileInfo when it finds none.
QFileInfo firstMatch(const QString& path) {
    // Only the last path part is read as a pattern, so wildcards in folder names are taken
    // literally. A dangling symbolic link counts as found.
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')))
        return info.exists() || info.isSymLink() ? info : QFileInfo();
    const QFileInfoList found = info.dir().entryInfoList(
        {name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return found.isEmpty() ? QFileInfo() : found.first();
}

} // namespace

QString fncGetTempFolder() {
    QString folder = QDir::tempPath();
    fncAddBackslash(folder);
    return folder;
}

QString fncTrimNull(const QString& text) {
    // Cuts at the first NUL character; text without one is returned whole.
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString fncGetFileExtension(const QString& text) {
    // With no dot, lastIndexOf gives -1 and mid(0) returns the whole text. Example: "a.b.jpg"
    // gives "jpg".
    return text.mid(text.lastIndexOf(QLatin1Char('.')) + 1);
}

QString fncStripExtension(const QString& text) {
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

QString fncGetFolderPart(const QString& text) {
    // With no slash the result is empty; otherwise it keeps the trailing slash. Example:
    // "/x/y.jpg" gives "/x/".
    return text.left(text.lastIndexOf(QLatin1Char('/')) + 1);
}

// A blank path is left unchanged and an empty text is returned; otherwise the path is changed in
// place and also returned.
QString fncAddBackslash(QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return QString();
    if (!trimmed.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

void subCreateFolder(const QString& folder) {
    // mkdir creates only the last level, so a missing parent or a folder that already exists also
    // brings the message.
    if (folder.trimmed().isEmpty() || !QDir().mkdir(folder))
        modUserMessage::subShowMessage(QStringLiteral("Error creating directory"),
                                       modUserMessage::MessageIcon::None);
}

bool fncFileExists(const QString& path) {
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo found = firstMatch(path);
    // Hidden files, folders and dangling links all count as not existing here.
    return found.exists() && found.isFile() && !found.isHidden();
}

bool fncPathExists(const QString& path, bool admitFolders) {
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo found = firstMatch(path);
    // Unlike fncFileExists, hidden entries count here, and folders count only with admitFolders.
    return found.exists() && (!found.isDir() || admitFolders);
}

// Each of the ten listed characters is replaced by 0; every other code passes unchanged.
void subFileNameKeyFilter(int& keyAscii) {
    switch (keyAscii) {
    case '"':
    case '&':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
        keyAscii = 0;
        break;
    default:
        break;
    }
}

// Counts UTF-8 bytes per character and takes a surrogate pair as one, so a character is never
// split. Example: "aé€" with a budget of 4 gives "aé" (1 + 2 bytes), because the 3-byte euro sign
// would make 6.
QString fncFittedToBytes(const QString& text, int bytes) {
    int used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const qsizetype width = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const int size = int(QStringView(text).mid(end, width).toUtf8().size());
        if (used + size > bytes)
            break;
        used += size;
        end += width;
    }
    return text.left(end);
}

QString fncReserveRandomFile(const QString& folder, const QString& prefix, const QString& suffix) {
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    // Room for the number: the sequential fallback reaches 19998, which has five digits.
    constexpr int kNumberBytes = 5;
    const QString stem = QDir(folder).filePath(
        fncFittedToBytes(prefix, kMaxNameBytes - kNumberBytes - int(suffix.toUtf8().size())));
    auto* random = QRandomGenerator::global();
    // The first 64 tries pick random numbers from 0 to 9998, then numbers run upward from 9999.
    // NewOnly makes a create fail when the name already exists, and a created file stays on disk,
    // empty, so its name remains taken. The loop stops early once the folder is not writable, and
    // an empty result means no file was made.
    for (int attempt = 0; attempt < 10000 + 64; ++attempt) {
        const int r = attempt < 64 ? int(random->bounded(9999)) : 9999 + attempt - 64;
        QFile file(stem + QString::number(r) + suffix);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        if (!QFileInfo(folder).isWritable())
            break;
    }
    return {};
}

} // namespace modFileSystem
