/*
 * Writes a package as one file in this order: the template program, a NUL, each JPEG followed by a
 * NUL, an optional options block, then a text index, a NUL and a trailer giving the index's
 * offset. PackageWriter counts the bytes written so that each entry records its offset, and it
 * stops at the first write error. writePackageFile checks that error once, then commits the
 * QSaveFile.
 */
#include "PackageFile.h"

#include "WholeWrite.h"

#include <QFileDevice>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <array>

namespace package {

namespace {
constexpr int kTrailerDigits = 10;
constexpr std::int16_t kTextTypeCode = 8;
constexpr std::int16_t kTextLength = 11;

QByteArray number(qint64 value) {
    return QByteArray::number(value);
}
} // namespace

QByteArray SlideShowOptions::toBytes() const {
    QByteArray bytes(kSize, '\0');
    // The layout is little-endian: the colour in bytes 0–3 and the interval in bytes 4–5; any
    // further bytes stay zero.
    qToLittleEndian<std::int32_t>(BackColor, bytes.data());
    qToLittleEndian<std::int16_t>(Interval, bytes.data() + 4);
    return bytes;
}

SlideShowOptions SlideShowOptions::fromBytes(const QByteArray& bytes) {
    SlideShowOptions options;
    // Too few bytes give default options rather than an error.
    if (bytes.size() < kSize)
        return options;
    std::array<char, kSize> raw;
    std::copy_n(bytes.constBegin(), kSize, raw.begin());
    options.BackColor = qFromLittleEndian<std::int32_t>(raw.data());
    options.Interval = qFromLittleEndian<std::int16_t>(raw.data() + 4);
    return options;
}

std::optional<QByteArray> PackageTrailer::encode(qint64 indexOffset) {
    const QByteArray digits = number(indexOffset);
    // A negative offset, or one with more than ten digits, gets no trailer.
    if (indexOffset < 0 || digits.size() > kTrailerDigits)
        return std::nullopt;
    QByteArray trailer(kSize, '\0');
    qToLittleEndian<std::int16_t>(kTextTypeCode, trailer.data());
    qToLittleEndian<std::int16_t>(kTextLength, trailer.data() + 2);
    // The digits are padded on the right with spaces after the two 16-bit codes: offset 1234567
    // becomes "1234567   ".
    trailer.replace(4, kTrailerDigits, digits.leftJustified(kTrailerDigits, ' '));
    return trailer;
}

std::optional<qint64> PackageTrailer::decodeNumber(const QByteArray& tenCharacters) {
    const QByteArray text = tenCharacters.trimmed();
    // Spaces around the digits are trimmed; an empty field or any non-digit fails.
    if (text.isEmpty() || text.size() > kTrailerDigits)
        return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    return text.toLongLong();
}

QByteArray PackageIndex::entryName(const QString& name) {
    QByteArray bytes = name.toUtf8();
    // ';', CR and LF delimit the index, so each becomes '_'.
    for (char& c : bytes)
        if (c == ';' || c == '\r' || c == '\n')
            c = '_';
    // A name equal to the options entry's name gets a '_' appended, so the index never confuses
    // the two.
    if (bytes == kOptionsName)
        bytes += '_';
    return bytes;
}

QByteArray PackageIndex::encode(const QList<PackageEntry>& images,
                                std::optional<qint64> optionsOffset) {
    QByteArray text;
    for (const PackageEntry& entry : images)
        text += entry.Name + ';' + number(entry.Offset) + ';' + number(entry.Length) + ";\r\n";
    if (optionsOffset)
        text += QByteArray(kOptionsName) + ';' + number(*optionsOffset) + ";\r\n";
    return text;
}

bool PackageWriter::put(const QByteArray& bytes) {
    // A failure sticks: later puts write nothing, and the first error message is kept.
    if (failed_)
        return false;
    if (!wholewrite::writeAll(out_, bytes)) {
        failed_ = true;
        error_ = QStringLiteral("Cannot write the package: %1").arg(out_.errorString());
        return false;
    }
    written_ += bytes.size();
    return true;
}

// Each piece is followed by a NUL, written apart: no copy of a template of tens of megabytes.
bool PackageWriter::writeTemplate(const QByteArray& program) {
    return put(program) && put(QByteArray(1, '\0'));
}

bool PackageWriter::addImage(const QString& name, const QByteArray& jpeg) {
    // The offset is taken before writing, and the recorded length leaves out the trailing NUL.
    const qint64 offset = written_;
    if (!put(jpeg) || !put(QByteArray(1, '\0')))
        return false;
    images_.append({PackageIndex::entryName(name), offset, jpeg.size()});
    return true;
}

bool PackageWriter::writeOptions(const SlideShowOptions& options) {
    const qint64 offset = written_;
    if (!put(options.toBytes()))
        return false;
    optionsOffset_ = offset;
    return true;
}

bool PackageWriter::finish() {
    // The index starts right after the last piece, so its offset equals the byte count so far.
    const qint64 indexOffset = written_;
    const std::optional<QByteArray> trailer = PackageTrailer::encode(indexOffset);
    if (!trailer) {
        failed_ = true;
        error_ = QStringLiteral("The package is too large.");
        return false;
    }
    // The index, its NUL and the trailer go out in one put, so the trailer always ends the file.
    return put(PackageIndex::encode(images_, optionsOffset_) + '\0' + *trailer);
}

QFileDevice::Permissions fncPackagePermissions() {
    // Gives the owner read, write and execute, and group and others read and execute, which is
    // mode 0755.
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
           QFileDevice::ExeOther;
}

bool writePackageFile(const QString& path, const QByteArray& program,
                      const QList<PackageImage>& images,
                      const std::optional<SlideShowOptions>& options, QString* error) {
    QSaveFile file(path);
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        // cancelWriting discards the temporary file, so a failed save leaves any existing file at
        // path untouched.
        file.cancelWriting();
        return false;
    };
    if (!wholewrite::open(file))
        return fail(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
    PackageWriter writer(file);
    // The return values are ignored here because any failure sets the writer's flag, which is
    // checked once below.
    writer.writeTemplate(program);
    for (const PackageImage& image : images)
        writer.addImage(image.Name, image.Jpeg);
    if (options)
        writer.writeOptions(*options);
    writer.finish();
    if (writer.failed())
        return fail(writer.errorString());
    // commit puts the written file in place at path only after every earlier step succeeded.
    if (!file.setPermissions(fncPackagePermissions()) || !file.commit())
        return fail(QStringLiteral("Cannot save %1: %2").arg(path, file.errorString()));
    return true;
}

} // namespace package
