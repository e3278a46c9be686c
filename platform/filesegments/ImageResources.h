#pragma once
// A run of image resources as a JPEG's resource segments (APP13 "Photoshop 3.0") or a PSD's
// resource section hold them: blocks of a signature ("8BIM"), an id, a name and the data, each
// padded to an even length. Besides the IPTC record a photo's run carries what its program knew of
// it: the print resolution, the IPTC record's digest, a thumbnail, and more.
#include <QByteArray>
#include <QList>
#include <QSize>
#include <optional>

namespace imageresources {

enum Id : quint16 {
    kIptcRecord = 0x0404,
    kOldThumbnail = 0x0409, // its picture's colours in reverse order
    kThumbnail = 0x040C,
    kIptcDigest = 0x0425,
};

struct Resource {
    QByteArray signature; // four bytes
    quint16 id = 0;
    QByteArray name; // its length byte, the name and the padding as stored
    QByteArray data; // without the padding
};

// The blocks of the run, in order; the walk ends at a block that is not whole.
QList<Resource> blocks(const QByteArray& run);

// The run of the blocks.
QByteArray joined(const QList<Resource>& resources);

// What a new picture is saved with of the run `source` it came with.
struct ForNewPicture {
    QByteArray run;
    bool thumbnailLeftOut = false; // a thumbnail was there and no new one took its place
};

// The run `source` for a new picture: its IPTC record replaced by `iptc` (none: the record goes)
// and the record's digest brought up to date where the record changed (left out with it); its
// thumbnail replaced by `thumbnail` (a JPEG of `thumbnailSize`, in the kind of thumbnail that
// holds colours in their usual order), or left out where none is given. Every other resource
// stays as it was.
ForNewPicture forNewPicture(const QByteArray& source, const std::optional<QByteArray>& iptc,
                            const QByteArray& thumbnail, QSize thumbnailSize);

} // namespace imageresources
