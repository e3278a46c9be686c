#include "PackageTemplate.h"

#include "BundleFormat.h"

#include <QCryptographicHash>
#include <QResource>
#include <QtEndian>

namespace package {

namespace {

void appendLittle(QByteArray& out, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The pieces are stored uncompressed (they are packed already): their bytes are used where the
// resources hold them, with no copy of tens of megabytes.
std::optional<QByteArray> readResource(const QString& name) {
    const QResource resource(QStringLiteral(":/PLUGINS/") + name);
    if (!resource.isValid())
        return std::nullopt;
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                   qsizetype(resource.size()));
}

} // namespace

QByteArray fncAssembleTemplate(const QByteArray& launcher, const QByteArray& libraries,
                               const QByteArray& player) {
    QByteArray out = launcher;
    out.reserve(launcher.size() + QL_BUNDLE_HEADER_SIZE + libraries.size() + player.size());
    out.append(QL_BUNDLE_MAGIC, QL_BUNDLE_MAGIC_SIZE);
    appendLittle(out, QL_BUNDLE_MEMBERS, 4);
    appendLittle(out, 0, 4);
    quint64 offset = QL_BUNDLE_HEADER_SIZE;
    for (const QByteArray* member : {&libraries, &player}) {
        appendLittle(out, offset, 8);
        appendLittle(out, quint64(member->size()), 8);
        out.append(QCryptographicHash::hash(*member, QCryptographicHash::Sha256));
        offset += quint64(member->size());
    }
    out.append(libraries);
    out.append(player);
    return out;
}

std::optional<QByteArray> fncTemplateProgram(const QString& player) {
    const std::optional<QByteArray> launcher = readResource(QStringLiteral("LAUNCHER"));
    const std::optional<QByteArray> libraries = readResource(QStringLiteral("LIBRARIES"));
    const std::optional<QByteArray> program = readResource(player);
    if (!launcher || !libraries || !program)
        return std::nullopt;
    return fncAssembleTemplate(*launcher, *libraries, *program);
}

} // namespace package
