#pragma once
// Small readers of our own for the simpler formats whose files the general decoder misreads or
// refuses: every Netpbm file (P1 to P6, ASCII or raw, of any maxval, and PFM, which stores its
// bottom row first), TGA pictures of grey with alpha (raw or run-length, either origin), and PCX
// pictures of 2 or 4 bits in one plane or of 1 bit in 3 or 4 planes. Each gives the picture in
// the working format (Format_RGB32, or Format_ARGB32_Premultiplied with alpha) or why the file
// cannot be read; nullopt for a file of another kind, which the general decoder reads.
#include "DecodedImage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace simplereaders {

// A Netpbm file is known by its signature; TGA, which has none, and PCX only where the caller
// took the file for one.
std::optional<DecodedImage> decodeNetpbm(const QByteArray& bytes);
std::optional<DecodedImage> decodeTga(const QByteArray& bytes);
std::optional<DecodedImage> decodePcx(const QByteArray& bytes);

// Whether the reader takes a file beginning with `head` (its header, or more): the kinds above.
// A file it takes may still be refused by its decode, with the cause.
bool takesNetpbm(QByteArrayView head);
bool takesTga(QByteArrayView head);
bool takesPcx(QByteArrayView head);

} // namespace simplereaders
