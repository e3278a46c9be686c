// Sizes and file names of the frame artwork, shared by the holder and the generator.
#include "FrameArtwork.h"

namespace frameartwork {

namespace {

struct StyleSizes {
    QSize topLeft, topRight, bottomLeft, bottomRight, topMiddle, bottomMiddle, side;
};

constexpr StyleSizes uniform(QSize corner, QSize middle, QSize side) {
    return {corner, corner, corner, corner, middle, middle, side};
}

constexpr std::array<StyleSizes, kStyleCount> kSizes{{
    uniform({72, 54}, {144, 54}, {56, 170}),
    uniform({57, 42}, {40, 42}, {42, 39}),
    uniform({23, 21}, {18, 21}, {21, 12}),
    uniform({42, 28}, {24, 28}, {30, 31}),
    uniform({45, 15}, {31, 15}, {18, 34}),
    {{30, 45}, {17, 45}, {30, 19}, {17, 19}, {18, 45}, {18, 19}, {11, 18}},
    uniform({21, 21}, {16, 21}, {21, 16}),
    uniform({70, 35}, {40, 35}, {35, 40}),
    uniform({18, 12}, {9, 12}, {12, 9}),
    uniform({18, 12}, {9, 12}, {12, 9}),
    uniform({18, 12}, {9, 12}, {12, 9}),
    uniform({18, 12}, {9, 12}, {12, 9}),
    uniform({18, 12}, {9, 12}, {12, 9}),
    uniform({18, 12}, {18, 12}, {12, 18}),
    uniform({18, 12}, {18, 12}, {12, 18}),
    uniform({18, 12}, {9, 12}, {12, 9}),
}};

constexpr std::array<const char*, kPieceCount> kPieceNames{
    "top_left",   "top_right",     "bottom_left", "bottom_right",
    "top_middle", "bottom_middle", "left",        "right"};
constexpr std::array<const char*, kExtraCount> kExtraNames{"left_top", "right_top", "left_bottom",
                                                           "right_bottom"};

} // namespace

QSize pieceSize(int style, Piece piece) {
    if (style < 0 || style >= kStyleCount)
        return {};
    const StyleSizes& s = kSizes[style];
    switch (piece) {
    case Piece::TopLeft:
        return s.topLeft;
    case Piece::TopRight:
        return s.topRight;
    case Piece::BottomLeft:
        return s.bottomLeft;
    case Piece::BottomRight:
        return s.bottomRight;
    case Piece::TopMiddle:
        return s.topMiddle;
    case Piece::BottomMiddle:
        return s.bottomMiddle;
    case Piece::Left:
    case Piece::Right:
        return s.side;
    }
    return {};
}

QString maskFileName(int index) {
    return QStringLiteral("mask%1.png").arg(index);
}

QString pieceFileName(int style, Piece piece) {
    return QStringLiteral("style%1_%2.png")
        .arg(style, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(kPieceNames[int(piece)]));
}

QString extraFileName(ExtraPiece piece) {
    return QStringLiteral("style04_extra_%1.png").arg(QLatin1String(kExtraNames[int(piece)]));
}

} // namespace frameartwork
