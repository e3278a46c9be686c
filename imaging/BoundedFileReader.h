#pragma once
// Reads byte ranges of one file, refusing every range that does not lie wholly inside it.
//
// Header readers take offsets and lengths from the file itself; they go through this class so that
// no such value is used before it has been checked against the file's size.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <optional>

class BoundedFileReader {
  public:
    explicit BoundedFileReader(const QString& path);

    bool isOpen() const { return m_file.isOpen(); }
    qint64 size() const { return m_size; }

    // The bytes [offset, offset + length), or nullopt when any of them lies outside the file or
    // the read fails.
    std::optional<QByteArray> read(qint64 offset, qint64 length);
    // True when [offset, offset + length) lies inside the file.
    bool contains(qint64 offset, qint64 length) const;

  private:
    QFile m_file;
    qint64 m_size = 0;
};

// Multi-byte values of a byte buffer; the caller guarantees offset + width <= size.
namespace bytes {
inline std::uint32_t u8(const QByteArray& b, qsizetype i) {
    return static_cast<std::uint8_t>(b[i]);
}
inline std::uint32_t u16le(const QByteArray& b, qsizetype i) {
    return u8(b, i) | u8(b, i + 1) << 8;
}
inline std::uint32_t u16be(const QByteArray& b, qsizetype i) {
    return u8(b, i) << 8 | u8(b, i + 1);
}
inline std::uint32_t u32le(const QByteArray& b, qsizetype i) {
    return u16le(b, i) | u16le(b, i + 2) << 16;
}
inline std::uint32_t u32be(const QByteArray& b, qsizetype i) {
    return u16be(b, i) << 16 | u16be(b, i + 2);
}
} // namespace bytes
