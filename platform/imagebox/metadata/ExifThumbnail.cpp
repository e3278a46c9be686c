#include "ExifThumbnail.h"

#include "ImageMetadata.h"
#include "JpegCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace exifthumbnail {

namespace {

// A coarse step first keeps the smooth one cheap on a large photo.
bool takesCoarseStep(QSize picture, QSize thumbnail) {
    return picture.width() > 4 * thumbnail.width() && picture.height() > 4 * thumbnail.height();
}

QByteArray smoothed(const QImage& kept, QSize thumbnail, bool grey) {
    const QImage small = kept.scaled(thumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QString error;
    return jpegcodec::encode(small, {75, false, grey}, &error);
}

// The picture's rows (or columns) that the coarse step from `from` to `to` takes, one for each
// of its own: found by letting it scale a line of pixels that each hold their index, so that
// they are the very ones it takes of the whole picture.
std::vector<int> takenIndices(int from, int to, bool rows) {
    QImage line(rows ? 1 : from, rows ? from : 1, QImage::Format_RGB32);
    if (line.isNull())
        return {};
    for (int i = 0; i < from; ++i)
        line.setPixel(rows ? 0 : i, rows ? i : 0, 0xFF000000u | std::uint32_t(i));
    const QImage taken = line.scaled(rows ? 1 : to, rows ? to : 1, Qt::IgnoreAspectRatio,
                                     Qt::FastTransformation);
    if (taken.size() != QSize(rows ? 1 : to, rows ? to : 1))
        return {};
    std::vector<int> indices(std::size_t(std::max(0, to)));
    for (int i = 0; i < to; ++i)
        indices[std::size_t(i)] =
            std::min(from - 1, int(taken.pixel(rows ? 0 : i, rows ? i : 0) & 0xFFFFFFu));
    return indices;
}

} // namespace

QByteArray make(const QImage& picture, bool grey) {
    const QSize thumbnail = imagemetadata::thumbnailSize(picture.size());
    QImage kept = picture;
    if (takesCoarseStep(picture.size(), thumbnail))
        kept = kept.scaled(thumbnail * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return smoothed(kept, thumbnail, grey);
}

Rows::Rows(QSize size, QImage::Format format)
    : m_thumbnail(imagemetadata::thumbnailSize(size)) {
    const QSize thumbnail = m_thumbnail;
    m_coarse = takesCoarseStep(size, thumbnail);
    if (!m_coarse) {
        m_kept = QImage(size, format);
        return;
    }
    const QSize coarse = thumbnail * 4;
    m_rows = takenIndices(size.height(), coarse.height(), true);
    m_columns = takenIndices(size.width(), coarse.width(), false);
    if (!m_rows.empty() && !m_columns.empty())
        m_kept = QImage(coarse, format);
}

void Rows::add(const QRgb* line, int y) {
    if (m_kept.isNull())
        return;
    if (!m_coarse) {
        if (y < m_kept.height())
            std::memcpy(m_kept.scanLine(y), line, std::size_t(m_kept.width()) * 4);
        return;
    }
    for (std::size_t kept = 0; kept < m_rows.size(); ++kept) {
        if (m_rows[kept] != y)
            continue;
        auto* to = reinterpret_cast<QRgb*>(m_kept.scanLine(int(kept)));
        for (std::size_t x = 0; x < m_columns.size(); ++x)
            to[x] = line[m_columns[x]];
    }
}

void Rows::addGrey(const uchar* line, int y) {
    if (m_kept.isNull())
        return;
    if (!m_coarse) {
        if (y < m_kept.height()) {
            auto* to = reinterpret_cast<QRgb*>(m_kept.scanLine(y));
            for (int x = 0; x < m_kept.width(); ++x)
                to[x] = qRgb(line[x], line[x], line[x]);
        }
        return;
    }
    for (std::size_t kept = 0; kept < m_rows.size(); ++kept) {
        if (m_rows[kept] != y)
            continue;
        auto* to = reinterpret_cast<QRgb*>(m_kept.scanLine(int(kept)));
        for (std::size_t x = 0; x < m_columns.size(); ++x) {
            const uchar v = line[m_columns[x]];
            to[x] = qRgb(v, v, v);
        }
    }
}

QByteArray Rows::finish(bool grey) const {
    if (m_kept.isNull())
        return {};
    return smoothed(m_kept, m_thumbnail, grey);
}

} // namespace exifthumbnail
