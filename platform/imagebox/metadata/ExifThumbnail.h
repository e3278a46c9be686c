#pragma once
// The small JPEG an EXIF block carries as its thumbnail, made from the picture saved: scaled to
// fit 160 x 120, a coarse step (one pixel taken of every so many) first on a large picture, then a
// smooth one, encoded at quality 75.
//
// The whole picture makes it at once (make); a picture that passes in rows, top to bottom, and is
// never whole makes the same bytes through Rows, which keeps only the pixels the coarse step would
// take.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <vector>

namespace exifthumbnail {

QByteArray make(const QImage& picture, bool grey);

class Rows {
  public:
    // For a picture of `size` whose rows come in `format` (Format_RGB32 or
    // Format_ARGB32_Premultiplied).
    Rows(QSize size, QImage::Format format);
    // Row y of the picture, in order from the top.
    void add(const QRgb* line, int y);
    // Row y of a grey picture, one byte a pixel: the same as its Format_RGB32 row.
    void addGrey(const uchar* line, int y);
    // The thumbnail once every row was added; empty when memory ran out.
    QByteArray finish(bool grey) const;

  private:
    QSize m_thumbnail;
    QImage m_kept; // the coarse step's pixels, or the whole picture when it takes none
    std::vector<int> m_rows;    // the picture's row each kept row comes from
    std::vector<int> m_columns; // the same for columns
    bool m_coarse = false;
};

} // namespace exifthumbnail
