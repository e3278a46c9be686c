#pragma once
// IPTC times kept as the file stores them.
//
// The metadata library reads an IPTC time stored without its offset from UTC ("154444", as many
// cameras and programs write it) and writes it back with one ("154444+0000"): the photo would then
// claim a time zone nobody stated. Such times are held as the text they were stored as, which the
// library writes back byte for byte.
#include <QByteArray>
#include <exiv2/exiv2.hpp>

namespace iptcstoredtimes {

// The IPTC records of the resource block `imageResources` (the block of a JPEG's resource
// segments, or a PSD's resource section), joined as the library joins them before reading.
QByteArray recordsInResources(const QByteArray& imageResources);

// Puts back, in `iptc` as the library decoded it from `records` (IPTC datasets as a TIFF's IPTC
// tag, an IPTC template file or recordsInResources hold them), every time stored in another form
// than the library writes.
void keepAsStored(const QByteArray& records, Exiv2::IptcData& iptc);

} // namespace iptcstoredtimes
