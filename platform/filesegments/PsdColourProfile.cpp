#include "PsdColourProfile.h"

#include "PsdResources.h"

#include <QtEndian>

namespace psdcolourprofile {

namespace {

constexpr quint16 kIccResource = 0x040F;

quint32 u32(const QByteArray& data, qsizetype at) {
    return qFromBigEndian<quint32>(data.constData() + at);
}

QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

} // namespace

QByteArray withProfile(const QByteArray& psd, const QByteArray& profile) {
    const auto resources = psdresources::section(psd);
    if (profile.isEmpty() || !resources)
        return psd;
    const qsizetype resourcesAt = resources->lengthAt;
    const qsizetype resourcesEnd = resources->end;
    // Each block: "8BIM", its id, a name padded to an even length, its size, data padded to even.
    for (qsizetype at = resources->begin; at < resourcesEnd;) {
        if (at + 7 > resourcesEnd || psd.mid(at, 4) != "8BIM")
            return psd;
        const quint16 id = qFromBigEndian<quint16>(psd.constData() + at + 4);
        const qsizetype nameLength = quint8(psd[at + 6]);
        const qsizetype sizeAt = at + 6 + ((nameLength + 2) & ~qsizetype(1));
        if (sizeAt + 4 > resourcesEnd)
            return psd;
        if (id == kIccResource)
            return psd;
        const qsizetype size = qsizetype(u32(psd, sizeAt));
        at = sizeAt + 4 + ((size + 1) & ~qsizetype(1));
    }
    QByteArray block("8BIM");
    block += char(kIccResource >> 8);
    block += char(kIccResource & 0xFF);
    block += QByteArray(2, '\0'); // no name
    block += bigEndian32(quint32(profile.size()));
    block += profile;
    if (profile.size() % 2 != 0)
        block += '\0';
    QByteArray out = psd;
    out.insert(resourcesEnd, block);
    out.replace(resourcesAt, 4,
                bigEndian32(quint32(resourcesEnd - resourcesAt - 4 + block.size())));
    return out;
}

} // namespace psdcolourprofile
