#pragma once
// JPEG files carrying what photos from other programs carry beside EXIF: an XMP packet, an ICC
// colour profile and comment segments, put in front of the image's own segments.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace testsupport {

struct JpegExtras {
    QByteArray xmpPacket;       // the packet text, without the XMP signature
    QByteArray iccProfile;      // one APP2 chunk, so at most about 64 KB
    QList<QByteArray> comments; // one COM segment each
    QByteArray iptcRecord;      // IPTC datasets (iptcDataset), in an image-resource segment
};

// One IPTC dataset of the given record and number holding `value` as it is stored.
QByteArray iptcDataset(int record, int dataset, const QByteArray& value);

// The JPEG with the density of its JFIF header set (units 1: per inch); unchanged without one.
QByteArray withJfifDensity(const QByteArray& jpeg, int units, int x, int y);

// A photo as other programs leave it, for what a save must keep as stored: EXIF at 350 dpi and a
// JFIF header that says the same, the IPTC creation times 15:44:44 stored without an offset from
// UTC, and an RGB colour profile.
// `moreIptc` (iptcDataset) joins the IPTC record.
QByteArray storedAsOtherProgramsLeaveIt(const QByteArray& jpegWithExif,
                                        const QByteArray& rgbProfile,
                                        const QByteArray& moreIptc = {});

// An IPTC record with the times as other programs store them: TimeCreated "154444", without an
// offset from UTC, and DigitalCreationTime "154444+0200", with one.
QByteArray iptcTimesRecord();

// Makes `record` the whole IPTC record of the image file at `path`, of any format exiftool writes
// IPTC into, byte for byte; false when it could not.
bool storeIptcRecord(const QString& path, const QByteArray& record);

// The JPEG with the extras inserted right after its start marker.
QByteArray withJpegExtras(const QByteArray& jpeg, const JpegExtras& extras);

// An XMP packet with five keywords (beach, sunset, family, holiday, sea) and a rating of five
// stars. With ratingTwice the rating is given twice, as some programs write it: strict parsers
// then refuse the whole packet.
QByteArray keywordsXmpPacket(bool ratingTwice);

// A picture whose four quarters have their own colours (red top left, green top right, blue
// bottom left, white bottom right), for telling which way a picture stands.
QImage quarteredPicture(QSize size);

// Empty when the picture shows the four quarters as quarteredPicture draws them (compared
// loosely, for codecs and scaling); otherwise which quarter holds which colour.
QString quartersWrong(const QImage& picture);

// The JPEG a camera writes of `upright` when held the way `orientation` (1 to 8, as EXIF counts)
// says: the pixels as the sensor stores them, and an EXIF segment with the camera make "Canon"
// and the orientation tag.
QByteArray orientedJpeg(const QImage& upright, int orientation);

// The pixels a camera stores of `upright` when held the way `orientation` says.
QImage cameraPixels(const QImage& upright, int orientation);

// The JPEG with that EXIF segment (the make "Canon" and the orientation tag) put right after its
// start marker.
QByteArray withOrientation(const QByteArray& jpeg, int orientation);

// That EXIF block (the make "Canon" and the orientation tag), "Exif\0\0" and its TIFF structure.
QByteArray orientationExif(int orientation);

// The PNG with a chunk of `type` and `data` put right before its first IDAT chunk.
QByteArray withPngChunk(const QByteArray& png, const QByteArray& type, const QByteArray& data);

// How a PNG carries its EXIF: the eXIf chunk, or the hexadecimal text of a "Raw profile type exif"
// text chunk, compressed (zTXt, and iTXt with its compression flag) or plain (tEXt).
enum class PngExif { ExifChunk, CompressedText, PlainText, InternationalText };

// The PNG of the pixels a camera stores of `upright` held the way `orientation` says, with that
// EXIF block carried as `how` says.
QByteArray orientedPng(const QImage& upright, int orientation, PngExif how);

// A still lossless WebP of those pixels, as libwebp writes it, with that EXIF block added in an
// EXIF chunk after the image data (the extended format's header announcing it).
QByteArray orientedWebp(const QImage& upright, int orientation);

} // namespace testsupport
