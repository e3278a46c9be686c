#include "CameraHeap.h"

#include <QtEndian>

namespace cameraheap {

namespace {

constexpr quint32 kEntrySize = 10;
constexpr int kMaxDepth = 8;
// Bits of an entry's tag: its value is stored in the entry itself; its type, of which two are
// blocks of their own; a set high bit that no valid entry has.
constexpr quint16 kValueInEntry = 0x4000;
constexpr quint16 kInvalid = 0x8000;
constexpr quint16 kTypeMask = 0x3800;
constexpr quint16 kBlockTypes[] = {0x2800, 0x3000};

class Walker {
  public:
    explicit Walker(const QByteArray& heap) : m_heap(heap), m_big(heap.startsWith("MM")) {}

    std::set<quint32> run() {
        if (m_heap.size() < 14 || !(m_heap.startsWith("II") || m_heap.startsWith("MM")))
            return {};
        block(get32(2), quint32(m_heap.size()), 0);
        return m_offsets;
    }

  private:
    quint16 get16(quint32 at) const {
        const auto* p = reinterpret_cast<const uchar*>(m_heap.constData()) + at;
        return m_big ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    }
    quint32 get32(quint32 at) const {
        const auto* p = reinterpret_cast<const uchar*>(m_heap.constData()) + at;
        return m_big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }

    void block(quint32 start, quint32 end, int depth) {
        if (depth > kMaxDepth || start >= end || end - start < 4 || end > quint32(m_heap.size()))
            return;
        const quint64 directory = quint64(get32(end - 4)) + start;
        if (directory + 2 > end || !m_directories.insert(quint32(directory)).second)
            return;
        const quint32 count = get16(quint32(directory));
        for (quint32 i = 0; i < count; ++i) {
            const quint64 at = directory + 2 + quint64(kEntrySize) * i;
            if (at + kEntrySize > end)
                return;
            const quint16 tag = get16(quint32(at));
            if (tag & kInvalid)
                return;
            if (tag & kValueInEntry) {
                m_offsets.insert(quint32(at + 2));
                continue;
            }
            const quint32 size = get32(quint32(at + 2));
            const quint64 value = quint64(get32(quint32(at + 6))) + start;
            if (value > end)
                continue;
            m_offsets.insert(quint32(value));
            const quint16 type = tag & kTypeMask;
            if ((type == kBlockTypes[0] || type == kBlockTypes[1]) && value + size <= end)
                block(quint32(value), quint32(value + size), depth + 1);
        }
    }

    const QByteArray& m_heap;
    const bool m_big;
    std::set<quint32> m_offsets;
    std::set<quint32> m_directories;
};

} // namespace

std::set<quint32> valueOffsets(const QByteArray& heap) {
    return Walker(heap).run();
}

} // namespace cameraheap
