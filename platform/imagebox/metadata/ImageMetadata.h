#pragma once
// The metadata an image carries from its file to the next save: EXIF (maker note included), the
// IPTC-IIM record and XMP, held as Exiv2 keeps them, the colour profile and the JPEG comments,
// and the few routines that move it between files and the box.
#include "ExifPartNames.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <exiv2/exiv2.hpp>
#include <string>

struct MetadataStore {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    // The file's XMP packet as it was, kept when Exiv2 cannot parse it (xmp is then empty): a
    // packet another program wrote loosely still belongs to the photo.
    std::string unparsedXmp;
    // The packet of the parsed XMP as the file stored it, written again as it was while the XMP
    // says the same.
    std::string storedXmp;
    // The segments of a JPEG that continue its XMP packet past what one segment holds, as they
    // were: the library reads only the main packet, which names them by its HasExtendedXMP.
    QList<QByteArray> extendedXmp;
    QByteArray iccProfile;      // the colour profile the pixels are meant in
    QList<QByteArray> comments; // JPEG comment segments, in file order
    // A JPEG's JFIF density (units and the two densities, as jpegsegments::jfifDensity gives it):
    // the encoder would write its own, which says nothing of the photo's resolution.
    QByteArray jfifDensity;
    // The second directory (IFD1) is a page of a TIFF, not the EXIF thumbnail's directory.
    bool secondDirectoryIsPage = false;
    // The file's EXIF block as stored (a JPEG's segment, a PNG's chunk): a camera's maker note is
    // written from it as the camera wrote it, never as the library would lay it out again, and
    // so is what no standard directory names.
    QByteArray exifBlock;
    // Make as the file stored it: a maker note is refused only under a Make that changed.
    std::string sourceMake;
    // The orientation tag the file stores where the loader found none to turn the pixels by (a
    // value it cannot read as one): the pixels stand as stored, so a new encode keeps the tag
    // rather than calling them upright. 0 when the pixels were turned by the tag, or it says 1.
    int unturnedOrientation = 0;
    // A JPEG's camera trailer after the picture's end (jpegsegments::cameraTrailer), which a new
    // JPEG carries after its own.
    QByteArray trailer;
    // An old camera's heap segment (jpegsegments::cameraHeap), which a new JPEG carries too.
    QByteArray cameraHeap;
    // A JPEG's image resources (jpegsegments::imageResources): besides the IPTC record, what its
    // program knew of the photo (the print resolution, the record's digest, a thumbnail), which
    // a new JPEG carries with the record as it is then.
    QByteArray imageResources;

    bool empty() const {
        return exif.empty() && iptc.empty() && xmp.empty() && unparsedXmp.empty() &&
               extendedXmp.isEmpty() && iccProfile.isEmpty() && comments.isEmpty() &&
               jfifDensity.isEmpty() && trailer.isEmpty() && cameraHeap.isEmpty() &&
               imageResources.isEmpty();
    }
    void clear() {
        exif.clear();
        iptc.clear();
        xmp.clear();
        unparsedXmp.clear();
        storedXmp.clear();
        extendedXmp.clear();
        iccProfile.clear();
        comments.clear();
        jfifDensity.clear();
        secondDirectoryIsPage = false;
        exifBlock.clear();
        sourceMake.clear();
        unturnedOrientation = 0;
        trailer.clear();
        cameraHeap.clear();
        imageResources.clear();
    }
};

// What a freshly encoded image gives the metadata written into it.
struct FreshEncode {
    QSize pixelSize; // the EXIF pixel dimensions follow it
    // Replaces the thumbnails the metadata carries (hasThumbnail); empty: they are dropped.
    QByteArray thumbnailJpeg;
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
// returns the new data; the pixels are not touched. With `fresh` (the file was just encoded from
// the box's pixels) the colour profile and the comments of the store go along, and the EXIF
// thumbnail (with its resolution), pixel dimensions and orientation (upright) are made to describe
// the new pixels, and a colour profile of another colour model than the pixels were written in
// (an RGB profile on a grey JPEG) is left out; without it (metadata written back into an existing
// file) the file keeps its own profile and comments, and the orientation stays as the metadata
// says. A JPEG's or PNG's EXIF block is laid out here, the camera's maker note kept byte for byte
// where it was. Empty with *error on failure; what could be written only without a part of the
// metadata is written, and *leftOut (when given) names that part. What is named is named in the
// words of the metadata panel, a tag by `names` (exifpartnames::TagNames).
QByteArray embed(const QByteArray& file, const MetadataStore& metadata, const FreshEncode* fresh,
                 QString* error, QString* leftOut = nullptr,
                 exifpartnames::TagNames names = nullptr);

// True when the metadata carries a thumbnail, which a new picture's replaces: the EXIF's, or the
// image resources'.
bool hasThumbnail(const MetadataStore& metadata);

// The largest size an EXIF thumbnail of an image of `imageSize` is made at.
QSize thumbnailSize(QSize imageSize);

// True for file data whose format Exiv2 can write metadata into.
bool canHoldMetadata(const QByteArray& file);

} // namespace imagemetadata
