#include "FrameArtwork.h"

#include <QtGlobal>

static void initFrameResources() {
    Q_INIT_RESOURCE(frames);
}

namespace frameartwork {

QImage Holder::mask(int index) const {
    return index >= 0 && index < kMaskCount ? masks[index] : QImage();
}

QImage Holder::piece(int style, Piece which) const {
    return style >= 0 && style < kStyleCount ? pieces[style][int(which)] : QImage();
}

const Holder& frmFrameDummy() {
    static const Holder holder = [] {
        initFrameResources();
        const QString base = QStringLiteral(":/frames/");
        Holder h;
        for (int i = 0; i < kMaskCount; ++i)
            h.masks[i] = QImage(base + maskFileName(i));
        for (int s = 0; s < kStyleCount; ++s)
            for (int p = 0; p < kPieceCount; ++p)
                h.pieces[s][p] = QImage(base + pieceFileName(s, Piece(p)));
        for (int e = 0; e < kExtraCount; ++e)
            h.extras[e] = QImage(base + extraFileName(ExtraPiece(e)));
        return h;
    }();
    return holder;
}

} // namespace frameartwork
