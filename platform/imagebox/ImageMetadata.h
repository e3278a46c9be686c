#pragma once
// The metadata an image carries from its file to the next save: EXIF (maker note included), the
// IPTC-IIM record and XMP, held as Exiv2 keeps them.
#include <exiv2/exiv2.hpp>

struct MetadataStore {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;

    bool empty() const { return exif.empty() && iptc.empty() && xmp.empty(); }
    void clear() {
        exif.clear();
        iptc.clear();
        xmp.clear();
    }
};
