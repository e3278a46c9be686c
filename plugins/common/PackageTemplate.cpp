#include "PackageTemplate.h"

#include "BundleFormat.h"

#include <QCryptographicHash>
#include <QResource>
#include <QtEndian>
#include <array>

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

// The SHA-256 of a piece, taken when the program was built; empty when it is missing or damaged.
QByteArray storedDigest(const QString& name) {
    const std::optional<QByteArray> hex = readResource(name + QStringLiteral(".SHA256"));
    constexpr int kHexDigits = 64;
    if (!hex || hex->size() != kHexDigits)
        return {};
    const QByteArray digest = QByteArray::fromHex(*hex);
    return digest.size() == kHexDigits / 2 ? digest : QByteArray();
}

QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The bundle header for the two members of these sizes and digests.
QByteArray bundleHeader(qsizetype librariesSize, qsizetype playerSize,
                        const std::array<QByteArray, 2>& digests) {
    QByteArray header(QL_BUNDLE_MAGIC, QL_BUNDLE_MAGIC_SIZE);
    appendLittle(header, QL_BUNDLE_MEMBERS, 4);
    appendLittle(header, 0, 4);
    quint64 offset = QL_BUNDLE_HEADER_SIZE;
    const std::array<qsizetype, 2> sizes{librariesSize, playerSize};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        appendLittle(header, offset, 8);
        appendLittle(header, quint64(sizes[i]), 8);
        header.append(digests[i]);
        offset += quint64(sizes[i]);
    }
    return header;
}

} // namespace

QByteArray fncJoinedTemplate(const TemplatePieces& pieces) {
    qsizetype size = 0;
    for (const QByteArray& piece : pieces)
        size += piece.size();
    QByteArray out;
    out.reserve(size);
    for (const QByteArray& piece : pieces)
        out.append(piece);
    return out;
}

QByteArray fncAssembleTemplate(const QByteArray& launcher, const QByteArray& libraries,
                               const QByteArray& player) {
    return fncJoinedTemplate(
        {launcher,
         bundleHeader(libraries.size(), player.size(), {sha256(libraries), sha256(player)}),
         libraries, player});
}

std::optional<TemplatePieces> fncTemplatePieces(const QString& player) {
    const std::optional<QByteArray> launcher = readResource(QStringLiteral("LAUNCHER"));
    const std::optional<QByteArray> libraries = readResource(QStringLiteral("LIBRARIES"));
    const std::optional<QByteArray> program = readResource(player);
    if (!launcher || !libraries || !program)
        return std::nullopt;
    // The digests were taken as the program was built; one that is missing is taken now.
    QByteArray librariesDigest = storedDigest(QStringLiteral("LIBRARIES"));
    QByteArray programDigest = storedDigest(player);
    if (librariesDigest.isEmpty())
        librariesDigest = sha256(*libraries);
    if (programDigest.isEmpty())
        programDigest = sha256(*program);
    return TemplatePieces{
        *launcher,
        bundleHeader(libraries->size(), program->size(), {librariesDigest, programDigest}),
        *libraries, *program};
}

std::optional<QByteArray> fncTemplateProgram(const QString& player) {
    const std::optional<TemplatePieces> pieces = fncTemplatePieces(player);
    if (!pieces)
        return std::nullopt;
    return fncJoinedTemplate(*pieces);
}

} // namespace package
