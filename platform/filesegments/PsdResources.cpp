#include "PsdResources.h"

#include <QtEndian>

namespace psdresources {

namespace {

constexpr qsizetype kHeader = 26;

quint32 u32(const QByteArray& data, qsizetype at) {
    return qFromBigEndian<quint32>(data.constData() + at);
}

} // namespace

std::optional<Section> section(const QByteArray& psd) {
    if (psd.size() < kHeader + 8 || !psd.startsWith("8BPS"))
        return std::nullopt;
    const qsizetype colourModeAt = kHeader;
    const qsizetype lengthAt = colourModeAt + 4 + qsizetype(u32(psd, colourModeAt));
    if (lengthAt + 4 > psd.size())
        return std::nullopt;
    const qsizetype end = lengthAt + 4 + qsizetype(u32(psd, lengthAt));
    if (end > psd.size())
        return std::nullopt;
    return Section{lengthAt, lengthAt + 4, end};
}

QByteArray blocks(const QByteArray& psd) {
    const auto found = section(psd);
    return found ? psd.mid(found->begin, found->end - found->begin) : QByteArray();
}

} // namespace psdresources
