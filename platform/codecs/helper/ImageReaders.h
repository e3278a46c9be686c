#pragma once
// The one reading of a picture file, which every road takes: the folder view's and the basket's
// thumbnails, the preview and the edit view, the image box (and with it the watermark, the merge,
// the metadata panel and the interactive save) and the batch. The file's kind is its row of the
// table of readers (ReaderTable.h), known from its first bytes or, for a kind without a signature,
// its name; its claim is weighed by the row's weigher before any decoder takes memory; then the
// row's reader decodes it, in the program or in the decoder helper. One file gives one picture, or
// one refusal with its reason in the program's words, whichever road asks.
#include "DecodedImage.h"
#include "ReaderTable.h"

#include <QByteArray>
#include <QString>

namespace imagereaders {

// The file's row; null when no row knows it.
const readertable::FormatRow* rowOf(const QByteArray& bytes, const QString& fileName);

// The file `fileName` whose bytes are `bytes`, decoded as it stands (not turned upright): `page`
// (from 1) of a TIFF, the first picture of any other. A refusal says why: not a picture, a kind
// that is not read (named), damaged (where), or claiming more than its data holds.
DecodedImage read(const QByteArray& bytes, const QString& fileName, int page = 1);

// The file read by its row's reader in the decoder helper, its claim not weighed again here.
DecodedImage readByHelper(const QByteArray& bytes, const QString& fileName);

// The decoding a row's reader does in the decoder helper, for the helper to run; it is given the
// row, the file's bytes and its name. Installed once by the helper's own program.
using HelperDecoder = DecodedImage (*)(const readertable::FormatRow& row, const QByteArray& bytes,
                                       const QString& fileName);
void installHelperDecoder(HelperDecoder decoder);
// What the helper runs for a job of reading bytes: the row's reader, installed above (our own
// readers and the general library where none is).
DecodedImage readInHelper(const QByteArray& bytes, const QString& fileName);

} // namespace imagereaders
