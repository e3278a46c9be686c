#include "BoundedFileReader.h"

#include <QFileInfo>

BoundedFileReader::BoundedFileReader(const QString& path) : m_file(path) {
    // Only regular files: opening a pipe or a device could block or never end.
    if (QFileInfo(path).isFile() && m_file.open(QIODevice::ReadOnly))
        m_size = m_file.size();
}

bool BoundedFileReader::contains(qint64 offset, qint64 length) const {
    return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
}

std::optional<QByteArray> BoundedFileReader::read(qint64 offset, qint64 length) {
    if (!isOpen() || !contains(offset, length) || !m_file.seek(offset))
        return std::nullopt;
    QByteArray data = m_file.read(length);
    if (data.size() != length)
        return std::nullopt;
    return data;
}
