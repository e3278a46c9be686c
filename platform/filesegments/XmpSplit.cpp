#include "XmpSplit.h"

#include "XmpToolkitLock.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <map>

namespace xmpsplit {

namespace {

constexpr char kExtendedSignature[] = "http://ns.adobe.com/xmp/extension/"; // with its zero
// What a segment's payload holds after the XMP signature (29 bytes with its zero).
constexpr qsizetype kMainLimit = 0xFFFF - 2 - 29;
// A piece of the extended packet, leaving room for its header in a segment.
constexpr qsizetype kPiece = 65400;

std::string encoded(const Exiv2::XmpData& xmp, std::uint16_t options) {
    std::string packet;
    const xmptoolkit::Lock toolkit;
    if (Exiv2::XmpParser::encode(packet, xmp, options) > 1)
        return {};
    return packet;
}

// How the library writes a JPEG's packet.
std::string mainEncoding(const Exiv2::XmpData& xmp) {
    return encoded(xmp, Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitAllFormatting);
}

// A top-level property: the key up to its first array index or structure field.
std::string propertyOf(const std::string& key) {
    return key.substr(0, key.find_first_of("[/"));
}

} // namespace

std::optional<Split> forJpeg(const Exiv2::XmpData& xmp) {
    if (xmp.empty() || qsizetype(mainEncoding(xmp).size()) <= kMainLimit)
        return std::nullopt;
    // The largest properties move first, until the rest fits.
    std::map<std::string, qsizetype> sizes;
    for (const auto& datum : xmp)
        sizes[propertyOf(datum.key())] += qsizetype(datum.key().size() + datum.size());
    std::vector<std::pair<std::string, qsizetype>> largestFirst(sizes.begin(), sizes.end());
    std::stable_sort(largestFirst.begin(), largestFirst.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    Exiv2::XmpData main = xmp;
    Exiv2::XmpData extended;
    std::string mainPacket;
    for (const auto& [property, size] : largestFirst) {
        for (auto datum = main.begin(); datum != main.end();) {
            if (propertyOf(datum->key()) == property) {
                extended.add(*datum);
                datum = main.erase(datum);
            } else {
                ++datum;
            }
        }
        const QByteArray packet = QByteArray::fromStdString(encoded(
            extended, Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitPacketWrapper));
        const QByteArray guid =
            QCryptographicHash::hash(packet, QCryptographicHash::Md5).toHex().toUpper();
        Exiv2::XmpData named = main;
        named["Xmp.xmpNote.HasExtendedXMP"] = guid.toStdString();
        mainPacket = mainEncoding(named);
        if (qsizetype(mainPacket.size()) > kMainLimit)
            continue;
        Split split;
        split.mainPacket = QByteArray::fromStdString(mainPacket);
        for (qsizetype offset = 0; offset < packet.size(); offset += kPiece) {
            QByteArray header(8, Qt::Uninitialized);
            qToBigEndian<quint32>(quint32(packet.size()), header.data());
            qToBigEndian<quint32>(quint32(offset), header.data() + 4);
            split.extendedSegments.push_back(
                QByteArray(kExtendedSignature, sizeof kExtendedSignature) + guid + header +
                packet.mid(offset, kPiece));
        }
        return split;
    }
    return std::nullopt; // cannot happen: an empty main packet fits
}

} // namespace xmpsplit
