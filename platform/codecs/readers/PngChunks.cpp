#include "PngChunks.h"

#include <cstdint>
#include <cstring>
#include <zlib.h>

namespace pngchunks {

namespace {

std::uint32_t be32(const char* p) {
    const auto* u = reinterpret_cast<const uchar*>(p);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}

void appendBe32(QByteArray& out, std::uint32_t value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

} // namespace

QByteArray withoutImageData(const filepieces::Reader& file) {
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
    char head[8];
    if (!file.read(0, head, 8) || std::memcmp(head, signature, 8) != 0)
        return {};
    QByteArray out(signature, 8);
    bool inImageData = false;
    for (qint64 at = 8;;) {
        if (file.size() - at < 12 || !file.read(at, head, 8))
            return {};
        const std::uint32_t length = be32(head);
        if (length > file.size() - at - 12)
            return {};
        const bool imageData = std::memcmp(head + 4, "IDAT", 4) == 0;
        if (imageData && !inImageData) {
            appendBe32(out, 0);
            out.append("IDAT", 4);
            appendBe32(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4)));
        } else if (!imageData) {
            const qsizetype start = out.size();
            out.resize(start + 12 + qsizetype(length));
            if (!file.read(at, out.data() + start, std::size_t(length) + 12))
                return {};
            if (std::memcmp(head + 4, "IEND", 4) == 0)
                return out;
        }
        inImageData = imageData;
        at += 12 + qint64(length);
    }
}

} // namespace pngchunks
