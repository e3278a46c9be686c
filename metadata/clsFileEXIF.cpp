#include "clsFileEXIF.h"

#include "WholeWrite.h"
#include "modTextCodec.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A name or value as it can stand between the quotes of a line.
QByteArray quoted(const QString& text) {
    QString safe = text;
    safe.replace(QLatin1Char('"'), QLatin1Char('\''));
    safe.replace(QLatin1String("\r\n"), QLatin1String(" "));
    safe.replace(QLatin1Char('\r'), QLatin1Char(' '));
    safe.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return '"' + safe.toUtf8() + '"';
}

} // namespace

clsFileEXIF::clsFileEXIF() = default;

clsFileEXIF::~clsFileEXIF() {
    closefile();
}

bool clsFileEXIF::OpenForRead(const QString& fileName) {
    closefile();
    m_fileName = fileName;
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() > kMaxTemplateBytes)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.read(kMaxTemplateBytes + 1);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Templates written by other tools may be in a single-byte code page, line by line.
    modTextCodec::DecodedText decoded = modTextCodec::fncDecodeLines(bytes);
    m_text = std::move(decoded.text);
    m_mixedCharsets = decoded.mixed;
    m_pos = 0;
    m_open = true;
    return true;
}

bool clsFileEXIF::fEof() const {
    if (!m_open || m_out)
        return true;
    for (qsizetype i = m_pos; i < m_text.size(); ++i)
        if (!isBlank(m_text[i]) && !isLineEnd(m_text[i]))
            return false;
    return true;
}

void clsFileEXIF::skipLineEnd() {
    if (atEnd())
        return;
    if (m_text[m_pos] == QLatin1Char('\r')) {
        ++m_pos;
        if (!atEnd() && m_text[m_pos] == QLatin1Char('\n'))
            ++m_pos;
    } else if (m_text[m_pos] == QLatin1Char('\n')) {
        ++m_pos;
    }
}

QString clsFileEXIF::readLine() {
    if (!m_open || m_out)
        return {};
    const qsizetype start = m_pos;
    while (!atEnd() && !isLineEnd(m_text[m_pos]))
        ++m_pos;
    const QString line = m_text.mid(start, m_pos - start);
    skipLineEnd();
    return line;
}

QString clsFileEXIF::readField(bool* found) {
    // Blanks and the line ends left between records come before a field.
    while (!atEnd() && (isBlank(m_text[m_pos]) || isLineEnd(m_text[m_pos])))
        ++m_pos;
    *found = !atEnd();
    if (atEnd())
        return {};
    QString field;
    if (m_text[m_pos] == QLatin1Char('"')) {
        const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
        const qsizetype end = close < 0 ? m_text.size() : close;
        field = m_text.mid(m_pos + 1, end - m_pos - 1);
        m_pos = close < 0 ? m_text.size() : close + 1;
        // Whatever follows the closing quote up to the separator is dropped.
        while (!atEnd() && m_text[m_pos] != QLatin1Char(',') && !isLineEnd(m_text[m_pos]))
            ++m_pos;
    } else {
        const qsizetype start = m_pos;
        while (!atEnd() && m_text[m_pos] != QLatin1Char(',') && !isLineEnd(m_text[m_pos]))
            ++m_pos;
        field = m_text.mid(start, m_pos - start).trimmed();
    }
    if (!atEnd() && m_text[m_pos] == QLatin1Char(','))
        ++m_pos;
    else
        skipLineEnd();
    return field;
}

bool clsFileEXIF::ReadEXIF(QString& name, QString& value) {
    if (!m_open || m_out)
        return false;
    bool foundName = false;
    bool foundValue = false;
    name = readField(&foundName);
    value = readField(&foundValue);
    return foundName && foundValue;
}

bool clsFileEXIF::OpenForWrite(const QString& fileName) {
    closefile();
    m_fileName = fileName;
    auto out = std::make_unique<QSaveFile>(fileName);
    if (!wholewrite::open(*out))
        return false;
    m_out = std::move(out);
    m_open = true;
    return true;
}

void clsFileEXIF::writeWhole(const QByteArray& line) {
    // A line cut short (a full disk) keeps the template from being committed at all.
    if (!wholewrite::writeAll(*m_out, line))
        m_out->cancelWriting();
}

void clsFileEXIF::WriteEXIF(const QString& name, const QString& value) {
    if (!m_open || !m_out)
        return;
    writeWhole(quoted(name) + ',' + quoted(value) + "\r\n");
}

void clsFileEXIF::writeline(const QString& text) {
    if (!m_open || !m_out)
        return;
    writeWhole(quoted(text) + "\r\n");
}

bool clsFileEXIF::closefile() {
    bool stored = true;
    if (m_out) {
        stored = m_out->commit();
        m_out.reset();
    }
    m_open = false;
    m_text.clear();
    m_pos = 0;
    return stored;
}
