#pragma once
// The EXIF as Exiv2 holds it, turned into the entries of the block our own writer lays out
// (ExifBlock.h), and the camera's maker note judged against a Make that a template changed.
#include "ExifBlock.h"

#include <QByteArray>
#include <QString>
#include <exiv2/exiv2.hpp>
#include <optional>

namespace exifentries {

// The EXIF block of a JPEG (its first EXIF segment) or a PNG (its eXIf chunk, else the
// library's raw profile chunk), as stored; empty for other data.
QByteArray storedBlock(const QByteArray& file);

// Whether the block holds a maker note that lies inside it.
bool holdsMakerNote(const QByteArray& block);

// Whether the datum is the library's reading of a maker note: an entry of a maker's directory
// (Exif.Canon..., Exif.Nikon3...).
bool isReadFromMakerNote(const Exiv2::Exifdatum& datum);

// Whether the datum belongs to a maker note: read from it, or the note's place and byte order as
// the library tells them (Exif.MakerNote...).
bool belongsToMakerNote(const Exiv2::Exifdatum& datum);

// The block with its Make made one no maker has, so that the library reads the maker note as one
// value instead of reading its thousands of entries, which nothing but the library's own writing
// of a TIFF uses (a JPEG's or PNG's note is written from its bytes). restoreMake puts the name
// back into what the library read.
QByteArray withMakeHidden(const QByteArray& block);
void restoreMake(Exiv2::ExifData& exif, const QByteArray& block);

// The library's reading of the block's maker note, for the library's writing of a TIFF, which
// lays the note out from its entries.
Exiv2::ExifData makerNoteEntries(const QByteArray& block);

// Whether the EXIF still carries a maker note: the directories the library read from it, or the
// note as one value.
bool carriesMakerNote(const Exiv2::ExifData& exif);

// The block's contents: the EXIF's entries in their directories, in `order`, and the thumbnail's
// JPEG from the thumbnail directory. With a `makerNoteSource` (a block holdsMakerNote accepts) the
// maker note is that block's, written where it was in the block's byte order; the library's
// reading of the note in the EXIF is passed over. Nothing when an entry belongs to no directory a
// JPEG's EXIF has, or is of a type TIFF does not define: the library writes such a block.
std::optional<exifblock::Contents> contentsOf(const Exiv2::ExifData& exif, Exiv2::ByteOrder order,
                                              const QByteArray& makerNoteSource);

// Why a maker note kept from `source` would be lost under the Make the written `block` names,
// or empty. Readers tell a maker's note by Make: where Make changed from the source's and the
// library reads the source's note as one maker's but the written one as another's or not at
// all, the note is lost to the name. A Make that did not change loses nothing.
QString makerNoteLostToMake(const QByteArray& source, const QByteArray& block);

} // namespace exifentries
