#include "IptcStoredTimes.h"

#include <map>
#include <utility>

namespace iptcstoredtimes {

namespace {

constexpr Exiv2::byte kDatasetMarker = 0x1C;
// The form the library writes a time in: HHMMSS followed by the offset, +HHMM.
constexpr std::uint32_t kTimeWithOffset = 11;

struct StoredTime {
    std::uint16_t record;
    std::uint16_t dataset;
    int occurrence; // among the datasets of the same number, in file order
    QByteArray bytes;
};

// The datasets of time type stored in another form than the library writes. The walk is the
// library's own, so occurrences count alike.
std::vector<StoredTime> otherFormTimes(const QByteArray& records) {
    std::vector<StoredTime> found;
    std::map<std::pair<int, int>, int> seen;
    const auto* read = reinterpret_cast<const Exiv2::byte*>(records.constData());
    const auto* end = read + records.size();
    while (read + 3 < end) {
        if (*read++ != kDatasetMarker)
            continue;
        const std::uint16_t record = *read++;
        const std::uint16_t dataset = *read++;
        std::uint32_t size = 0;
        if (end - read < 2)
            break;
        if (*read & 0x80) {
            const int sizeOfSize = ((read[0] << 8) | read[1]) & 0x7FFF;
            if (sizeOfSize > 4 || end - read < 2 + sizeOfSize)
                break;
            read += 2;
            for (int i = 0; i < sizeOfSize; ++i)
                size = (size << 8) | *read++;
        } else {
            size = std::uint32_t((read[0] << 8) | read[1]);
            read += 2;
        }
        if (size > std::uint32_t(end - read))
            break;
        const int occurrence = seen[{record, dataset}]++;
        if (Exiv2::IptcDataSets::dataSetType(dataset, record) == Exiv2::time &&
            size != kTimeWithOffset)
            found.push_back({record, dataset, occurrence,
                             QByteArray(reinterpret_cast<const char*>(read), qsizetype(size))});
        read += size;
    }
    return found;
}

} // namespace

QByteArray recordsInResources(const QByteArray& imageResources) {
    QByteArray records;
    const auto* at = reinterpret_cast<const Exiv2::byte*>(imageResources.constData());
    const auto* end = at + imageResources.size();
    const Exiv2::byte* record = nullptr;
    std::uint32_t headerSize = 0, dataSize = 0;
    while (at < end && Exiv2::Photoshop::locateIptcIrb(at, long(end - at), &record, &headerSize,
                                                       &dataSize) == 0) {
        records.append(reinterpret_cast<const char*>(record + headerSize), qsizetype(dataSize));
        at = record + headerSize + dataSize + (dataSize & 1);
    }
    return records;
}

void keepAsStored(const QByteArray& records, Exiv2::IptcData& iptc) {
    if (records.isEmpty() || iptc.empty())
        return;
    for (const StoredTime& time : otherFormTimes(records)) {
        int occurrence = 0;
        for (auto& datum : iptc) {
            if (datum.record() != time.record || datum.tag() != time.dataset)
                continue;
            if (occurrence++ != time.occurrence)
                continue;
            // Only a time the library took as one gains the offset; text stays text.
            if (datum.typeId() == Exiv2::time) {
                Exiv2::StringValue stored(time.bytes.toStdString());
                datum.setValue(&stored);
            }
            break;
        }
    }
}

} // namespace iptcstoredtimes
