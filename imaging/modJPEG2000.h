#pragma once
// Our JPEG 2000 reader (jp2 files and raw j2k / jpc codestreams) over OpenJPEG.
#include <QImage>
#include <QString>

namespace modJPEG2000 {

// Decodes the file as Format_ARGB32 when it has an alpha component, else Format_RGB32. The
// content decides between a jp2 file and a bare codestream; the extension is the fallback for a
// content that shows neither. Grey, grey and alpha, RGB, RGBA and sYCC images of any precision
// are converted to 8 bits per channel. A null image when the file cannot be decoded or exceeds
// the picture limit.
// OpenJPEG runs in the decoder helper.
QImage fncLoadJPEG2000(const QString& path, const QString& extension);
// The same load in this process; only the decoder helper calls it.
QImage fncLoadJPEG2000InProcess(const QString& path, const QString& extension);

} // namespace modJPEG2000
