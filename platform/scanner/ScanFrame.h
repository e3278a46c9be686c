#pragma once
// Turning the raw frames a scanner hands over into an image.
//
// A page arrives as one frame (grey or RGB samples, line by line) or, from a three-pass scanner,
// as three frames of one colour each. Samples are 1, 8 or 16 bits deep; 16-bit samples are in the
// machine's byte order. In a one-bit grey frame a set bit is black, in a one-bit colour frame a
// set bit is full intensity. Lines may be padded beyond their pixels (bytesPerLine).
#include <QByteArray>
#include <QImage>
#include <vector>

namespace scanner {

struct FrameFormat {
    enum class Kind { Grey, Rgb, Red, Green, Blue };
    Kind kind = Kind::Grey;
    int depth = 8;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0;
};

struct Frame {
    FrameFormat format;
    QByteArray data;
};

// Bytes one line of the format needs at least; 0 for an unsupported depth or size.
qint64 fncMinimumBytesPerLine(const FrameFormat& format);

// The page the frames make, as Format_RGB32 (grey pages as equal channels); null when the frames
// do not make a page (an unsupported depth, too little data, colour planes of different sizes).
// Lines missing at the end of the data (a scan that stopped early) are left out.
QImage fncPageImage(const std::vector<Frame>& frames);

// True when the page was scanned one bit deep in grey: a black-and-white page.
bool fncIsBlackAndWhite(const std::vector<Frame>& frames);

} // namespace scanner
