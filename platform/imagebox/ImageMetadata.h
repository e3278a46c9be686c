#pragma once
// The metadata an image carries from its file to the next save: EXIF (maker note included), the
// IPTC-IIM record and XMP, held as Exiv2 keeps them, and the few routines that move it between
// files and the box.
#include <QByteArray>
#include <QSize>
#include <QString>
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

namespace imagemetadata {

// Prefix of the XMP properties in which IPTC fields without an IIM dataset are kept.
inline constexpr const char* kXmpPrefix = "Xmp.quillomarIptc.";

// Prepares Exiv2 once (quiet logging, XMP toolkit, our namespace); safe to call often.
void initialise();

// Reads what the file data carries; leaves `into` empty for formats without metadata or data
// that Exiv2 cannot parse.
void read(const QByteArray& file, MetadataStore& into);

// Writes the metadata into file data of a format that holds it (JPEG, TIFF, PNG, PSD) and
// returns the new data; the pixels are not touched. pixelSize, when valid, updates the EXIF
// pixel dimensions of a freshly encoded image. Empty with *error on failure.
QByteArray embed(const QByteArray& file, const MetadataStore& metadata, QSize pixelSize,
                 QString* error);

// True for file data whose format Exiv2 can write metadata into.
bool canHoldMetadata(const QByteArray& file);

} // namespace imagemetadata
