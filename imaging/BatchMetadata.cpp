/*
 * Reads an EXIF template file of comma-separated name/value lines and sets each pair on the box,
 * turning fields the batch counts as dates from "M/d/yyyy h:mm:ss AP" into the box's EXIF date
 * text. The Software tag is always set afterwards. readField splits each line, and
 * subApplyExifTemplate reads the file and enforces its size cap.
 */
#include "BatchMetadata.h"

#include "ImageBox.h"
#include "modSaveBatch.h"

#include <QFile>
#include <QLocale>

namespace batchmetadata {

namespace {

// A template larger than 1 MiB is not read at all: none of its pairs are set, Software is still
// stamped, and the call returns false.
constexpr qint64 kMaxTemplateBytes = 1 << 20;

// Reads one field: blanks skipped; a quoted field runs to the next quote, any other to the next
// comma or the end of the line.
QString readField(const QString& line, qsizetype& pos) {
    while (pos < line.size() && line.at(pos) == QLatin1Char(' '))
        ++pos;
    QString field;
    if (pos < line.size() && line.at(pos) == QLatin1Char('"')) {
        const qsizetype end = line.indexOf(QLatin1Char('"'), pos + 1);
        // A quote with no closing quote takes the rest of the line. For `"Artist","Ann"`, the
        // closing quote is at 7, so the field is "Artist", pos moves to 8, and the comma check
        // moves it to 9.
        field = line.mid(pos + 1, end < 0 ? -1 : end - pos - 1);
        pos = end < 0 ? line.size() : end + 1;
    } else {
        const qsizetype end = line.indexOf(QLatin1Char(','), pos);
        field = line.mid(pos, end < 0 ? -1 : end - pos);
        // Here pos is left on the comma itself, which the check below steps past.
        pos = end < 0 ? line.size() : end;
    }
    if (pos < line.size() && line.at(pos) == QLatin1Char(','))
        ++pos;
    return field;
}

} // namespace

QString fncSoftwareName() {
    return QStringLiteral("Quillomar");
}

bool subApplyExifTemplate(const QString& templatePath, ImageBox& box) {
    QFile file(templatePath);
    bool read = file.open(QIODevice::ReadOnly) && file.size() <= kMaxTemplateBytes;
    if (read) {
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (QString line : lines) {
            line.remove(QLatin1Char('\r'));
            if (line.trimmed().isEmpty())
                continue;
            qsizetype pos = 0;
            const QString name = readField(line, pos).trimmed();
            QString value = readField(line, pos);
            if (modSaveBatch::fncIsExifDateName(name)) {
                const QDateTime when =
                    QLocale::c().toDateTime(value.trimmed(), QStringLiteral("M/d/yyyy h:mm:ss AP"));
                if (when.isValid())
                    value = box.ExifDateText(when);
            }
            box.ExifSetTag(name, value);
        }
    }
    // Set after the template's pairs, so a Software pair in the template is replaced.
    box.ExifSetTag(QStringLiteral("Software"), fncSoftwareName());
    return read;
}

} // namespace batchmetadata
