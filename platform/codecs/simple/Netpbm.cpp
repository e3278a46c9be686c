#include "ImageResult.h"
#include "SharedMemory.h"
#include "SimpleReaders.h"

#include <QCoreApplication>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace simplereaders {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

QString damaged(const QString& what) {
    return tr("The image is damaged: %1").arg(what);
}

// Reads a Netpbm header's fields and an ASCII raster's numbers: whitespace and comments (from
// '#' to the end of the line) between them are passed over.
class Fields {
  public:
    Fields(const QByteArray& bytes, qsizetype at) : m_bytes(bytes), m_at(at) {}

    // The next decimal number; nullopt when the file ends or holds something else there.
    std::optional<qint64> number() {
        skipSpace();
        qint64 value = 0;
        const qsizetype start = m_at;
        while (m_at < m_bytes.size() && m_bytes[m_at] >= '0' && m_bytes[m_at] <= '9') {
            value = std::min<qint64>(value * 10 + (m_bytes[m_at] - '0'), qint64(1) << 40);
            ++m_at;
        }
        return m_at == start ? std::nullopt : std::optional<qint64>(value);
    }
    // The next '0' or '1' of a P1 raster, whose digits need nothing between them.
    std::optional<int> bit() {
        skipSpace();
        if (m_at >= m_bytes.size() || (m_bytes[m_at] != '0' && m_bytes[m_at] != '1'))
            return std::nullopt;
        return m_bytes[m_at++] - '0';
    }
    // The next token, for the PFM scale, which is a real number.
    QByteArray token() {
        skipSpace();
        const qsizetype start = m_at;
        while (m_at < m_bytes.size() && !std::isspace(uchar(m_bytes[m_at])))
            ++m_at;
        return m_bytes.mid(start, m_at - start);
    }
    // Where a raw raster begins: after the one whitespace byte that ends the header.
    qsizetype rasterStart() const { return m_at + 1; }

  private:
    void skipSpace() {
        while (m_at < m_bytes.size()) {
            if (m_bytes[m_at] == '#') {
                while (m_at < m_bytes.size() && m_bytes[m_at] != '\n' && m_bytes[m_at] != '\r')
                    ++m_at;
            } else if (std::isspace(uchar(m_bytes[m_at]))) {
                ++m_at;
            } else {
                return;
            }
        }
    }

    const QByteArray& m_bytes;
    qsizetype m_at;
};

quint32 scaled(qint64 value, qint64 max) {
    return quint32((std::min(value, max) * 255 + max / 2) / max);
}

} // namespace

bool takesNetpbm(QByteArrayView head) {
    if (head.size() < 3 || head[0] != 'P' || !std::isspace(uchar(head[2])))
        return false;
    const char kind = head[1];
    return kind == 'F' || kind == 'f' || (kind >= '1' && kind <= '6');
}

std::optional<NetpbmHeader> netpbmHeader(const QByteArray& bytes, QString* why) {
    if (!takesNetpbm(bytes))
        return std::nullopt;
    const char kind = bytes[1];
    NetpbmHeader header;
    header.pfm = kind == 'F' || kind == 'f';
    header.bitmap = kind == '1' || kind == '4';
    header.ascii = kind >= '1' && kind <= '3';
    header.channels = kind == '3' || kind == '6' || kind == 'F' ? 3 : 1;

    Fields fields(bytes, 2);
    const std::optional<qint64> width = fields.number();
    const std::optional<qint64> height = fields.number();
    if (!width || !height) {
        *why = damaged(tr("its header gives no size."));
        return std::nullopt;
    }
    header.width = *width;
    header.height = *height;
    if (header.pfm) {
        bool number = false;
        const double scale = fields.token().toDouble(&number);
        if (!number || scale == 0 || !std::isfinite(scale)) {
            *why = damaged(tr("its header gives no scale."));
            return std::nullopt;
        }
        header.littleEndian = scale < 0;
    } else if (!header.bitmap) {
        const std::optional<qint64> maxval = fields.number();
        if (!maxval || *maxval < 1 || *maxval > 65535) {
            *why = damaged(tr("its header gives a largest sample value outside 1 to 65535."));
            return std::nullopt;
        }
        header.max = *maxval;
    }
    header.rasterStart = fields.rasterStart();
    return header;
}

std::optional<qint64> NetpbmHeader::rasterBytesNeeded() const {
    if (width <= 0 || height <= 0 || width > (qint64(1) << 20) || height > (qint64(1) << 20))
        return std::nullopt;
    const qint64 samples = width * height * channels;
    if (pfm)
        return samples * 4;
    if (ascii) // a digit a sample, and between numbers a space
        return bitmap ? samples : 2 * samples - 1;
    if (bitmap)
        return (width + 7) / 8 * height;
    return samples * (max > 255 ? 2 : 1);
}

std::optional<DecodedImage> decodeNetpbm(const QByteArray& bytes) {
    QString why;
    const std::optional<NetpbmHeader> header = netpbmHeader(bytes, &why);
    if (!header)
        return takesNetpbm(bytes) ? std::optional(DecodedImage::failure(why)) : std::nullopt;
    const bool pfm = header->pfm;
    const bool bitmap = header->bitmap;
    const bool ascii = header->ascii;
    const int channels = header->channels;
    const qint64 max = header->max;
    const bool littleEndian = header->littleEndian;
    if (const QString tooLarge = imageops::checkImageSize(header->width, header->height);
        !tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, header->width > 0 && header->height > 0);
    const QString endsEarly = damaged(tr("its data ends early."));
    // Weighed before the picture is taken: the file must be able to hold every sample.
    if (header->rasterBytesNeeded().value_or(0) > bytes.size() - header->rasterStart)
        return DecodedImage::failure(endsEarly);
    Fields fields(bytes, header->rasterStart - 1);
    const std::optional<qint64> width = header->width;
    const std::optional<qint64> height = header->height;

    const int w = int(*width), h = int(*height);
    QImage image = sharedmemory::allocatePicture(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return DecodedImage::failure(tr("There is not enough memory to decode the image."));
    const QString notANumber = damaged(tr("its samples are not numbers."));
    const qsizetype raster = fields.rasterStart();
    const qsizetype available = std::max<qsizetype>(0, bytes.size() - raster);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData()) + raster;

    if (pfm) {
        const qint64 need = qint64(w) * h * channels * 4;
        if (available < need)
            return DecodedImage::failure(endsEarly);
        for (int row = 0; row < h; ++row) {
            // The bottom row is stored first.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(h - 1 - row));
            for (int x = 0; x < w; ++x) {
                quint32 v[3];
                for (int c = 0; c < channels; ++c, data += 4) {
                    const quint32 raw = littleEndian ? qFromLittleEndian<quint32>(data)
                                                     : qFromBigEndian<quint32>(data);
                    float f = 0;
                    std::memcpy(&f, &raw, 4);
                    const float clamped = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
                    v[c] = quint32(std::lround(clamped * 255.0f));
                }
                line[x] = channels == 1 ? qRgb(v[0], v[0], v[0]) : qRgb(v[0], v[1], v[2]);
            }
        }
    } else if (ascii) {
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                quint32 v[3];
                for (int c = 0; c < channels; ++c) {
                    if (bitmap) {
                        const std::optional<int> b = fields.bit();
                        if (!b)
                            return DecodedImage::failure(fields.token().isEmpty() ? endsEarly
                                                                                  : notANumber);
                        v[c] = *b ? 0 : 255; // 1 is black
                    } else {
                        const std::optional<qint64> n = fields.number();
                        if (!n)
                            return DecodedImage::failure(fields.token().isEmpty() ? endsEarly
                                                                                  : notANumber);
                        v[c] = scaled(*n, max);
                    }
                }
                line[x] = channels == 1 ? qRgb(v[0], v[0], v[0]) : qRgb(v[0], v[1], v[2]);
            }
        }
    } else if (bitmap) {
        const qint64 rowBytes = (qint64(w) + 7) / 8;
        if (available < rowBytes * h)
            return DecodedImage::failure(endsEarly);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const uchar* row = data + rowBytes * y;
            for (int x = 0; x < w; ++x)
                line[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    } else {
        const int sampleBytes = max > 255 ? 2 : 1;
        if (available < qint64(w) * h * channels * sampleBytes)
            return DecodedImage::failure(endsEarly);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                quint32 v[3];
                for (int c = 0; c < channels; ++c, data += sampleBytes)
                    v[c] = scaled(sampleBytes == 2 ? qFromBigEndian<quint16>(data) : *data, max);
                line[x] = channels == 1 ? qRgb(v[0], v[0], v[0]) : qRgb(v[0], v[1], v[2]);
            }
        }
    }
    DecodedImage result;
    result.bitsPerPixel = bitmap ? 1 : pfm ? 32 * channels : (max > 255 ? 16 : 8) * channels;
    result.image = std::move(image);
    return result;
}

} // namespace simplereaders
