#pragma once
// The artwork the Mask, Frame and Shadow tasks merge: eight masks (800 x 600), the eight pieces
// of sixteen frame styles (0..7 picture frames, 8..15 shadows) and the four extra edge pieces of
// frame style 4. The pictures are ours, drawn by the generator in resources/frames and compiled
// in as resources; the sizes below are fixed, and the task engine's arithmetic depends on them.
#include <QImage>
#include <QSize>
#include <QString>
#include <array>

namespace frameartwork {

inline constexpr int kMaskCount = 8;
inline constexpr QSize kMaskSize{800, 600};
inline constexpr int kStyleCount = 16;

enum class Piece {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    TopMiddle,
    BottomMiddle,
    Left,
    Right
};
inline constexpr int kPieceCount = 8;
enum class ExtraPiece { LeftTop, RightTop, LeftBottom, RightBottom };
inline constexpr int kExtraCount = 4;
inline constexpr QSize kExtraSize{18, 27};

// Size of a piece of a style (0..15); an empty size for a style outside the range.
QSize pieceSize(int style, Piece piece);
// File names inside the resources (":/frames/" + name), also used by the generator.
QString maskFileName(int index);
QString pieceFileName(int style, Piece piece);
QString extraFileName(ExtraPiece piece);

// The holder of all artwork, loaded once from the resources on first use.
struct Holder {
    std::array<QImage, kMaskCount> masks;
    std::array<std::array<QImage, kPieceCount>, kStyleCount> pieces;
    std::array<QImage, kExtraCount> extras;

    // Null for an index outside the range.
    QImage mask(int index) const;
    QImage piece(int style, Piece which) const;
    QImage extra(ExtraPiece which) const { return extras[int(which)]; }
};
const Holder& frmFrameDummy();

} // namespace frameartwork
