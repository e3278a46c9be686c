#pragma once
// Small readers of our own for the simpler formats: every Netpbm file (P1 to P6, ASCII or raw, of
// any maxval, and PFM, which stores its bottom row first), every TGA picture, every PCX picture
// and the first page of a multi-page PCX (DCX), and the first picture of a GIF. Each gives the
// picture in the working format (Format_RGB32, or Format_ARGB32_Premultiplied with alpha) or why
// the file cannot be read, and takes the picture's memory only once the file's bytes can hold it;
// nullopt for a file of another kind.
#include "DecodedImage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace simplereaders {

std::optional<DecodedImage> decodeNetpbm(const QByteArray& bytes);
std::optional<DecodedImage> decodeTga(const QByteArray& bytes);
std::optional<DecodedImage> decodePcx(const QByteArray& bytes);
std::optional<DecodedImage> decodeDcx(const QByteArray& bytes);
std::optional<DecodedImage> decodeGif(const QByteArray& bytes);

// Whether the reader takes a file beginning with `head` (its header, or more). A file it takes
// may still be refused by its decode, with the cause. A TGA has no signature: its header's fields
// must fit together, which many other files' first bytes do as well.
bool takesNetpbm(QByteArrayView head);
bool takesTga(QByteArrayView head);
bool takesPcx(QByteArrayView head);
bool takesDcx(QByteArrayView head);
bool takesGif(QByteArrayView head);

// A Netpbm header as read: its sides, largest sample, kind, and where its raster begins.
struct NetpbmHeader {
    qint64 width = 0;
    qint64 height = 0;
    qint64 max = 1;
    int channels = 1;
    bool ascii = false;
    bool bitmap = false;
    bool pfm = false;
    bool littleEndian = false; // a PFM's samples
    qsizetype rasterStart = 0;
    // The fewest bytes the raster can hold its samples in; nullopt for sides beyond any picture.
    std::optional<qint64> rasterBytesNeeded() const;
};
// The header of a Netpbm file beginning with `bytes` (its header, or more); nullopt for a file of
// another kind, and with the reason in *why for a damaged header.
std::optional<NetpbmHeader> netpbmHeader(const QByteArray& bytes, QString* why);

// What the weighing of a claim needs of these formats, for a file of `fileSize` bytes beginning
// with `head` (its header, or more); nullopt for a file the reader does not take.
// The most pixels a TGA's data can hold.
std::optional<qint64> tgaPixelsBound(QByteArrayView head, qint64 fileSize);
// The most rows a PCX's data can hold.
std::optional<qint64> pcxScanlinesBound(QByteArrayView head, qint64 fileSize);
// Where a DCX's first page begins, when it lies within the file.
std::optional<qint64> dcxFirstPage(QByteArrayView head, qint64 fileSize);

} // namespace simplereaders
