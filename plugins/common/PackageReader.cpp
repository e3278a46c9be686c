/*
 * Opens a package by reading the last 16 bytes of its file, taking the index offset from the
 * trailer, then reading the index text and parsing it into image entries and, for a slideshow, the
 * offset of the options record. imageBytes, loadImage and readOptions give results only after open
 * returned Ok. Each of them reopens the file by its path and reads only the span the index
 * recorded, refusing when the file size has changed since open. Every failure leaves its message
 * in error_.
 */
#include "PackageReader.h"

#include "JpegScans.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace package {

namespace {

// A whole non-negative decimal number as the index writes it; blanks around it are allowed.
std::optional<qint64> indexNumber(const QByteArray& field) {
    // At most 15 digits keep toLongLong far below the qint64 limit, so the value never overflows;
    // a sign, a decimal point or an inner blank fails the digit check. Example: " 120 " gives 120,
    // "1e3" gives nullopt.
    const QByteArray text = field.trimmed();
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    return text.toLongLong();
}

} // namespace

// Every Damaged result from the parsing steps goes through here, so no partly built image list or
// options offset outlives a failed open.
PackageReader::Status PackageReader::damaged(const QString& message) {
    error_ = QStringLiteral("The package is damaged: %1").arg(message);
    images_.clear();
    optionsOffset_.reset();
    return Status::Damaged;
}

// Reopens the file for each read, so no handle stays open between calls; the size recorded by open
// is the only check that this is still the file that was indexed.
std::optional<QByteArray> PackageReader::readAt(qint64 offset, qint64 length) {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("Cannot open %1: %2").arg(path_, file.errorString());
        return std::nullopt;
    }
    if (file.size() != fileSize_) {
        error_ = QStringLiteral("The package %1 has changed since it was opened.").arg(path_);
        return std::nullopt;
    }
    QByteArray bytes;
    // A short read counts as a failure, so a caller never gets fewer bytes than the index
    // promised.
    if (!file.seek(offset) || (bytes = file.read(length)).size() != length) {
        error_ = QStringLiteral("Cannot read %1: %2").arg(path_, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

// State from any earlier open is reset first, so one reader can be reused for another file.
PackageReader::Status PackageReader::open(const QString& path, bool requireOptions) {
    path_ = path;
    images_.clear();
    optionsOffset_.reset();
    error_.clear();

    QFile file(path);
    // A file that cannot be opened counts as Damaged, with the open error rather than the damaged
    // wording.
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return Status::Damaged;
    }
    fileSize_ = file.size();
    // Too short to hold the pad byte and the trailer, so it is treated as a plain program, not as
    // a damaged package.
    if (fileSize_ < kTailSize)
        return Status::NotAPackage;
    QByteArray tail;
    if (file.seek(fileSize_ - kTailSize))
        tail = file.read(kTailSize);
    // The 16 tail bytes are the index pad byte, the trailer's four mark bytes, the ten number
    // characters and one final byte; mid(5, 10) picks out the number field.
    const std::optional<qint64> indexOffset = PackageTrailer::decodeNumber(tail.mid(5, 10));
    if (!indexOffset) {
        // The trailer's mark before a number that is not one: a package whose end was damaged,
        // not a template program on its own.
        if (tail.mid(1, 4) == QByteArray("\x08\x00\x0B\x00", 4))
            return damaged(QStringLiteral("its trailer is damaged."));
        return Status::NotAPackage;
    }
    indexOffset_ = *indexOffset;

    // The index text runs from its offset up to the pad byte. Example: a 1000-byte file with index
    // offset 900 has an 84-byte index (1000 - 900 - 16).
    const qint64 indexLength = fileSize_ - indexOffset_ - kTailSize;
    if (indexLength < 0)
        return damaged(QStringLiteral("its index starts beyond the end of the file."));
    if (indexLength == 0)
        return damaged(QStringLiteral("it holds no images."));
    QByteArray index;
    if (!file.seek(indexOffset_) || (index = file.read(indexLength)).size() != indexLength)
        return damaged(QStringLiteral("its index cannot be read."));
    file.close();
    // The last line must end with its field separator and CR LF; chopping those three bytes lets
    // split('\n') give one entry per line, with no empty entry at the end.
    if (!index.endsWith(";\r\n"))
        return damaged(QStringLiteral("its index is cut short."));
    index.chop(3);

    const QList<QByteArray> lines = index.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        // Every line but the last must still carry its CR; the last one lost it in the chop above.
        if (i + 1 < lines.size() && !line.endsWith('\r'))
            return damaged(QStringLiteral("index line %1 is broken.").arg(i + 1));
        if (line.endsWith('\r'))
            line.chop(1);
        // A middle line "a;1;2;" splits into four fields, the last one empty; the last line,
        // chopped to "a;1;2", splits into three. Three is therefore the least an image line has.
        const QList<QByteArray> fields = line.split(';');
        // Only in a slideshow does a line named OPTIONS end the image list; no line after it is
        // read. Its 6-byte record must end before the index starts: with index offset 900, offsets
        // up to 894 pass.
        if (requireOptions && fields.at(0) == kOptionsName) {
            const std::optional<qint64> offset =
                fields.size() >= 2 ? indexNumber(fields.at(1)) : std::nullopt;
            if (!offset || *offset > indexOffset_ - SlideShowOptions::kSize)
                return damaged(QStringLiteral("its options record lies outside the package."));
            optionsOffset_ = offset;
            break;
        }
        if (fields.size() < 3)
            return damaged(QStringLiteral("index line %1 has fewer than three fields.").arg(i + 1));
        const std::optional<qint64> offset = indexNumber(fields.at(1));
        const std::optional<qint64> length = indexNumber(fields.at(2));
        if (!offset || !length)
            return damaged(QStringLiteral("index line %1 holds no numbers.").arg(i + 1));
        // Each image and its pad byte lie in front of the index.
        if (*offset > indexOffset_ || *length >= indexOffset_ - *offset)
            return damaged(QStringLiteral("image %1 lies outside the package.").arg(i + 1));
        // Reached only when offset + length + 1 <= index offset. The check uses subtraction, which
        // cannot overflow because offset is already at most the index offset. Example: with index
        // offset 900, offset 800 allows lengths up to 99.
        images_.append({fields.at(0), *offset, *length});
    }
    if (requireOptions && !optionsOffset_)
        return damaged(QStringLiteral("its options record is missing."));
    // An index whose only line was the options line also ends here.
    if (images_.isEmpty())
        return damaged(QStringLiteral("it holds no images."));
    return Status::Ok;
}

// The index counts from zero; the message counts from 1.
std::optional<QByteArray> PackageReader::imageBytes(int index) {
    if (index < 0 || index >= images_.size()) {
        error_ = QStringLiteral("The package has no image %1.").arg(index + 1);
        return std::nullopt;
    }
    const PackageEntry& entry = images_.at(index);
    return readAt(entry.Offset, entry.Length);
}

// why must point to a string, because both failure paths write to it. The scan count is checked on
// the raw bytes before any decoder sees them, and QImageReader is left to find the format from the
// data.
QImage decodeImage(const QByteArray& bytes, QString* why) {
    if (jpegscans::overLimit(bytes)) {
        *why = QStringLiteral("it is a JPEG of more than %1 scans.").arg(jpegscans::kScanLimit);
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull())
        *why = reader.errorString();
    return image;
}

// Errors from imageBytes are already in error_; only a decoding failure is worded here.
QImage PackageReader::loadImage(int index) {
    const std::optional<QByteArray> bytes = imageBytes(index);
    if (!bytes)
        return {};
    QString why;
    const QImage image = decodeImage(*bytes, &why);
    if (image.isNull())
        error_ =
            QStringLiteral("Image %1 of the package cannot be shown: %2").arg(index + 1).arg(why);
    return image;
}

std::optional<SlideShowOptions> PackageReader::readOptions() {
    if (!optionsOffset_) {
        error_ = QStringLiteral("The package has no options record.");
        return std::nullopt;
    }
    // readAt returns exactly kSize bytes or nothing, which is what fromBytes needs.
    const std::optional<QByteArray> bytes = readAt(*optionsOffset_, SlideShowOptions::kSize);
    if (!bytes)
        return std::nullopt;
    return SlideShowOptions::fromBytes(*bytes);
}

} // namespace package
