#include "ImageResources.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace imageresources {

namespace {

constexpr qsizetype kSignatureSize = 4;

bool isSignature(const QByteArray& signature) {
    for (const char* known : {"8BIM", "AgHg", "DCSR", "PHUT", "MeSa"})
        if (signature == known)
            return true;
    return false;
}

// The data of a thumbnail resource: how the picture is stored (a JPEG of three colours), its
// size, a row's bytes and the whole unpacked, the JPEG's size, bits and planes; then the JPEG.
QByteArray thumbnailResource(const QByteArray& jpeg, QSize size) {
    constexpr quint32 kJpegRgb = 1;
    constexpr quint16 kBitsPerPixel = 24;
    QByteArray data(28, '\0');
    auto* p = reinterpret_cast<uchar*>(data.data());
    const quint32 rowBytes = (quint32(size.width()) * kBitsPerPixel + 31) / 32 * 4;
    qToBigEndian(kJpegRgb, p);
    qToBigEndian(quint32(size.width()), p + 4);
    qToBigEndian(quint32(size.height()), p + 8);
    qToBigEndian(rowBytes, p + 12);
    qToBigEndian(rowBytes * quint32(size.height()), p + 16);
    qToBigEndian(quint32(jpeg.size()), p + 20);
    qToBigEndian(kBitsPerPixel, p + 24);
    qToBigEndian(quint16(1), p + 26);
    return data + jpeg;
}

} // namespace

QList<Resource> blocks(const QByteArray& run) {
    QList<Resource> found;
    qsizetype at = 0;
    const auto* bytes = reinterpret_cast<const uchar*>(run.constData());
    while (at + kSignatureSize + 2 + 2 + 4 <= run.size()) {
        Resource resource;
        resource.signature = run.mid(at, kSignatureSize);
        if (!isSignature(resource.signature))
            break;
        resource.id = qFromBigEndian<quint16>(bytes + at + kSignatureSize);
        const qsizetype nameAt = at + kSignatureSize + 2;
        const qsizetype nameSize = (1 + bytes[nameAt] + 1) & ~qsizetype(1);
        const qsizetype sizeAt = nameAt + nameSize;
        if (sizeAt + 4 > run.size())
            break;
        const quint32 size = qFromBigEndian<quint32>(bytes + sizeAt);
        if (size > quint64(run.size() - sizeAt - 4))
            break;
        resource.name = run.mid(nameAt, nameSize);
        resource.data = run.mid(sizeAt + 4, qsizetype(size));
        found.push_back(std::move(resource));
        at = sizeAt + 4 + qsizetype(size) + qsizetype(size & 1);
    }
    return found;
}

QByteArray joined(const QList<Resource>& resources) {
    QByteArray run;
    for (const Resource& resource : resources) {
        QByteArray header(2, '\0');
        qToBigEndian(resource.id, header.data());
        QByteArray size(4, '\0');
        qToBigEndian(quint32(resource.data.size()), size.data());
        run += resource.signature + header + resource.name + size + resource.data;
        if (resource.data.size() & 1)
            run += '\0';
    }
    return run;
}

ForNewPicture forNewPicture(const QByteArray& source, const std::optional<QByteArray>& iptc,
                            const QByteArray& thumbnail, QSize thumbnailSize) {
    ForNewPicture made;
    QList<Resource> resources = blocks(source);
    std::optional<QByteArray> storedIptc;
    for (const Resource& resource : resources)
        if (resource.signature == "8BIM" && resource.id == kIptcRecord && !storedIptc)
            storedIptc = resource.data;
    const bool iptcChanged = storedIptc != iptc;
    bool iptcPlaced = false;
    bool hadThumbnail = false;
    for (qsizetype i = 0; i < resources.size();) {
        Resource& resource = resources[i];
        bool keep = true;
        if (resource.signature != "8BIM") {
            // Another program's blocks say nothing of these.
        } else if (resource.id == kIptcRecord) {
            keep = iptc && !iptcPlaced;
            if (keep)
                resource.data = *iptc;
            iptcPlaced = true;
        } else if (resource.id == kIptcDigest && iptcChanged) {
            keep = iptc.has_value();
            if (keep)
                resource.data = QCryptographicHash::hash(*iptc, QCryptographicHash::Md5);
        } else if (resource.id == kThumbnail || resource.id == kOldThumbnail) {
            // The first thumbnail's place takes the new one, in the kind of today.
            keep = !thumbnail.isEmpty() && !hadThumbnail;
            if (keep) {
                resource.id = kThumbnail;
                resource.data = thumbnailResource(thumbnail, thumbnailSize);
            }
            hadThumbnail = true;
        }
        if (keep)
            ++i;
        else
            resources.removeAt(i);
    }
    made.thumbnailLeftOut = hadThumbnail && thumbnail.isEmpty();
    if (iptc && !iptcPlaced)
        resources.push_back({QByteArrayLiteral("8BIM"), kIptcRecord, QByteArray(2, '\0'), *iptc});
    made.run = joined(resources);
    return made;
}

} // namespace imageresources
