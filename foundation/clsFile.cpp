#include "clsFile.h"

#include "WholeWrite.h"
#include "modTextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

clsFile::clsFile() = default;
clsFile::~clsFile() = default; // an uncommitted write is discarded with its temporary file

bool clsFile::fail(const QString& text) {
    mError = true;
    mLastError = text;
    mOpen = false;
    return false;
}

namespace {

// A line end: CR LF, LF, or CR alone.
bool endsLine(char c) {
    return c == '\n' || c == '\r';
}

// What QString::trimmed takes for a blank inside a line.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Splits a record into its fields, before any field is decoded: the quotes, commas and blanks it
// looks for are ASCII, and no byte of a UTF-8 or Windows-1252 letter is one of them, so each field
// can then be decoded in its own character set.
//
// A quoted field ends at a quote that only blanks separate from the next comma or the record's
// end. With `lastField` >= 0 the field of that index is the last one and runs to the record's last
// quote; with `doubledQuotes` a doubled quote inside a quoted value is one quote of it. A quoted
// value whose closing quote has not come by the record's end is unclosed: the caller may add the
// next line to the record and split again, and the value goes on from where it stopped, so a value
// running over many lines is read once, not once per line.
//
// The values go into `fields`, emptied first. A value that is a piece of a record that stays (the
// file's bytes, which outlive the fields) refers to it instead of being copied: a list of a million
// lines is split without an allocation per value.
class FieldSplitter {
  public:
    FieldSplitter(QList<QByteArray>& fields, int lastField, bool doubledQuotes)
        : mFields(fields), mLastField(lastField), mDoubledQuotes(doubledQuotes) {
        mFields.clear();
    }

    void split(QByteArrayView record, bool recordStays) {
        mRecordStays = recordStays;
        const qsizetype n = record.size();
        qsizetype pos = 0;
        if (mUnclosed) {
            // The open value is the last field; the record has grown past where it stopped.
            QByteArray value = mFields.takeLast();
            const qsizetype close = readQuoted(record, mStoppedAt, value);
            mUnclosed = close >= n;
            mFields << value;
            pos = skipBlanks(record, close + 1);
            if (pos >= n) {
                mStoppedAt = n;
                return;
            }
            ++pos; // the comma
        }
        while (true) {
            pos = skipBlanks(record, pos);
            const bool last = mFields.size() == mLastField;
            QByteArray value;
            if (pos < n && record[pos] == '"') {
                qsizetype close = -1;
                if (last) {
                    close = record.lastIndexOf('"');
                    if (close <= pos || !closesField(record, close))
                        close = -1;
                }
                if (close >= 0) {
                    value = piece(record.sliced(pos + 1, close - pos - 1));
                } else {
                    close = readQuoted(record, pos + 1, value);
                    mUnclosed = close >= n;
                }
                pos = skipBlanks(record, close + 1);
            } else {
                const qsizetype comma = record.indexOf(',', pos);
                const qsizetype end = comma < 0 ? n : comma;
                value = piece(record.sliced(pos, end - pos).trimmed());
                pos = end;
            }
            mFields << value;
            if (pos >= n)
                break;
            ++pos; // the comma
        }
        mStoppedAt = n;
    }

    bool unclosed() const { return mUnclosed; }

  private:
    static qsizetype skipBlanks(QByteArrayView record, qsizetype at) {
        while (at < record.size() && (record[at] == ' ' || record[at] == '\t'))
            ++at;
        return at;
    }
    // Whether the quote at `at` closes a field: only blanks lie between it and a comma or the end.
    static bool closesField(QByteArrayView record, qsizetype at) {
        const qsizetype next = skipBlanks(record, at + 1);
        return next >= record.size() || record[next] == ',';
    }
    QByteArray piece(QByteArrayView bytes) const {
        return mRecordStays ? QByteArray::fromRawData(bytes.data(), bytes.size())
                            : bytes.toByteArray();
    }
    // Adds the quoted value from `at` to `value` up to its closing quote, and returns where that
    // quote is: the record's end when none came. The value is taken from the record in runs,
    // which only a doubled quote ends.
    qsizetype readQuoted(QByteArrayView record, qsizetype at, QByteArray& value) const {
        const qsizetype n = record.size();
        const bool fresh = value.isEmpty();
        bool doubled = false;
        qsizetype run = at;
        qsizetype close = n;
        while (at < n) {
            const qsizetype quote = record.indexOf('"', at);
            if (quote < 0)
                break;
            if (mDoubledQuotes && quote + 1 < n && record[quote + 1] == '"') {
                value.append(record.sliced(run, quote + 1 - run));
                doubled = true;
                at = run = quote + 2;
                continue;
            }
            if (closesField(record, quote)) {
                close = quote;
                break;
            }
            at = quote + 1;
        }
        if (fresh && !doubled)
            value = piece(record.sliced(run, close - run));
        else
            value.append(record.sliced(run, close - run));
        return close;
    }

    QList<QByteArray>& mFields;
    int mLastField;
    bool mDoubledQuotes;
    bool mRecordStays = false;
    bool mUnclosed = false;
    qsizetype mStoppedAt = 0; // the record's end at the last split
};

} // namespace

bool clsFile::OpenForRead(const QString& fileName) {
    mFileName = fileName;
    mFields.clear();
    mBytes.clear();
    mNext = {};
    mLf = {};
    mLastEndedInLoneCr = false;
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
    mBytes = std::move(bytes);
    mOpen = true;
    mError = false;
    return true;
}

QString clsFile::decode(QByteArrayView raw) {
    return modTextCodec::fncDecodeField(raw, mCharsets);
}

bool clsFile::fEof() const {
    return !mOpen || mWriter || mNext.at >= mBytes.size();
}

QByteArrayView clsFile::rawLine() {
    if (fEof())
        return {};
    const QByteArrayView bytes(mBytes);
    const qsizetype n = bytes.size();
    const qsizetype start = mNext.at;
    // The line ends at its first CR or LF. The next LF is remembered with where it was looked
    // for from, so that a file of lines ending in CR alone is not searched to its end once per
    // line.
    if (start < mLf.from || start > mLf.at) {
        const void* lf = std::memchr(bytes.data() + start, '\n', std::size_t(n - start));
        mLf = {start, lf ? static_cast<const char*>(lf) - bytes.data() : n};
    }
    const void* firstCr = std::memchr(bytes.data() + start, '\r', std::size_t(mLf.at - start));
    const qsizetype end = firstCr ? static_cast<const char*>(firstCr) - bytes.data() : mLf.at;
    qsizetype next = end;
    const bool cr = next < n && bytes[next] == '\r';
    if (cr)
        ++next;
    const bool lf = next < n && bytes[next] == '\n';
    if (lf)
        ++next;
    mLastEndedInLoneCr = cr && !lf;
    mNext = {next, mNext.line + 1};
    return bytes.sliced(start, end - start);
}

QString clsFile::readLine() {
    return fEof() ? QString() : decode(rawLine());
}

void clsFile::subSkipBlankLines() {
    while (!fEof()) {
        qsizetype at = mNext.at;
        while (at < mBytes.size() && isBlank(mBytes[at]))
            ++at;
        if (at < mBytes.size() && !endsLine(mBytes[at]))
            return;
        rawLine();
    }
}

bool clsFile::read_ImageBasket(QString& strFilePath, QString& strDescription) {
    const Cursor first = mNext;
    bool unclosed = false;
    readEscapedFields(2, &unclosed);
    if (unclosed || mFields.isEmpty() || mFields.size() > 2) {
        // Written raw by an earlier version: the description runs to the line's last quote.
        mNext = first;
        FieldSplitter raw(mFields, 1, false);
        raw.split(rawLine(), true);
    }
    if (mFields.isEmpty() || mFields.size() > 2)
        return false;
    // A byte of a path that stands for no character is told by the basket as it looks for the
    // file, not as a text read amiss.
    const bool undefinedBefore = mCharsets.undefined;
    strFilePath = decode(mFields[0]);
    mCharsets.undefined = undefinedBefore;
    strDescription = mFields.size() > 1 ? decode(mFields[1]) : QString();
    return true;
}

bool clsFile::OpenForWrite(const QString& fileName) {
    mFileName = fileName;
    mFields.clear();
    mBytes.clear();
    mNext = {};
    mLf = {};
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

void clsFile::readEscapedFields(int fieldCount, bool* unclosed) {
    FieldSplitter splitter(mFields, -1, true);
    const QByteArrayView line = rawLine();
    splitter.split(line, true);
    // A value with a line break runs on over the following lines until its closing quote. The
    // writer puts a break as CR LF and a CR of the value as it is.
    if (splitter.unclosed() && mFields.size() <= fieldCount && !fEof()) {
        QByteArray record = line.toByteArray();
        while (splitter.unclosed() && mFields.size() <= fieldCount && !fEof()) {
            record += mLastEndedInLoneCr ? '\r' : '\n';
            record += rawLine();
            splitter.split(record, false);
        }
    }
    *unclosed = splitter.unclosed();
}

bool clsFile::read_EditingList(std::array<QString, 19>& fields) {
    bool unclosed = false;
    readEscapedFields(19, &unclosed);
    if (mFields.size() != 19)
        return false;
    for (std::size_t i = 0; i < 19; ++i)
        fields[i] = decode(mFields[qsizetype(i)]);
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
