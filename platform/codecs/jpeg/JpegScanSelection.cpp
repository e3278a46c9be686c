#include "JpegScanSelection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace jpegscanselection {

namespace {

constexpr int kCoefficients = 64;
constexpr int kNotYetSeen = -1;

enum Marker : std::uint8_t {
    FirstRestart = 0xD0,
    LastRestart = 0xD7,
    StartOfImage = 0xD8,
    EndOfImage = 0xD9,
    StartOfScan = 0xDA,
    QuantTables = 0xDB,
    RestartInterval = 0xDD,
    HuffmanTables = 0xC4,
    ProgressiveHuffmanFrame = 0xC2,
    FirstApplication = 0xE0,
    LastApplication = 0xEF,
    Comment = 0xFE,
    Fill = 0xFF,
};

std::uint8_t byteAt(const QByteArray& bytes, qsizetype at) {
    return std::uint8_t(bytes[at]);
}

int be16(const QByteArray& bytes, qsizetype at) {
    return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1);
}

bool isFrame(std::uint8_t code) {
    return code >= 0xC0 && code <= 0xCF && code != HuffmanTables && code != 0xC8 && code != 0xCC;
}

// Where the entropy-coded data from `at` ends: at the first marker that is neither a stuffed zero,
// nor fill, nor a restart marker in its turn. -1 when the data runs to the end of the file or a
// restart marker stands where the decoder would not expect it.
qsizetype endOfEntropyData(const QByteArray& jpeg, qsizetype at, int restartInterval) {
    const qsizetype size = jpeg.size();
    int nextRestart = 0;
    while (at + 1 < size) {
        const void* found = std::memchr(jpeg.constData() + at, Fill, std::size_t(size - at - 1));
        if (!found)
            return -1;
        at = static_cast<const char*>(found) - jpeg.constData();
        const std::uint8_t code = byteAt(jpeg, at + 1);
        if (code == 0x00) {
            at += 2;
        } else if (code == Fill) {
            ++at;
        } else if (code >= FirstRestart && code <= LastRestart) {
            if (restartInterval == 0 || code != FirstRestart + nextRestart)
                return -1;
            nextRestart = (nextRestart + 1) % 8;
            at += 2;
        } else {
            return at;
        }
    }
    return -1;
}

// What the decoder knows of each coefficient of each component: the lowest bit refined so far,
// or kNotYetSeen. A scan is accepted only where the decoder would accept it without a warning.
class Progression {
  public:
    explicit Progression(int components) : mBits(std::size_t(components)) {
        for (auto& bits : mBits)
            bits.fill(kNotYetSeen);
    }

    bool take(const std::vector<int>& components, int ss, int se, int ah, int al) {
        if (ss == 0 ? se != 0 : (components.size() != 1 || se < ss || se >= kCoefficients))
            return false;
        if (al > 13 || (ah != 0 && al != ah - 1))
            return false;
        for (const int c : components) {
            auto& bits = mBits[std::size_t(c)];
            if (ss > 0 && bits[0] == kNotYetSeen)
                return false; // AC before the DC: the decoder warns of the order
            for (int k = ss; k <= se; ++k) {
                if (bits[std::size_t(k)] != (ah == 0 ? kNotYetSeen : ah))
                    return false;
                bits[std::size_t(k)] = al;
            }
        }
        return true;
    }

    bool complete() const {
        for (const auto& bits : mBits)
            for (const int bit : bits)
                if (bit != 0)
                    return false;
        return true;
    }

  private:
    std::vector<std::array<int, kCoefficients>> mBits;
};

} // namespace

std::optional<ScanList> checkedScans(const QByteArray& jpeg, int maxScans) {
    const qsizetype size = jpeg.size();
    if (size < 4 || byteAt(jpeg, 0) != Fill || byteAt(jpeg, 1) != StartOfImage)
        return std::nullopt;
    ScanList list;
    std::vector<int> ids; // component ids in frame order
    std::optional<Progression> progression;
    int restartInterval = 0;
    qsizetype at = 2;
    for (;;) {
        if (at + 2 > size || byteAt(jpeg, at) != Fill)
            return std::nullopt;
        const std::uint8_t code = byteAt(jpeg, at + 1);
        if (code == Fill) {
            ++at;
            continue;
        }
        if (code == EndOfImage) {
            list.end = at + 2;
            break;
        }
        if (at + 4 > size)
            return std::nullopt;
        const int length = be16(jpeg, at + 2);
        if (length < 2 || length > size - at - 2)
            return std::nullopt;
        const qsizetype segmentEnd = at + 2 + length;
        if (code == ProgressiveHuffmanFrame) {
            if (progression || length < 8)
                return std::nullopt;
            const int count = byteAt(jpeg, at + 9);
            if (byteAt(jpeg, at + 4) != 8 || count < 1 || length != 8 + 3 * count)
                return std::nullopt;
            for (int c = 0; c < count; ++c)
                ids.push_back(byteAt(jpeg, at + 10 + 3 * c));
            progression.emplace(count);
            list.components = count;
        } else if (isFrame(code)) {
            return std::nullopt; // sequential, lossless, arithmetic or a second frame
        } else if (code == RestartInterval) {
            if (length != 4)
                return std::nullopt;
            restartInterval = be16(jpeg, at + 4);
        } else if (code == StartOfScan) {
            // The count is the segment's first byte: a segment of length 2 has none.
            if (!progression || int(list.scans.size()) >= maxScans || length < 3)
                return std::nullopt;
            const int count = byteAt(jpeg, at + 4);
            if (count < 1 || length != 6 + 2 * count)
                return std::nullopt;
            Scan scan;
            for (int s = 0; s < count; ++s) {
                const int id = byteAt(jpeg, at + 5 + 2 * s);
                const auto found = std::find(ids.begin(), ids.end(), id);
                if (found == ids.end())
                    return std::nullopt;
                const int index = int(found - ids.begin());
                if (std::find(scan.components.begin(), scan.components.end(), index) !=
                    scan.components.end())
                    return std::nullopt;
                scan.components.push_back(index);
            }
            const qsizetype spectral = at + 5 + 2 * count;
            scan.firstCoefficient = byteAt(jpeg, spectral);
            const int se = byteAt(jpeg, spectral + 1);
            const int ah = byteAt(jpeg, spectral + 2) >> 4;
            const int al = byteAt(jpeg, spectral + 2) & 0x0F;
            if (!progression->take(scan.components, scan.firstCoefficient, se, ah, al))
                return std::nullopt;
            const qsizetype dataEnd = endOfEntropyData(jpeg, segmentEnd, restartInterval);
            if (dataEnd < 0)
                return std::nullopt;
            scan.from = at;
            scan.to = dataEnd;
            list.scans.push_back(std::move(scan));
            at = dataEnd;
            continue;
        } else if (code != HuffmanTables && code != QuantTables && code != Comment &&
                   (code < FirstApplication || code > LastApplication)) {
            return std::nullopt; // a marker the decoder would stop at or warn of
        }
        at = segmentEnd;
    }
    if (!progression || !progression->complete())
        return std::nullopt;
    return list;
}

QByteArray withScans(const QByteArray& jpeg, const ScanList& list,
                     const std::function<bool(const Scan&)>& keep) {
    std::vector<std::pair<qsizetype, qsizetype>> left; // scans left out: from, to
    qsizetype dropped = 0;
    for (const Scan& scan : list.scans)
        if (!keep(scan)) {
            left.emplace_back(scan.from, scan.to);
            dropped += scan.to - scan.from;
        }
    QByteArray kept;
    kept.reserve(list.end - dropped);
    qsizetype from = 0;
    for (const auto& [skipFrom, skipTo] : left) {
        kept.append(jpeg.constData() + from, skipFrom - from);
        from = skipTo;
    }
    kept.append(jpeg.constData() + from, list.end - from);
    return kept;
}

QByteArray withoutUnreadScans(const QByteArray& jpeg, const std::vector<bool>& readsAc,
                              int maxScans) {
    const std::optional<ScanList> list = checkedScans(jpeg, maxScans);
    if (!list || std::size_t(list->components) != readsAc.size())
        return {};
    const auto read = [&](const Scan& scan) {
        return scan.firstCoefficient == 0 || readsAc[std::size_t(scan.components.front())];
    };
    if (std::all_of(list->scans.begin(), list->scans.end(), read))
        return {};
    return withScans(jpeg, *list, read);
}

} // namespace jpegscanselection
