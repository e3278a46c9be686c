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

// Puts back, in `iptc` as read from the resource block `imageResources` (the block of a JPEG's
// resource segments, or a PSD's), every time stored in another form than the library writes.
void keepAsStored(const QByteArray& imageResources, Exiv2::IptcData& iptc);

} // namespace iptcstoredtimes
