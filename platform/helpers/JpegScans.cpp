/*
 * Counts a JPEG's scans (0xDA markers) by walking its markers from the SOI: bytes that are no
 * marker are skipped to the next 0xFF, and every other marker's segment is jumped over by its
 * length. The walk stops at EOI, at a length cut off by the end, or at the first scan past
 * kScanLimit.
 */
#include "JpegScans.h"

#include <cstdint>
#include <cstring>

namespace jpegscans {

namespace {

std::uint8_t at(const QByteArray& b, qsizetype i) {
    return std::uint8_t(b[i]);
}

bool isRestart(std::uint8_t code) {
    return code >= 0xD0 && code <= 0xD7;
}

} // namespace

int count(const QByteArray& jpeg) {
    if (jpeg.size() < 4 || at(jpeg, 0) != 0xFF || at(jpeg, 1) != 0xD8)
        return 0;
    int scans = 0;
    qsizetype i = 2;
    const char* const data = jpeg.constData();
    while (i + 1 < jpeg.size()) {
        if (at(jpeg, i) != 0xFF) {
            // Entropy-coded data of the scan before, up to the next marker byte.
            const void* next = std::memchr(data + i, 0xFF, std::size_t(jpeg.size() - i));
            if (!next)
                break;
            i = static_cast<const char*>(next) - data;
            continue;
        }
        const std::uint8_t code = at(jpeg, i + 1);
        if (code == 0xFF) {
            ++i; // fill byte
            continue;
        }
        if (code == 0x00 || isRestart(code)) {
            i += 2; // a stuffed byte or a restart inside the scan's data
            continue;
        }
        if (code == 0xD9)
            break;
        if (i + 3 >= jpeg.size())
            break;
        const qsizetype length = (qsizetype(at(jpeg, i + 2)) << 8) | at(jpeg, i + 3);
        // Counting stops one past kScanLimit, which is enough for overLimit to answer.
        if (code == 0xDA && ++scans > kScanLimit)
            break;
        // The length counts its own two bytes, so 2 + length lands just past the segment.
        i += 2 + length;
    }
    return scans;
}

bool overLimit(const QByteArray& bytes) {
    return count(bytes) > kScanLimit;
}

} // namespace jpegscans
