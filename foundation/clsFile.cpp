#include "clsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

clsFile::clsFile() = default;
clsFile::~clsFile() = default; // an uncommitted write is discarded with its temporary file

bool clsFile::fail(const QString& text) {
    mError = true;
    mLastError = text;
    mOpen = false;
    return false;
}

bool clsFile::OpenForRead(const QString& fileName) {
    mFileName = fileName;
    mLines.clear();
    mLine = 0;
    mWriter.reset();
    QFile file(fileName);
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("%1 is not a file").arg(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.size() > kMaxListFileBytes)
        return fail(QStringLiteral("%1 is too large for a list file").arg(fileName));
    QByteArray bytes = file.read(kMaxListFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (bytes.size() > kMaxListFileBytes)
        return fail(QStringLiteral("%1 is too large for a list file").arg(fileName));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    if (bytes.contains('\0'))
        return fail(QStringLiteral("%1 is not a text file").arg(fileName));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return fail(QStringLiteral("%1 is not a UTF-8 text file").arg(fileName));

    mLines = text.split(QLatin1Char('\n'));
    // A final line end leaves one empty piece behind it: that is no line.
    if (!mLines.isEmpty() && mLines.last().isEmpty())
        mLines.removeLast();
    for (QString& line : mLines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    mOpen = true;
    mError = false;
    return true;
}

bool clsFile::fEof() const {
    return !mOpen || mWriter || mLine >= mLines.size();
}

QString clsFile::readLine() {
    if (fEof())
        return QString();
    return mLines[mLine++];
}

void clsFile::subSkipBlankLines() {
    while (!fEof() && mLines[mLine].trimmed().isEmpty())
        ++mLine;
}

bool clsFile::read_ImageBasket(QString& strFilePath, QString& strDescription) {
    const QStringList values = fncSplitFields(readLine(), 1);
    if (values.isEmpty() || values.size() > 2)
        return false;
    strFilePath = values[0];
    strDescription = values.size() > 1 ? values[1] : QString();
    return true;
}

bool clsFile::OpenForWrite(const QString& fileName) {
    mFileName = fileName;
    mLines.clear();
    mLine = 0;
    mWriter = std::make_unique<QSaveFile>(fileName);
    if (!mWriter->open(QIODevice::WriteOnly)) {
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
    if (mWriter->write(line) != line.size()) {
        mError = true;
        mLastError = mWriter->errorString();
    }
}

void clsFile::writeline(const QString& text) {
    writeFields({text});
}

void clsFile::write_EditingList(const std::array<QString, 19>& fields) {
    writeFields(QStringList(fields.begin(), fields.end()));
}

void clsFile::write_ImageBasket(const QString& strFilePath, const QString& strDescription) {
    writeFields({strFilePath, strDescription});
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
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype pos = 0;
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

    while (true) {
        pos = skipBlanks(pos);
        const bool last = int(fields.size()) == lastField;
        QString value;
        if (pos < n && line[pos] == QLatin1Char('"')) {
            qsizetype close = -1;
            if (last) {
                close = line.lastIndexOf(QLatin1Char('"'));
                if (close <= pos || !closesField(close))
                    close = -1;
            }
            for (qsizetype at = pos + 1; close < 0 && at < n; ++at)
                if (line[at] == QLatin1Char('"') && closesField(at))
                    close = at;
            if (close < 0) // no closing quote: the rest of the line
                close = n;
            value = line.mid(pos + 1, close - pos - 1);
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
