// Text placement on the 3 x 3 grid, marks kept at the share of each photo where they were picked,
// and frames built from artwork pieces.
#include "ArtworkColours.h"
#include "FrameArtwork.h"
#include "ImageBox.h"
#include "TaskRecord.h"
#include "modProcessTasks.h"

#include <QTransform>
#include <limits>

namespace modProcessTasks {

namespace {

// True when v lies within the qint32 range; the grid point is checked with it before it is
// narrowed, so a point that overflows is refused instead of wrapped.
bool fits(qint64 v) {
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// v / 2 rounded to the nearest whole number, halves to the even neighbour.
qint64 half(qint64 v) {
    // Example: half(101 - 40) is 30.5, which rounds to 30; half(7) is 3.5, which rounds to 4.
    return modConvert::fncRoundClamped(double(v) / 2.0);
}

} // namespace

// The position splits into column = position % 3 and row = position / 3, so position 5 is column
// 2, row 1. Sizes come in as 64-bit so that sums such as TW + W cannot overflow before the final
// range check.
bool fncTextGridPoint(int orientation, int position, int layout, qint64 W, qint64 H, qint64 TW,
                      qint64 TH, qint32& x, qint32& y) {
    // A position outside 0..8 counts as success and leaves the caller's x and y untouched.
    if (position < 0 || position > 8)
        return true;
    const int column = position % 3, row = position / 3;
    qint64 nx = 0, ny = 0;
    if (orientation == 0) {
        // Horizontal text: the top row is at 0, the middle row is centred and the bottom row ends
        // at H. Example: H = 600, TH = 50 gives 0, 275 or 550.
        ny = row == 0 ? 0 : row == 1 ? half(H - TH) : H - TH;
        // x is the anchor. Layout 0 anchors the left end, layout 1 the centre and any other layout
        // the right end. Example: W = 800, TW = 200, column 2 gives 600, 700 or 800.
        if (layout == 0)
            nx = column == 0 ? 0 : column == 1 ? half(W - TW) : W - TW;
        else if (layout == 1)
            nx = column == 0   ? half(TW)
                 : column == 1 ? half(W)
                               : modConvert::fncRoundClamped(double(W) - double(TW) / 2.0);
        else
            nx = column == 0 ? TW : column == 1 ? half(TW + W) : W;
    } else {
        // For vertical text the extents swap roles: TH spans the width and TW the height. x goes
        // TH from the left in the first column and at W in the last, the way layout 2 places
        // horizontal text.
        nx = column == 0 ? TH : column == 1 ? half(TH + W) : W;
        ny = row == 0 ? 0 : row == 1 ? half(H - TW) : H - TW;
    }
    // On failure x and y keep their old values, as the header promises.
    if (!fits(nx) || !fits(ny))
        return false;
    x = qint32(nx);
    y = qint32(ny);
    return true;
}

// The result depends on the box's current font, because TextWidth and TextHeight measure the text
// in it.
bool subTextPosition(int orientation, int position, const ImageBox& box, const QString& text,
                     qint32& x, qint32& y) {
    return fncTextGridPoint(orientation, position, box.TextLayout, box.ImageWidth(),
                            box.ImageHeight(), box.TextWidth(text), box.TextHeight(text), x, y);
}

// Example: a 4000 by 3000 picture gives "4000x3000", which fncPickedOnSize reads back.
QString fncPickedOnSizeText(QSize pickedOn) {
    return QString::number(pickedOn.width()) + QLatin1Char('x') +
           QString::number(pickedOn.height());
}

// Only a lowercase 'x' separates, so "4000X3000" and "True" give one part and mean pixels. Blanks
// around the numbers are allowed, and each side must be 1..kMaxPixels.
std::optional<QSize> fncPickedOnSize(const QString& text) {
    const QStringList sides = text.trimmed().split(QLatin1Char('x'));
    if (sides.size() != 2)
        return std::nullopt;
    bool wide = false;
    bool high = false;
    const int width = sides[0].trimmed().toInt(&wide);
    const int height = sides[1].trimmed().toInt(&high);
    if (!wide || !high || width < 1 || height < 1 || width > taskparams::kMaxPixels ||
        height > taskparams::kMaxPixels)
        return std::nullopt;
    return QSize(width, height);
}

std::optional<qint32> fncPickedShare(qint64 imageSide, qint64 pickedOnSide, double value,
                                     double lead) {
    // A zero or negative picked-on side would divide by zero, so it gives nullopt.
    if (pickedOnSide <= 0)
        return std::nullopt;
    // Example: imageSide 2000, pickedOnSide 1000, value 300, lead 50 gives 2 × 350 − 50 = 650. The
    // start of the mark scales, while the lead keeps its size.
    return modConvert::fncRoundToInt32(double(imageSide) / double(pickedOnSide) * (value + lead) -
                                       lead);
}

// Example: at (100, 50), box 200 × 40, layout Centre, angle 0 gives left −100 and the rect x
// 0..200, y 50..90. Integer division halves an odd width downward. The result is the bounding rect
// of the turned box.
QRectF fncTextBoxArea(QPoint at, QSize textBox, int layout, double angle) {
    // As the box draws it: the left end shifted by the layout, then turned about the anchor.
    const int left = layout == int(TextLayoutCode::Centre)  ? -(textBox.width() / 2)
                     : layout == int(TextLayoutCode::Right) ? -textBox.width()
                                                            : 0;
    QTransform turn;
    turn.translate(at.x(), at.y());
    // Rotating by −angle gives the documented counter-clockwise turn in y-down coordinates.
    turn.rotate(-angle);
    return turn.mapRect(QRectF(QPointF(left, 0), QSizeF(textBox)));
}

QString fncMarkOutsideText(const QRectF& mark, QSize photo) {
    // A turn by a right angle leaves the corners a hair off whole pixels.
    constexpr double kSlack = 0.01;
    QStringList edges;
    // Edges are tested and named in the order left, top, right, bottom.
    if (mark.left() < -kSlack)
        edges << QStringLiteral("left");
    if (mark.top() < -kSlack)
        edges << QStringLiteral("top");
    if (mark.right() > photo.width() + kSlack)
        edges << QStringLiteral("right");
    if (mark.bottom() > photo.height() + kSlack)
        edges << QStringLiteral("bottom");
    if (edges.isEmpty())
        return {};
    // Example: left, top and right give "left, top and right".
    const QString named = edges.size() == 1
                              ? edges.first()
                              : edges.mid(0, edges.size() - 1).join(QStringLiteral(", ")) +
                                    QStringLiteral(" and ") + edges.last();
    // A mark that misses the photo intersects to an empty rect, so it takes the "does not show"
    // branch. Example: x 900..1000 on an 800-wide photo falls beyond its right edge, while x
    // 750..850 is cut by it.
    const QRectF inside = mark.intersected(QRectF(QPointF(0, 0), QSizeF(photo)));
    if (inside.width() <= kSlack || inside.height() <= kSlack)
        return QStringLiteral("falls outside the photo (beyond its ") + named +
               (edges.size() == 1 ? QStringLiteral(" edge") : QStringLiteral(" edges")) +
               QStringLiteral(") and does not show");
    return QStringLiteral("is cut by the photo's ") + named +
           (edges.size() == 1 ? QStringLiteral(" edge") : QStringLiteral(" edges"));
}

namespace {
// Each thread has its own innermost collector, so batch rows on different threads never mix notes.
thread_local PlacementNotes* tInnermostNotes = nullptr;
} // namespace

// The new collector becomes innermost and remembers the previous one. Destruction must run in
// reverse order of construction, as scoped objects do, or the chain would point at a dead object.
PlacementNotes::PlacementNotes() : mOuter(tInnermostNotes) {
    tInnermostNotes = this;
}

PlacementNotes::~PlacementNotes() {
    tInnermostNotes = mOuter;
}

void PlacementNotes::subNote(const QString& line) {
    // A line already noted is dropped, so a mark repeated by several rows is told once.
    if (tInnermostNotes && !tInnermostNotes->mLines.contains(line))
        tInnermostNotes->mLines << line;
}

bool subDrawFrame(ImageBox& box, int style, int enlarge, bool extraPieces) {
    using frameartwork::ExtraPiece;
    using frameartwork::Piece;
    // Every piece is converted and checked before the box is touched, so a missing piece fails
    // without changing the picture.
    const frameartwork::Holder& art = frameartwork::frmFrameDummy();
    // The artwork in the photo's own colours, converted once for all the times it is laid.
    const QByteArray profile = box.colourProfile();
    const auto laid = [&](Piece which) {
        return artworkcolours::toPhoto(art.piece(style, which), profile);
    };
    const auto laidExtra = [&](ExtraPiece which) {
        // Without extra pieces these are null images, which the checks below skip.
        return extraPieces ? artworkcolours::toPhoto(art.extra(which), profile) : QImage();
    };
    const QImage topLeft = laid(Piece::TopLeft);
    const QImage topRight = laid(Piece::TopRight);
    const QImage bottomLeft = laid(Piece::BottomLeft);
    const QImage bottomRight = laid(Piece::BottomRight);
    const QImage topMiddle = laid(Piece::TopMiddle);
    const QImage bottomMiddle = laid(Piece::BottomMiddle);
    const QImage left = laid(Piece::Left);
    const QImage right = laid(Piece::Right);
    const QImage leftTop = laidExtra(ExtraPiece::LeftTop);
    const QImage rightTop = laidExtra(ExtraPiece::RightTop);
    const QImage leftBottom = laidExtra(ExtraPiece::LeftBottom);
    const QImage rightBottom = laidExtra(ExtraPiece::RightBottom);
    for (const QImage* piece : {&topLeft, &topRight, &bottomLeft, &bottomRight, &topMiddle,
                                &bottomMiddle, &left, &right}) {
        // A zero-sized tile would never advance the loops below.
        if (piece->width() < 1 || piece->height() < 1)
            return false;
    }
    if (extraPieces &&
        (leftTop.isNull() || rightTop.isNull() || leftBottom.isNull() || rightBottom.isNull()))
        return false;

    // These read the size on every call, so they see the canvas after it is enlarged.
    auto W = [&] { return box.ImageWidth(); };
    auto H = [&] { return box.ImageHeight(); };
    // Each merge lays the piece with its top-left corner at (x, y) and returns the box's success.
    auto merge = [&](const QImage& piece, int x, int y) {
        box.MergeLeft = x;
        box.MergeTop = y;
        return box.MergeBitmap(piece);
    };

    // The canvas grows by exactly the pieces laid on each side, so the frame lies around the
    // whole photo and covers none of it.
    if (enlarge == 1 && !box.SetCanvasRect(-left.width(), -topLeft.height(), W() + right.width(),
                                           H() + bottomLeft.height()))
        return false;
    // The at-point style and a zeroed origin must be set before any piece is laid.
    box.MergeStyle = int(MergeStyleCode::AtPoint);
    box.MergeTop = 0;
    box.MergeLeft = 0;

    // Top row: the corner comes first, then middle tiles until x reaches W, and the top-right
    // corner is laid last over any overrun. Example: W 500, corner width 40, tile width 100 lays
    // tiles at 40, 140, 240, 340 and 440.
    bool ok = merge(topLeft, 0, 0);
    for (int x = topLeft.width(); ok && x < W(); x += topMiddle.width())
        ok = merge(topMiddle, x, 0);
    ok = ok && merge(topRight, W() - topRight.width(), 0);

    // Side tiles start below the top-left corner, and below the extra top pieces when they are
    // used.
    int y = topLeft.height();
    if (ok && extraPieces) {
        ok = merge(leftTop, 0, y) && merge(rightTop, W() - leftTop.width(), y);
        y += leftTop.height();
    }
    // A side tile may run past the bottom; the bottom row laid afterwards covers it. The first
    // failed merge stops all later ones.
    for (; ok && y < H(); y += left.height())
        ok = merge(left, 0, y) && merge(right, W() - right.width(), y);
    if (ok && extraPieces) {
        const int extraY = H() - (topLeft.height() + leftTop.height());
        ok = merge(leftBottom, 0, extraY) && merge(rightBottom, W() - rightBottom.width(), extraY);
    }

    // The bottom row steps by the top-middle width, so its tiles line up with those of the top
    // row.
    const int bottomLine = H() - bottomLeft.height();
    ok = ok && merge(bottomLeft, 0, bottomLine);
    for (int x = topLeft.width(); ok && x < W(); x += topMiddle.width())
        ok = merge(bottomMiddle, x, bottomLine);
    ok = ok && merge(bottomRight, W() - topRight.width(), bottomLine);
    return ok;
}

} // namespace modProcessTasks
