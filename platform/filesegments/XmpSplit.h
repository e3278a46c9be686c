#pragma once
// An XMP packet too large for one JPEG segment, written as the XMP standard says: the largest
// properties move into an extended packet, carried in segments of its own that the main packet
// names by the extended packet's digest (its HasExtendedXMP).
#include <QByteArray>
#include <QList>
#include <exiv2/exiv2.hpp>
#include <optional>

namespace xmpsplit {

// The namespace of HasExtendedXMP, which the metadata library does not know of itself.
inline constexpr const char* kNoteNamespace = "http://ns.adobe.com/xmp/note/";

struct Split {
    QByteArray mainPacket;              // the packet of the XMP segment
    QList<QByteArray> extendedSegments; // payloads of the segments that carry the rest
};

// Nothing when the metadata fits one segment as the library writes it; otherwise the packets to
// write in its place. The metadata must not name an extended packet already.
std::optional<Split> forJpeg(const Exiv2::XmpData& xmp);

} // namespace xmpsplit
