#pragma once
// Our JPEG 2000 reader (jp2 files and raw j2k / jpc codestreams) over OpenJPEG.
#include <QImage>
#include <QSize>
#include <QString>

namespace modJPEG2000 {

// Decodes the file as Format_ARGB32 when it has an alpha component, else Format_RGB32. The
// content decides between a jp2 file and a bare codestream; the extension is the fallback for a
// content that shows neither. Grey, grey and alpha, RGB, RGBA and sYCC images of any precision
// are converted to 8 bits per channel. A null image when the file cannot be decoded or exceeds
// the picture limit.
// OpenJPEG runs in the decoder helper, which reads every file of the table of readers' JPEG 2000
// rows this way; `why` (when given) says why there is no picture: the damage the decoder stopped
// on. Only the decoder helper (and the fuzzer) calls these.
QImage fncLoadJPEG2000InProcess(const QString& path, const QString& extension,
                                QString* why = nullptr);
// The same for the file's bytes, its kind known from them.
QImage fncDecodeJPEG2000InProcess(const QByteArray& bytes, QString* why = nullptr);

// A picture standing in for the whole one on a pane of `pane` pixels: decoded at the smallest of
// the file's resolution levels whose picture still covers the whole picture fitted into the pane
// (fncFittedSize), with the whole picture's size. A null image when only the whole picture covers
// it, and where the whole load gives none. A JPEG 2000 file carries no orientation tag the
// loaders read: its picture stands as stored.
struct Reduced {
    QImage image;
    QSize whole;
};
Reduced fncLoadJPEG2000Reduced(const QString& path, const QString& extension, QSize pane);
// The same load in this process; only the decoder helper calls it.
Reduced fncLoadJPEG2000ReducedInProcess(const QString& path, const QString& extension, QSize pane);

} // namespace modJPEG2000
