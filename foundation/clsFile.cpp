#include "clsFile.h"

#include "WholeWrite.h"
#include "modTextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

clsFile::clsFile() = default;
clsFile::~clsFile() = default; // an uncommitted write is discarded with its temporary file

bool clsFile::fail(const QString& text) {
    mError = true;
    mLastError = text;
    mOpen = false;
    return false;
}

namespace {

// Lines are split into fields before any field is decoded, each in its own character set. Until
// then a line is held one character a byte: ASCII as itself (the quotes, commas and blanks the
// splitting looks for), every byte above it as a private-use character that no splitting or
// trimming takes for a blank.
constexpr char16_t kHighByteBase = 0xF700;

QString bytesAsChars(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes) {
        const uchar byte = uchar(c);
        *out++ = byte < 0x80 ? QChar(byte) : QChar(char16_t(kHighByteBase + byte));
    }
    return text;
}

QByteArray charsAsBytes(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *out++ = char(u >= kHighByteBase ? u - kHighByteBase : u);
    }
    return bytes;
}

} // namespace

bool clsFile::OpenForRead(const QString& fileName) {
    mFileName = fileName;
    mLines.clear();
    mEndsInLoneCr.clear();
    mLine = 0;
    mCharsets = {};
    mWriter.reset();
    QFile file(fileName);
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("%1 is not a file").arg(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.size() > kMaxListFileBytes)
        return fail(QStringLiteral("%1 is too large for a list file").arg(fileName));
    // The read allocates its whole bound first: it is bounded by what the file holds, and one
    // byte more shows a file that grew past the limit since.
    QByteArray bytes = file.read(std::min(file.size(), kMaxListFileBytes) + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (bytes.size() > kMaxListFileBytes)
        return fail(QStringLiteral("%1 is too large for a list file").arg(fileName));
    // A list saved as "Unicode" by a text editor.
    bool damaged = false;
    if (std::optional<QByteArray> utf8 = modTextCodec::fncUtf16AsUtf8(bytes, &damaged)) {
        if (damaged)
            return fail(QStringLiteral("%1 is UTF-16 text that is damaged").arg(fileName));
        bytes = std::move(*utf8);
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    if (bytes.contains('\0'))
        return fail(QStringLiteral("%1 is not a text file").arg(fileName));
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        mLines << bytesAsChars(QByteArrayView(bytes).sliced(start, end - start));
        const bool cr = end < n && bytes[end] == '\r';
        if (cr)
            ++end;
        const bool lf = end < n && bytes[end] == '\n';
        if (lf)
            ++end;
        mEndsInLoneCr << (cr && !lf);
        start = end;
    }
    mOpen = true;
    mError = false;
    return true;
}

QString clsFile::decode(const QString& raw) {
    return modTextCodec::fncDecodeField(charsAsBytes(raw), mCharsets);
}

bool clsFile::fEof() const {
    return !mOpen || mWriter || mLine >= mLines.size();
}

QString clsFile::rawLine() {
    if (fEof())
        return QString();
    return mLines[mLine++];
}

QString clsFile::readLine() {
    return fEof() ? QString() : decode(rawLine());
}

void clsFile::subSkipBlankLines() {
    while (!fEof() && mLines[mLine].trimmed().isEmpty())
        ++mLine;
}

bool clsFile::read_ImageBasket(QString& strFilePath, QString& strDescription) {
    const int first = mLine;
    bool unclosed = false;
    QStringList values = readEscapedFields(2, &unclosed);
    if (unclosed || values.isEmpty() || values.size() > 2) {
        // Written raw by an earlier version: the description runs to the line's last quote.
        mLine = first;
        values = fncSplitFields(rawLine(), 1);
    }
    if (values.isEmpty() || values.size() > 2)
        return false;
    // A byte of a path that stands for no character is told by the basket as it looks for the
    // file, not as a text read amiss.
    const bool undefinedBefore = mCharsets.undefined;
    strFilePath = decode(values[0]);
    mCharsets.undefined = undefinedBefore;
    strDescription = values.size() > 1 ? decode(values[1]) : QString();
    return true;
}

bool clsFile::OpenForWrite(const QString& fileName) {
    mFileName = fileName;
    mLines.clear();
    mLine = 0;
    mWriter = std::make_unique<QSaveFile>(fileName);
    if (!wholewrite::open(*mWriter)) {
        const QString why = mWriter->errorString();
        mWriter.reset();
        return fail(why);
    }
    mOpen = true;
    mError = false;
    return true;
}

void clsFile::writeFields(const QStringList& fields) {
    if (!mOpen || !mWriter)
        return;
    const QByteArray line = fncFormatLine(fields);
    if (!wholewrite::writeAll(*mWriter, line)) {
        mError = true;
        mLastError = mWriter->errorString();
    }
}

void clsFile::writeline(const QString& text) {
    writeFields({text});
}

void clsFile::writeEscapedFields(const QStringList& fields) {
    if (!mOpen || !mWriter)
        return;
    const QByteArray line = fncFormatEscapedLine(fields);
    if (!wholewrite::writeAll(*mWriter, line)) {
        mError = true;
        mLastError = mWriter->errorString();
    }
}

void clsFile::write_EditingList(const std::array<QString, 19>& fields) {
    writeEscapedFields(QStringList(fields.begin(), fields.end()));
}

void clsFile::write_ImageBasket(const QString& strFilePath, const QString& strDescription) {
    writeEscapedFields({strFilePath, strDescription});
}

bool clsFile::closefile() {
    if (!mWriter)
        return !mError;
    std::unique_ptr<QSaveFile> writer = std::move(mWriter);
    if (mError) {
        writer->cancelWriting();
        writer->commit();
        return false;
    }
    if (!writer->commit()) {
        mError = true;
        mLastError = writer->errorString();
        return false;
    }
    return true;
}

QByteArray clsFile::fncFormatLine(const QStringList& fields) {
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += '"' + fields[i].toUtf8() + '"';
    }
    line += "\r\n";
    return line;
}

QStringList clsFile::fncSplitFields(const QString& line, int lastField) {
    return fncSplitFields(line, lastField, false, nullptr);
}

QStringList clsFile::fncSplitFields(const QString& line, int lastField, bool doubledQuotes,
                                    bool* unclosed) {
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype pos = 0;
    if (unclosed)
        *unclosed = false;
    auto skipBlanks = [&](qsizetype at) {
        while (at < n && (line[at] == QLatin1Char(' ') || line[at] == QLatin1Char('\t')))
            ++at;
        return at;
    };
    // Whether a quote at `at` closes a field: only blanks lie between it and a comma or the end.
    auto closesField = [&](qsizetype at) {
        const qsizetype next = skipBlanks(at + 1);
        return next >= n || line[next] == QLatin1Char(',');
    };
    auto isQuote = [&](qsizetype at) { return at < n && line[at] == QLatin1Char('"'); };

    while (true) {
        pos = skipBlanks(pos);
        const bool last = int(fields.size()) == lastField;
        QString value;
        if (isQuote(pos)) {
            qsizetype close = -1;
            if (last) {
                close = line.lastIndexOf(QLatin1Char('"'));
                if (close <= pos || !closesField(close))
                    close = -1;
            }
            if (close >= 0) {
                value = line.mid(pos + 1, close - pos - 1);
            } else {
                qsizetype at = pos + 1;
                for (; at < n; ++at) {
                    // A doubled quote stands for one quote of the value.
                    if (doubledQuotes && isQuote(at) && isQuote(at + 1)) {
                        value += QLatin1Char('"');
                        ++at;
                        continue;
                    }
                    if (isQuote(at) && closesField(at))
                        break;
                    value += line[at];
                }
                close = at;
                if (close >= n && unclosed) // no closing quote: the value goes on
                    *unclosed = true;
            }
            pos = skipBlanks(close + 1);
        } else {
            const qsizetype comma = line.indexOf(QLatin1Char(','), pos);
            const qsizetype end = comma < 0 ? n : comma;
            value = line.mid(pos, end - pos).trimmed();
            pos = end;
        }
        fields << value;
        if (pos >= n)
            break;
        ++pos; // the comma
    }
    return fields;
}

QStringList clsFile::readEscapedFields(int fieldCount, bool* unclosed) {
    QString line = rawLine();
    QStringList values = fncSplitFields(line, -1, true, unclosed);
    // A value with a line break runs on over the following lines until its closing quote. The
    // writer puts a break as CR LF and a CR of the value as it is.
    while (*unclosed && values.size() <= fieldCount && !fEof()) {
        line += mEndsInLoneCr[mLine - 1] ? QLatin1Char('\r') : QLatin1Char('\n');
        line += rawLine();
        values = fncSplitFields(line, -1, true, unclosed);
    }
    return values;
}

bool clsFile::read_EditingList(std::array<QString, 19>& fields) {
    bool unclosed = false;
    const QStringList values = readEscapedFields(19, &unclosed);
    if (values.size() != 19)
        return false;
    for (std::size_t i = 0; i < 19; ++i)
        fields[i] = decode(values[int(i)]);
    return true;
}

QByteArray clsFile::fncFormatEscapedLine(const QStringList& fields) {
    QStringList escaped;
    for (QString value : fields) {
        // A break is written CR LF; a CR alone stays what it is.
        value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        value.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        escaped << value.replace(QLatin1Char('"'), QLatin1String("\"\""));
    }
    return fncFormatLine(escaped);
}
