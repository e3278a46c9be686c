/*
 * Fills a clsFileInfo from one file on disk and turns its size and dates into display text.
 * setFilePath checks the path, clears the object and calls RefreshInfo. RefreshInfo derives the
 * name, upper-case path, location and extension strings, then takes size, type and dates from
 * subReadListedFacts. fncReadListedFacts uses that same static routine, so lists can read those
 * values without the shared object. fncFormatSize and fncFormatDateTime format numbers and times
 * by the current locale. Of the attribute setters, only ReadOnly and Normal change the file; the
 * others update held flags, and gFileInfo hands out the one shared instance.
 */
#include "clsFileInfo.h"

#include "modUserMessage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QRegularExpression>

namespace {
const QString kNoTargetOS = QStringLiteral("Undefined or Unknown");
// Making a file read-only clears all four write bits; the owner bit alone decides mReadOnly on
// refresh.
constexpr QFileDevice::Permissions kWritePermissions =
    QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup |
    QFileDevice::WriteOther;
} // namespace

void clsFileInfo::setFilePath(const QString& path) {
    // The check runs before ClearFileInfo, so a path that cannot be opened leaves every earlier
    // value in place.
    if (!CheckIfFileExists(path))
        return;
    ClearFileInfo();
    mFilePath = path;
    RefreshInfo();
}

void clsFileInfo::ClearFileInfo() {
    // Assigning a default-constructed object resets each member to its in-class initializer, so
    // the display style is saved first and put back after.
    const quint8 style = mSizeStyle;
    *this = clsFileInfo();
    mSizeStyle = style;
}

void clsFileInfo::RefreshInfo() {
    const QFileInfo info(mFilePath);
    // RefreshInfo may be called on a cleared object or after the file has gone; either way the
    // values stay as they were.
    if (mFilePath.isEmpty() || !info.exists())
        return;

    mName32bit = StripFileFromPath(mFilePath);
    mPath16bit = ConvertLong2Short(mFilePath);
    mName16bit = StripFileFromPath(mPath16bit);
    // The location is the upper-case path minus the upper-case name, keeping the trailing slash:
    // "/home/a/b.txt" gives "/HOME/A/B.TXT", name "B.TXT", location "/HOME/A/" and extension
    // "TXT".
    mLocation = mPath16bit.left(mPath16bit.size() - mName16bit.size());
    mFileExtention = StripFileExtention(mName16bit);

    // The type is looked up once and serves both the type text and the icon.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    ListedFacts facts;
    subReadListedFacts(info, mime, facts);
    mSize = facts.size;
    mSizeText = fncFormatSize(mSize, mSizeStyle);
    mWhenCreated = facts.whenCreated;
    mWhenModified = facts.whenModified;
    mWhenAccessed = facts.whenAccessed;
    mDateCreated = facts.dateCreated;
    mDateModified = facts.dateModified;
    mDateAccessed = facts.dateAccessed;
    mType = facts.type;
    // The specific theme icon is tried first, then the generic one; if the theme has neither, the
    // icon stays null and GetFileIcon draws nothing.
    mIcon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));

    mReadOnly = !(info.permissions() & QFileDevice::WriteOwner);
    mHidden = info.isHidden();
    // These flags have no counterpart on this file system, so each refresh resets them.
    mArchive = mCompressed = mSystem = mTemporary = false;
    // Normal is derived rather than read: it is true only for a writable file whose name does not
    // start with a dot.
    mNormal = !mReadOnly && !mHidden;

    mSizeCompressed = 0;
    mSizeCompressedFormated = QStringLiteral("Not Compressed");
    mTargetOS = kNoTargetOS;
}

QString clsFileInfo::fSizeFormated(quint8 sz) {
    // The style is stored so the next RefreshInfo formats the size the same way.
    mSizeStyle = sz;
    mSizeText = fncFormatSize(mSize, sz);
    return mSizeText;
}

void clsFileInfo::subReadListedFacts(const QFileInfo& info, const QMimeType& mime,
                                     ListedFacts& facts) {
    // The routine touches no member, which is what lets fncReadListedFacts run it on worker
    // threads.
    facts.size = info.size();
    facts.type = fncTypeName(mime, info.fileName());
    // Not every file system keeps a creation time; the last status change is the nearest.
    facts.whenCreated = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    facts.whenModified = info.lastModified();
    facts.whenAccessed = info.lastRead();
    facts.dateCreated = fncFormatDateTime(facts.whenCreated);
    facts.dateModified = fncFormatDateTime(facts.whenModified);
    facts.dateAccessed = fncFormatDateTime(facts.whenAccessed);
}

bool clsFileInfo::fncReadListedFacts(const QString& path, ListedFacts& facts) {
    if (!CheckIfFileExists(path))
        return false;
    const QFileInfo info(path);
    subReadListedFacts(info, QMimeDatabase().mimeTypeForFile(info), facts);
    return true;
}

bool clsFileInfo::CheckIfFileExists(const QString& path) {
    // Only regular files: opening a pipe or a device for reading could wait for ever.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    // A successful read-only open is the readability test; the QFile closes itself when it leaves
    // scope.
    return file.open(QIODevice::ReadOnly);
}

QString clsFileInfo::ConvertLong2Short(const QString& path) {
    if (CheckIfFileExists(path))
        return path.toUpper();
    modUserMessage::subShowMessage(
        path + QStringLiteral("\r\rCould not find this file to convert to 16bit file name."),
        modUserMessage::MessageIcon::Exclamation, QStringLiteral("  File Not Found"));
    return QString();
}

QString clsFileInfo::StripFileFromPath(const QString& path) {
    // lastIndexOf returns -1 when there is no "/", so mid(0) returns the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString clsFileInfo::fncTypeName(const QMimeType& mime, const QString& fileName) {
    // The default type (application/octet-stream) has a generic description, so it is treated as
    // unknown.
    const QString type = mime.isDefault() ? QString() : mime.comment().trimmed();
    if (!type.isEmpty())
        return type;
    // "notes.xyz" gives "XYZ File"; a name without a dot gives " File", which trim turns into
    // "File".
    return (StripFileExtention(fileName).toUpper() + QStringLiteral(" File")).trimmed();
}

QString clsFileInfo::StripFileExtention(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "archive.tar.gz" gives "gz", "name." gives "", and ".bashrc" gives "bashrc" because its dot
    // is at index 0.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

void clsFileInfo::GetFileIcon(QPainter& painter, int x, int y, bool draw) const {
    if (draw && !mIcon.isNull())
        mIcon.paint(&painter, x, y, 32, 32);
}

QString clsFileInfo::fncFormatSize(qint64 bytes, quint8 style) {
    const QLocale locale;
    // Byte counts are grouped ("1,536"); the scaled figures are not ("1000.0KB").
    QLocale scaled = locale;
    scaled.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // A size of -1 gets its own zero text, "0.0KB (0 bytes)", before any scaling.
    if (bytes == -1)
        return scaled.toString(0.0, 'f', 1) + QStringLiteral("KB (0 bytes)");
    const QString wholeBytes = locale.toString(bytes) + QStringLiteral(" bytes");
    if (bytes < 1024)
        return wholeBytes;
    // Whole kibibytes pick the unit and precision: 1536 bytes gives k = 1, so "1.50KB"; 1,048,575
    // bytes gives k = 1023, so 1048575 / 1048576 shows "1.00MB".
    const qint64 k = bytes / 1024;
    QString text;
    if (k < 10)
        text = scaled.toString(bytes / 1024.0, 'f', 2) + QStringLiteral("KB");
    else if (k < 1000)
        text = scaled.toString(bytes / 1024.0, 'f', 1) + QStringLiteral("KB");
    else if (k < 10000)
        text = scaled.toString(bytes / 1048576.0, 'f', 2) + QStringLiteral("MB");
    else if (k < 1000000)
        text = scaled.toString(bytes / 1048576.0, 'f', 1) + QStringLiteral("MB");
    else
        text = scaled.toString(bytes / 1073741824.0, 'f', 2) + QStringLiteral("GB");
    // Only style 1 adds the exact count; every other value gives the short text.
    if (style == 1)
        text += QStringLiteral(" (") + wholeBytes + QLatin1Char(')');
    return text;
}

QString clsFileInfo::fncFormatDateTime(const QDateTime& when) {
    if (!when.isValid())
        return QString();
    const QLocale locale;
    // The locale's long time without its time-zone part.
    // Per thread: file lists format their dates on workers.
    thread_local const QRegularExpression zone(QStringLiteral("\\s*t+"));
    // Stripping "t" letters with their leading spaces turns a format such as "h:mm:ss AP t" into
    // "h:mm:ss AP".
    const QString timeFormat = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    // The time is converted to local time before being split, so date and time come from the same
    // zone.
    const QDateTime local = when.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), timeFormat);
}

bool clsFileInfo::setfATTR_ReadOnly(bool value) {
    if (mFilePath.isEmpty())
        return false;
    // The current permissions are read so that only the write bits change and read and execute
    // bits stay as they are.
    const QFileDevice::Permissions now = QFile::permissions(mFilePath);
    const QFileDevice::Permissions wanted =
        value ? now & ~kWritePermissions : now | QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (!QFile::setPermissions(mFilePath, wanted))
        return false;
    mReadOnly = value;
    // Normal is cleared even when read-only is turned off; only setfATTR_Normal(true) sets it
    // again.
    mNormal = false;
    return true;
}

bool clsFileInfo::setfATTR_Normal(bool value) {
    // Passing false is a no-op that reports success.
    if (!value)
        return true;
    // The file is touched only when it is read-only, and a failed permission change leaves every
    // flag unchanged.
    if (mReadOnly && !setfATTR_ReadOnly(false))
        return false;
    mArchive = mCompressed = mHidden = mReadOnly = mSystem = mTemporary = false;
    mNormal = true;
    return true;
}

namespace {
// Sets one held flag, clears Normal and always reports success, since no file is changed.
bool holdFlag(bool& flag, bool& normal, bool value) {
    flag = value;
    normal = false;
    return true;
}
} // namespace

bool clsFileInfo::setfATTR_Archive(bool value) {
    return holdFlag(mArchive, mNormal, value);
}
bool clsFileInfo::setfATTR_Compressed(bool value) {
    return holdFlag(mCompressed, mNormal, value);
}
bool clsFileInfo::setfATTR_Hidden(bool value) {
    return holdFlag(mHidden, mNormal, value);
}
bool clsFileInfo::setfATTR_System(bool value) {
    return holdFlag(mSystem, mNormal, value);
}
bool clsFileInfo::setfATTR_Temporary(bool value) {
    return holdFlag(mTemporary, mNormal, value);
}

namespace modMain {
clsFileInfo& gFileInfo() {
    // The function-local static is built on the first call, and the language makes that first
    // construction thread-safe.
    static clsFileInfo instance;
    return instance;
}
} // namespace modMain
