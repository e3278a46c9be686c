#pragma once
// JPEG files carrying what photos from other programs carry beside EXIF: an XMP packet, an ICC
// colour profile and comment segments, put in front of the image's own segments.
#include <QByteArray>
#include <QList>

namespace testsupport {

struct JpegExtras {
    QByteArray xmpPacket;       // the packet text, without the XMP signature
    QByteArray iccProfile;      // one APP2 chunk, so at most about 64 KB
    QList<QByteArray> comments; // one COM segment each
};

// The JPEG with the extras inserted right after its start marker.
QByteArray withJpegExtras(const QByteArray& jpeg, const JpegExtras& extras);

// An XMP packet with five keywords (beach, sunset, family, holiday, sea) and a rating of five
// stars. With ratingTwice the rating is given twice, as some programs write it: strict parsers
// then refuse the whole packet.
QByteArray keywordsXmpPacket(bool ratingTwice);

} // namespace testsupport
