#pragma once
// Metadata captions of the web album: the names of the EXIF and IPTC values an image page can
// show ("EXIF - Make", "IPTC - Keywords"), and the value each one yields for the image in a box.
//
// The album reads them from a box of its own (the metadata source), loaded from each photo's file
// with fncLoadMetadataSource; the lookups never throw, and a value that cannot be read (an IPTC
// date that is no date) yields the empty text, which the page leaves out.
#include "ImageBox.h"

#include <QString>
#include <QStringList>

namespace albumcaptions {

// The 65 captions in the chooser's order: 11 EXIF captions, then 54 IPTC captions.
const QStringList& fncCaptions();

// The metadata the captions read, for a picture that keeps only what its captions show.
ImageBox::WebMetadata fncShownMetadata(const QStringList& captions);

// The value of a caption for the image in the box; a caption that is not in the table (compared
// exactly, letter case included) yields "".
QString fncRetrieveTagValue(const QString& strTag, const ImageBox& ImageBox1);
// EXIF values read as the metadata panel reads them (modMetadata::fncExifReading); dates as
// stored.
QString fncRetrieveEXIFTagValue(const QString& strTag, const ImageBox& ImageBox1);
// "" when the box holds no image or the image has no IPTC data.
QString fncRetrieveIPTCTagValue(const QString& strTag, const ImageBox& ImageBox1);

// Loads the metadata of the file into `ib` when its type carries metadata (tiff, tif, jpeg, jpg,
// psd by the extension, any letter case); true when loaded. Any other file gives false and leaves
// the box as it was. Only the metadata is read: the box holds a one-pixel stand-in picture, as
// the album never shows the source's pixels from it. A file that cannot be read is reported under
// "fncLoadMetadataSource" and gives false.
bool fncLoadMetadataSource(const QString& path, ImageBox& ib);

} // namespace albumcaptions
