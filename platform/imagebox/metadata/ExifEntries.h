#pragma once
// The EXIF as Exiv2 holds it, turned into the entries of the block our own writer lays out
// (ExifBlock.h), and the camera's maker note judged against a Make that a template changed.
#include "ExifBlock.h"
#include "ExifPartNames.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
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
// JPEG from the thumbnail directory. With a `source` (the block the photo stored) its bytes outside
// the standard structure are kept where they were, in its byte order, and with `keepMakerNote` its
// maker note too; the library's reading of the note in the EXIF is passed over. An entry of no
// directory a JPEG's EXIF lays out (a sub-image's, a directory after the thumbnail's) or of a type
// TIFF does not define is not among them: missedIn names what the written block lacks.
exifblock::Contents contentsOf(const Exiv2::ExifData& exif, Exiv2::ByteOrder order,
                               const QByteArray& source, bool keepMakerNote);

// What of the EXIF that a reader could read a reader of the written block does not find, the
// maker note's own entries aside, in the words of exifpartnames: a directory lost whole (or one
// other than the standard ones) by what it holds, single tags by `names`.
QStringList missedIn(const QByteArray& block, const Exiv2::ExifData& exif,
                     exifpartnames::TagNames names);

// The block without the main directory's list of sub-images (SubIFDs) where that list points at
// one of the standard directories: readers that follow it read the camera settings as a
// sub-image, and then lose them where they belong. Empty when the block has no such list.
QByteArray withoutOddSubImagePointer(const QByteArray& block);

// Whether the block's maker note names a preview image that lies past the block's end: some
// cameras store it after the picture's, where a new file has other bytes.
bool previewPastBlock(const QByteArray& block);

// Why the maker note kept from `source` would be lost under the Make the written `block` names,
// or empty. Readers tell a maker's note by Make: a note written under a Make other than the
// source's is lost to the name, whatever one library made of it before. A Make that did not
// change loses nothing.
QString makerNoteLostToMake(const QByteArray& source, const QByteArray& block);

} // namespace exifentries
