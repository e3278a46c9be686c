#include "JpegScaledDecode.h"

#include "JpegCoefficientStore.h"
#include "JpegDecompress.h"
#include "Parallel.h"
#include "PixelMemory.h"

#include <algorithm>
#include <memory>
#include <turbojpeg.h>

namespace jpegscale {

namespace {

// The header as the decode reads it, so every sampling the decoder takes is taken here too.
std::optional<jpegdecompress::Header> readHeader(const QByteArray& jpeg) {
    jpegdecompress::Header header = jpegdecompress::readHeader(jpeg);
    if (!header.ok || header.width <= 0 || header.height <= 0)
        return std::nullopt;
    return header;
}

} // namespace

std::optional<QSize> imageSize(const QByteArray& jpeg) {
    const auto header = readHeader(jpeg);
    if (!header)
        return std::nullopt;
    return QSize(header->width, header->height);
}

namespace {

struct Scale {
    tjscalingfactor factor{1, 1};
    QSize size;
};

Scale coveringScale(QSize source, QSize target) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    Scale best{{1, 1}, source};
    for (int i = 0; i < count; ++i) {
        if (factors[i].num > factors[i].denom)
            continue; // enlarging is the final scaling's job
        const QSize scaled(TJSCALED(source.width(), factors[i]),
                           TJSCALED(source.height(), factors[i]));
        if (scaled.width() >= target.width() && scaled.height() >= target.height() &&
            qint64(scaled.width()) * scaled.height() <
                qint64(best.size.width()) * best.size.height())
            best = Scale{factors[i], scaled};
    }
    return best;
}

} // namespace

QSize coveringScaledSize(QSize source, QSize target) {
    return coveringScale(source, target).size;
}

double coveringScaleFactor(QSize source, QSize target) {
    const tjscalingfactor factor = coveringScale(source, target).factor;
    return double(factor.num) / factor.denom;
}

bool readsScansSideBySide(QSize source) {
    // Below this a photo decodes in a few dozen milliseconds on one thread.
    constexpr qint64 kLeast = 4'000'000;
    return qint64(source.width()) * source.height() >= kLeast;
}

QImage decodeCovering(const QByteArray& jpeg, QSize target, qint64 maxPixels,
                      DamagedTail damagedTail, pixelturn::Turn turn) {
    const auto header = readHeader(jpeg);
    // CMYK and YCCK images need a conversion the fast path leaves to the general reader.
    if (!header || header->colours == jpegdecompress::StoredColours::Inks)
        return {};

    const Scale scale = coveringScale(QSize(header->width, header->height), target);
    const QSize scaled = scale.size;
    if (qint64(scaled.width()) * scaled.height() > maxPixels)
        return {};
    const QSize turned = turn.turnedSize(scaled);
    QImage image = imageops::allocateImage(turned.width(), turned.height(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    jpegdecompress::Output output;
    output.pixels = image.bits();
    output.bytesPerLine = std::size_t(image.bytesPerLine());
    output.width = scaled.width();
    output.height = scaled.height();
    output.scaleNum = scale.factor.num;
    output.scaleDenom = scale.factor.denom;
    output.turn = turn;
    // Damage in a scan the decode does not read cannot change the picture, but a caller that
    // refuses damaged data must still see it.
    output.skipUnreadScans = damagedTail == DamagedTail::Show;
    // A large progressive photo decoded alone at the end of a batch would keep one core busy
    // and the others idle; side by side its scans take the cores there are. While every core has
    // a photo of its own, the road's extra CPU would only slow the batch down.
    output.scansSideBySide = readsScansSideBySide(QSize(header->width, header->height)) &&
                             imageops::detail::coresToSpare();
    const jpegdecompress::Outcome outcome = jpegdecompress::decompress(jpeg, output);
    using Status = jpegdecompress::Outcome::Status;
    // A warning (a slightly damaged tail) still leaves a picture to look at, as other readers
    // show such files; an outright error does not, and neither does missing data where the
    // caller is about to save the picture.
    if (outcome.status == Status::Failed)
        return {};
    if (outcome.status == Status::Warned && damagedTail == DamagedTail::Refuse &&
        jpegcodec::isDamageWarning(outcome.message.constData()))
        return {};
    return image;
}

qint64 coefficientBufferBytes(const QByteArray& head, qint64 fileBytes) {
    const auto byte = [&](qsizetype at) { return at < head.size() ? quint8(head[at]) : 0; };
    qsizetype at = 2; // past the start of image
    if (byte(0) != 0xFF || byte(1) != 0xD8)
        return 0;
    while (at + 4 <= head.size()) {
        if (byte(at) != 0xFF)
            return 0;
        const quint8 marker = byte(at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const int length = (byte(at + 2) << 8) | byte(at + 3);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            if (marker == 0xDA || length < 2)
                return 0; // scan data before any frame header
            at += 2 + length;
            continue;
        }
        // Progressive frames are C2, C6, CA and CE.
        if ((marker & 0x03) != 0x02)
            return 0;
        const qint64 height = (byte(at + 5) << 8) | byte(at + 6);
        const qint64 width = (byte(at + 7) << 8) | byte(at + 8);
        const int components = byte(at + 9);
        int maxH = 1, maxV = 1;
        for (int c = 0; c < components; ++c) {
            const quint8 sampling = byte(at + 11 + 3 * c);
            maxH = std::max(maxH, sampling >> 4);
            maxV = std::max(maxV, sampling & 0x0F);
        }
        qint64 blocks = 0;
        qint64 window = 0;
        qint64 ring = 0;
        for (int c = 0; c < components; ++c) {
            const quint8 sampling = byte(at + 11 + 3 * c);
            const int vertical = std::max(1, sampling & 0x0F);
            const qint64 blocksAcross =
                (width * std::max(1, sampling >> 4) + 8 * maxH - 1) / (8 * maxH);
            const qint64 blocksDown = (height * vertical + 8 * maxV - 1) / (8 * maxV);
            blocks += blocksAcross * blocksDown;
            // The rows the decoder's block smoothing reads at once (five of its row groups) and
            // the row being packed.
            window += (5 * vertical + 1) * blocksAcross * qint64(sizeof(JBLOCK));
            ring += 33 * blocksAcross * qint64(sizeof(JBLOCK));
        }
        // Decoded side by side, the DC scans' decoder keeps its own packed DC values and masks,
        // and the AC scans hold a ring of rows a component (JpegAcPipeline.h).
        const bool sideBySide = readsScansSideBySide(QSize(int(width), int(height)));
        const qint64 bytes = jpegcoefficients::packedBound(blocks, fileBytes) + window +
                             (sideBySide ? blocks * 10 + ring : 0);
        return bytes;
    }
    return 0;
}

} // namespace jpegscale
