/*
 * Turns the naming choices of a batch save into parts of a file name. fncRetrieveNamingString
 * hands a token to expand, which reads the size, the encoded size, EXIF or IPTC fields from the
 * image box or an encoded picture, reads the source file's dates or size, or takes the current
 * date; text that is no token comes back as typed. Helpers deep in expand throw Failure, and
 * fncRetrieveNamingString catches it, reports it or hands it to the caller, and returns empty.
 * Every part then passes fncSafeNamePart, and fncNameChangeReason tells the user what that
 * dropped. Dates are written in the C locale with fixed patterns.
 */
#include "modSaveBatch.h"

#include "ImageBox.h"
#include "clsFileInfo.h"
#include "modGlobalErrorHandling.h"

#include <QFileInfo>
#include <QLocale>

namespace modSaveBatch {

namespace {

// This stands for an empty part; it is also the first token offered.
const QString kNoPrefix = QStringLiteral("[No Prefix]");

// Source-file dates come from the file itself, the same facts the file-information object shows.
QDateTime sourceDate(const QString& token, const QString& path) {
    // "Created" falls back to the metadata change time when the file system gives no birth time.
    // Any other token reads the last access time.
    const QFileInfo info(path);
    if (token == QLatin1String("[Source Date Created]"))
        return info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    if (token == QLatin1String("[Source Date Modified]"))
        return info.lastModified();
    return info.lastRead();
}

// Carries a message out of expand and its helpers to the catch in fncRetrieveNamingString.
struct Failure {
    QString description;
};

QString dateText(const QDateTime& when, bool withTime) {
    return withTime ? fncLongDateText(when) : fncShortDateText(when.date());
}

// A photographer naming by the EXIF date means when the photo was taken: the original date
// first, then when it was digitised, then the last change. A date that is blank or broken in the
// file ("0000:00:00 00:00:00") gives way to the next. A photo without any EXIF date is named by
// its file's date (its last change), which a camera's file keeps from when it was taken; today
// would name it by a day it was not taken.
QString exifDate(ImageBox& box, bool withTime, const QString& sourcePath) {
    // This is empty when there is no source file, as with a capture, or its date cannot be read.
    const auto fileDate = [&]() -> QString {
        const QDateTime when = sourceDate(QStringLiteral("[Source Date Modified]"), sourcePath);
        return sourcePath.isEmpty() || !when.isValid() ? QString() : dateText(when, withTime);
    };
    if (box.ExifCount() == 0)
        return fileDate();
    static const QStringList preferred{QStringLiteral("DateTimeOriginal"),
                                       QStringLiteral("DateTimeDigitized"),
                                       QStringLiteral("DateTime")};
    QString unreadable;
    // Preferences are the outer loop, so DateTimeOriginal wins wherever it sits in the list. Tag
    // names match trimmed and without regard to case.
    for (const QString& wanted : preferred) {
        for (int i = 0; i < box.ExifCount(); ++i) {
            if (box.ExifName(i).trimmed().compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            const QString value = box.ExifValue(i).trimmed();
            const QDateTime when = box.ExifTextDate(value);
            if (when.isValid())
                return dateText(when, withTime);
            // Remembers the last unreadable value in case no later preferred tag gives a date.
            unreadable = value;
        }
    }
    // The run fails only when a preferred date tag was found and none could be read. Without such
    // tags the file's date is used.
    if (!unreadable.isNull())
        throw Failure{QStringLiteral("The EXIF date \"%1\" is no date.").arg(unreadable)};
    return fileDate();
}

QString iptcDate(const QDate& date, const char* field) {
    if (!date.isValid())
        throw Failure{QStringLiteral("The IPTC %1 is no date.").arg(QLatin1String(field))};
    return fncLongDateText(QDateTime(date, QTime(0, 0)));
}

// Camera texts come padded with blanks ("E-M1            "); the parts are joined trimmed.
QString joinedOrEmpty(const QString& a, const QString& joiner, const QString& b) {
    const QString text = a.trimmed() + joiner + b.trimmed();
    // When both parts are blank only the joiner remains, and that counts as nothing. Example: Make
    // "X  " and Model "" give "X-".
    return text == joiner ? QString() : text;
}

QString expand(ImageBox& box, const QString& token, const QString& sourcePath,
               const QString& extension, const EncodedPicture* encoded) {
    // Sizes come from the encoded picture when one is given, else from the box.
    const int w = encoded ? encoded->size.width() : box.ImageWidth();
    const int h = encoded ? encoded->size.height() : box.ImageHeight();
    if (token == kNoPrefix)
        return {};
    if (token == QLatin1String("[Resulting resolution]"))
        return QStringLiteral("%1x%2").arg(w).arg(h);
    if (token == QLatin1String("[Resulting size]")) {
        // An extension with no format code gives an empty part. Example: 1536 bytes is 1.5 Kb,
        // which rounds to 2Kb. An empty encoded file leaves bytes at −1 and fails with the box's
        // last error.
        const int code = fncFormatCodeOfExtension(extension);
        if (code < 0)
            return {};
        qint64 bytes = -1;
        if (!encoded)
            bytes = box.EncodedSize(code);
        else if (const QByteArray file = encoded->file(); !file.isEmpty())
            bytes = file.size();
        if (bytes < 0)
            throw Failure{box.LastError().description};
        return QString::number(modConvert::fncRoundClamped(double(bytes) / 1024.0)) +
               QStringLiteral("Kb");
    }
    if (token == QLatin1String("[Date Today-Time]"))
        return fncLongDateText(QDateTime::currentDateTime());
    if (token == QLatin1String("[Date Today]"))
        return fncShortDateText(QDate::currentDate());
    if (token == QLatin1String("[Source resolution]"))
        return box.Tag;
    if (token == QLatin1String("[Source size]")) {
        // This sets the path on the shared file-information object, which others see afterwards.
        clsFileInfo& info = modMain::gFileInfo();
        info.setFilePath(sourcePath);
        return info.fSizeFormated(0);
    }
    if (token == QLatin1String("[Source Date Created]") ||
        token == QLatin1String("[Source Date Modified]") ||
        token == QLatin1String("[Source Date Accessed]")) {
        const QDateTime when = sourceDate(token, sourcePath);
        if (!when.isValid())
            throw Failure{QStringLiteral("The file %1 cannot be read.").arg(sourcePath)};
        return fncLongDateText(when);
    }
    if (token == QLatin1String("[EXIF Image Description]"))
        return box.ExifValueByName(QStringLiteral("ImageDescription"));
    if (token == QLatin1String("[EXIF Artist]"))
        return box.ExifValueByName(QStringLiteral("Artist"));
    if (token == QLatin1String("[EXIF Date]"))
        return exifDate(box, false, sourcePath);
    if (token == QLatin1String("[EXIF Date-Time]"))
        return exifDate(box, true, sourcePath);
    if (token == QLatin1String("[EXIF Make]"))
        return box.ExifValueByName(QStringLiteral("Make"));
    if (token == QLatin1String("[EXIF Model]"))
        return box.ExifValueByName(QStringLiteral("Model"));
    if (token == QLatin1String("[EXIF Make & Model]"))
        return joinedOrEmpty(box.ExifValueByName(QStringLiteral("Make")), QStringLiteral("-"),
                             box.ExifValueByName(QStringLiteral("Model")));
    if (token == QLatin1String("[EXIF X-Y Dimension]"))
        return joinedOrEmpty(box.ExifValueByName(QStringLiteral("PixelXDimension")),
                             QStringLiteral("x"),
                             box.ExifValueByName(QStringLiteral("PixelYDimension")));
    // Only tokens from the list come in here, so the final return serves "[IPTC Ref. Number]". A
    // photo without IPTC gives empty parts.
    if (token.startsWith(QLatin1String("[IPTC ")) && fncNamingTokens().contains(token)) {
        if (!box.HasIptc())
            return {};
        if (token == QLatin1String("[IPTC Headline]"))
            return box.IptcHeadline();
        if (token == QLatin1String("[IPTC Caption]"))
            return box.IptcCaption();
        if (token == QLatin1String("[IPTC Author]"))
            return box.IptcAuthor();
        if (token == QLatin1String("[IPTC Date Created]"))
            return iptcDate(box.IptcDateCreated(), "date created");
        if (token == QLatin1String("[IPTC Date Released]"))
            return iptcDate(box.IptcDateReleased(), "release date");
        if (token == QLatin1String("[IPTC Ref. Date]"))
            return iptcDate(box.IptcReferenceDate(), "reference date");
        return box.IptcReferenceNumber();
    }
    // Anything else is the user's own text and is returned unchanged.
    return token;
}

} // namespace

const QStringList& fncNamingTokens() {
    // The order is the order offered to the user. Membership in this list also decides what gets
    // trimmed and what reaches the IPTC branch.
    static const QStringList tokens{
        kNoPrefix,
        QStringLiteral("[Resulting resolution]"),
        QStringLiteral("[Resulting size]"),
        QStringLiteral("[Date Today-Time]"),
        QStringLiteral("[Date Today]"),
        QStringLiteral("[Source resolution]"),
        QStringLiteral("[Source size]"),
        QStringLiteral("[Source Date Created]"),
        QStringLiteral("[Source Date Modified]"),
        QStringLiteral("[Source Date Accessed]"),
        QStringLiteral("[EXIF Image Description]"),
        QStringLiteral("[EXIF Artist]"),
        QStringLiteral("[EXIF Date]"),
        QStringLiteral("[EXIF Date-Time]"),
        QStringLiteral("[EXIF Make]"),
        QStringLiteral("[EXIF Model]"),
        QStringLiteral("[EXIF Make & Model]"),
        QStringLiteral("[EXIF X-Y Dimension]"),
        QStringLiteral("[IPTC Headline]"),
        QStringLiteral("[IPTC Caption]"),
        QStringLiteral("[IPTC Author]"),
        QStringLiteral("[IPTC Date Created]"),
        QStringLiteral("[IPTC Date Released]"),
        QStringLiteral("[IPTC Ref. Date]"),
        QStringLiteral("[IPTC Ref. Number]"),
    };
    return tokens;
}

const QStringList& fncSeparatorChoices() {
    // fncSeparator turns the two bracketed choices into a blank and nothing; "AND" is used as
    // written.
    static const QStringList choices{QStringLiteral("_"),
                                     QStringLiteral("-"),
                                     QStringLiteral("="),
                                     QStringLiteral(","),
                                     QStringLiteral("."),
                                     QStringLiteral(";"),
                                     QStringLiteral("!"),
                                     QStringLiteral("AND"),
                                     QStringLiteral("[WhiteSpace]"),
                                     QStringLiteral("[No Separator]")};
    return choices;
}

QString fncRetrieveNamingString(ImageBox& box, const QString& token, const QString& sourcePath,
                                const QString& extension, QString* problem,
                                const EncodedPicture* encoded) {
    // With neither an image nor an encoded picture the part is empty and nothing is reported.
    if (!box.HasImage() && !encoded)
        return {};
    try {
        QString text = expand(box, token, sourcePath, extension, encoded);
        // Cameras pad their texts with blanks; what the user typed stays as typed.
        if (fncNamingTokens().contains(token))
            text = text.trimmed();
        return fncSafeNamePart(text);
    } catch (const Failure& failure) {
        // The message names the token first, as "[EXIF Date]: ..." does.
        const QString what = QStringLiteral("%1: %2").arg(token, failure.description);
        if (problem)
            *problem = what;
        else
            modGlobalErrorHandling::subReportError(what, 5, 0,
                                                   QStringLiteral("fncRetrieveNamingString"));
        return {};
    }
}

QString fncSeparator(const QString& choice) {
    // Other choices, including typed ones, lose slashes and control characters so they cannot
    // split the path.
    if (choice == QLatin1String("[WhiteSpace]"))
        return QStringLiteral(" ");
    if (choice == QLatin1String("[No Separator]"))
        return {};
    QString text = choice;
    text.removeIf([](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') ||
               c.category() == QChar::Other_Control;
    });
    return text;
}

// Slashes and control and format characters are removed first, then leading dots. Example:
// "../a/b" becomes "..ab" and then "ab".
QString fncSafeNamePart(const QString& text) {
    QString safe;
    safe.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char('/') && c != QLatin1Char('\\') &&
            c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            safe.append(c);
    qsizetype dots = 0;
    while (dots < safe.size() && safe.at(dots) == QLatin1Char('.'))
        ++dots;
    return safe.mid(dots);
}

QString fncNameChangeReason(const QString& text) {
    // Nothing is said when the safe form equals the text.
    if (fncSafeNamePart(text) == text)
        return {};
    bool lineBreaks = false;
    bool controls = false;
    bool slashes = false;
    QString shown; // on one line, a line break as the sign for one
    QString kept;  // what is left before the leading dots go
    for (QChar c : text) {
        // Line breaks are tested before the control check because they are control characters too;
        // they are shown as a return sign.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lineBreaks = true;
            shown += QChar(0x23CE);
            continue;
        }
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            controls = true;
            shown += QChar::ReplacementCharacter;
            continue;
        }
        shown += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            slashes = true;
        else
            kept += c;
    }
    QStringList kinds;
    if (lineBreaks)
        kinds << QStringLiteral("line breaks");
    if (controls)
        kinds << QStringLiteral("control characters");
    if (slashes)
        kinds << QStringLiteral("slashes");
    if (kept.startsWith(QLatin1Char('.')))
        kinds << QStringLiteral("dots at its start");
    return QStringLiteral("the name \"%1\" holds %2, which a file name cannot hold: left out")
        .arg(shown, kinds.join(QStringLiteral(" and ")));
}

QString fncLongDateText(const QDateTime& when) {
    // The C locale keeps names the same in every user language. The pattern uses dots, so no colon
    // or slash appears.
    return QLocale::c().toString(when, QStringLiteral("M.d.yyyy h.mm.ss AP"));
}

QString fncShortDateText(const QDate& when) {
    return QLocale::c().toString(when, QStringLiteral("M.d.yyyy"));
}

int fncFormatCodeOfExtension(const QString& extension) {
    // The index into the table is the format code, so "jpe" gives 2. Extensions compare
    // case-sensitively, so "JPG" gives −1.
    static const QStringList table[] = {
        {QStringLiteral("bmp")},
        {QStringLiteral("gif")},
        {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe")},
        {QStringLiteral("pcx")},
        {QStringLiteral("png")},
        {QStringLiteral("wbmp"), QStringLiteral("wap"), QStringLiteral("wbm")},
        {QStringLiteral("psd")},
        {QStringLiteral("tif"), QStringLiteral("tiff")},
        {QStringLiteral("pdf")},
    };
    for (int code = 0; code < int(std::size(table)); ++code)
        if (table[code].contains(extension))
            return code;
    return -1;
}

} // namespace modSaveBatch
