#pragma once
// The eight ways a picture can be turned and mirrored: what makes a camera's stored pixels stand
// upright (its orientation tag), a rotation by quarter turns, and the two one after the other.
// A decoder hands its rows through a turn straight into the picture's final layout, so that
// neither the upright picture nor a quarter-turned one costs a second copy of a large photo.
#include <QPoint>
#include <QSize>
#include <QtGlobal>

namespace pixelturn {

class Turn {
  public:
    Turn() = default;
    // What stands the stored pixels upright, for an orientation as EXIF numbers it (1 to 8;
    // anything else leaves them as they are).
    static Turn upright(int orientation);
    // A turn by `quarters` quarter turns counter-clockwise, as the rotate kind turns by 90 degrees.
    static Turn counterClockwise(int quarters);

    // This turn, then `next`.
    Turn then(Turn next) const;
    bool isNone() const { return *this == Turn(); }
    // True when the turned picture's width is the stored picture's height.
    bool swapsSides() const { return m_xx == 0; }
    QSize turnedSize(QSize stored) const { return swapsSides() ? stored.transposed() : stored; }
    // Where the stored pixel `at` of a picture of `stored` size lands.
    QPoint place(QPoint at, QSize stored) const;

    bool operator==(const Turn&) const = default;

  private:
    Turn(int xx, int xy, int yx, int yy) : m_xx(xx), m_xy(xy), m_yx(yx), m_yy(yy) {}
    // The turned column and row of a stored pixel, from its position measured from the
    // picture's centre: a 2 x 2 matrix of -1, 0 and 1.
    int m_xx = 1, m_xy = 0, m_yx = 0, m_yy = 1;
};

// Puts `count` rows of 32-bit pixels of the stored picture (of `stored` size), its rows
// `firstRow` onwards, found at `rows` `rowStride` bytes apart, where `turn` takes them in the
// turned picture at `target`.
void placeRows(const uchar* rows, qsizetype rowStride, int firstRow, int count, QSize stored,
               Turn turn, uchar* target, qsizetype targetStride);

} // namespace pixelturn
