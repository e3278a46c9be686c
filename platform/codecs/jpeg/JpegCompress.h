#pragma once
// Encodes pixels as a JPEG file through the libjpeg API.
//
// The file the TurboJPEG call writes for the same pixels and settings (its quality tables, its
// DCT choice, its 4:2:0 sampling of colour), written a strip of rows at a time so that the work
// it is part of can stop it (Cancellation.h): a cancelled encode ends within a strip, or within a
// part of the last pass of a progressive file, and throws Cancelled once its memory is freed.
#include <QByteArray>
#include <QString>
#include <cstddef>

struct jpeg_compress_struct;

namespace jpegcompress {

enum class Layout {
    Rgb32, // QImage::Format_RGB32 (the alpha byte is ignored)
    Grey8, // QImage::Format_Grayscale8: a one-component file
};

struct Input {
    const unsigned char* pixels = nullptr;
    std::size_t bytesPerLine = 0;
    int width = 0;
    int height = 0;
    Layout layout = Layout::Rgb32;
};

struct Settings {
    int quality = 75; // 1 to 100
    bool progressive = false;
};

// The file; empty with the encoder's words in *error when it fails. A large picture's rows are
// shared out among the cores the calling thread may take now (JpegSplitCompress.h), for the same
// file.
QByteArray compress(const Input& input, const Settings& settings, QString* error);

// Sets a created encoder up for a picture of width x height in `layout` as compress does, so
// that any other writer of the same pixels (one fed in bands) makes the same file byte for byte.
void configure(jpeg_compress_struct* cinfo, int width, int height, Layout layout,
               const Settings& settings);

} // namespace jpegcompress
