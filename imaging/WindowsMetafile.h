#pragma once
// Windows metafiles (.wmf) drawn into a picture through libwmf. Enhanced metafiles (.emf) have no
// decoder on this system.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace wmf {

// True when the bytes begin like a Windows metafile: the placeable header's key, or a standard
// header (type 1 or 2, header size 9 words).
bool looksLikeMetafile(const QByteArray& head);

// Draws the metafile whose bytes are `metafile` at `size` pixels (its own size at 96 dots per inch
// when size is empty). The metafile's own size goes to *naturalSize when given. A null image when
// the file is not a metafile libwmf can play, or the picture would exceed the picture limit.
// libwmf runs in the decoder helper.
QImage render(const QByteArray& metafile, QSize size, QSize* naturalSize = nullptr);
// The same drawing in this process; only the decoder helper calls it. `why` (when given) says
// why there is no picture.
QImage renderInProcess(const QByteArray& metafile, QSize size, QSize* naturalSize = nullptr,
                       QString* why = nullptr);
// The same for a file (the fuzzer's).
QImage renderInProcess(const QString& path, QSize size, QSize* naturalSize = nullptr);

} // namespace wmf
