#pragma once
// Decodes a JPEG into the caller's pixels through the libjpeg API.
//
// The same decode as the TurboJPEG call (accurate integer DCT, smooth upsampling, the same DCT
// scaling), with two differences that matter for a batch: a progressive file's coefficients are
// held packed (JpegCoefficientStore), which lets several large photos decode side by side within
// the batch's memory budget, and every warning is looked at, so damage after a harmless warning
// is not missed.
#include "PixelTurn.h"

#include <QByteArray>
#include <cstddef>

namespace jpegdecompress {

enum class Layout {
    Rgb32, // QImage::Format_RGB32 (alpha byte 255)
    Cmyk,  // four bytes a pixel, as the file stores CMYK or YCCK (for a CMYK file only)
};

struct Output {
    unsigned char* pixels = nullptr; // of the turned size (turn.turnedSize of width x height)
    std::size_t bytesPerLine = 0;
    int width = 0; // the scaled size the decode gives: checked before any pixel is written
    int height = 0;
    Layout layout = Layout::Rgb32;
    int scaleNum = 1;
    int scaleDenom = 1;
    // How the decoded rows are laid into `pixels` (Rgb32 only): the pixels end up turned without
    // a second picture.
    pixelturn::Turn turn;
    // Leave out of a progressive file the scans whose coefficients the scaled decode never reads
    // (JpegScanSelection.h): the same pixels for a fraction of the work. Damage within the scans
    // left out goes unseen, which only a caller that shows what it can read may accept.
    bool skipUnreadScans = false;
    // Decode a progressive file's DC scans and each component's AC scans on threads of their
    // own, side by side, and make the pixels from them once all are in: the same pixels as one
    // thread gives, in a fraction of the time where cores are free. A file whose progression
    // cannot be checked, or any word from the decoder, and the file is decoded on one thread.
    // Not with skipUnreadScans.
    bool scansSideBySide = false;
};

struct Outcome {
    enum class Status {
        Whole,  // decoded without a word from the decoder
        Warned, // decoded, but the decoder warned (see message); the pixels are there
        Failed, // no usable pixels
    };
    Status status = Status::Failed;
    // The decoder's own words: for a warning, the first that means damage (isDamageWarning) if
    // any, else the first; for a failure, the error.
    QByteArray message;
    std::size_t peakCoefficientBytes = 0; // what the packed coefficients took at most
    bool scansReadSideBySide = false;     // see Output::scansSideBySide
};

// Progressive files with more scans than this are refused: each scan is a pass over the whole
// image, and a hostile file can hold thousands of tiny ones.
constexpr int kMaxScans = 500;

Outcome decompress(const QByteArray& jpeg, const Output& output);

// What the file stores, read from its header alone.
enum class StoredColours {
    Grey,
    Colour, // YCbCr or RGB
    Inks,   // CMYK or YCCK
};

struct Header {
    bool ok = false;
    int width = 0;
    int height = 0;
    StoredColours colours = StoredColours::Colour;
    QByteArray message; // the decoder's words when the header cannot be read
};

// Reads the header the way the decode reads it, so any sampling the decoder takes is accepted
// here too, mixed and uncommon factors included.
Header readHeader(const QByteArray& jpeg);

} // namespace jpegdecompress
