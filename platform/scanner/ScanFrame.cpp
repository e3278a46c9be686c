#include "ScanFrame.h"

#include <algorithm>
#include <cstring>

namespace scanner {

namespace {

constexpr int kMaxSide = 65535;

int samplesPerPixel(FrameFormat::Kind kind) {
    return kind == FrameFormat::Kind::Rgb ? 3 : 1;
}

// Sample `index` of a line as 0..255.
int sampleAt(const uchar* line, int index, int depth, bool oneIsBlack) {
    switch (depth) {
    case 1: {
        const bool set = (line[index / 8] >> (7 - index % 8)) & 1;
        return set == oneIsBlack ? 0 : 255;
    }
    case 8:
        return line[index];
    case 16: {
        quint16 value = 0;
        std::memcpy(&value, line + 2 * index, 2);
        return value >> 8;
    }
    default:
        return 0;
    }
}

// Lines of the frame that its data holds completely.
int linesHeld(const Frame& frame) {
    const FrameFormat& f = frame.format;
    if (f.bytesPerLine <= 0)
        return 0;
    const qint64 held = frame.data.size() / f.bytesPerLine;
    return int(f.lines < 0 ? std::min<qint64>(held, kMaxSide) : std::min<qint64>(held, f.lines));
}

} // namespace

qint64 fncMinimumBytesPerLine(const FrameFormat& f) {
    if (f.depth != 1 && f.depth != 8 && f.depth != 16)
        return 0;
    if (f.pixelsPerLine <= 0 || f.pixelsPerLine > kMaxSide)
        return 0;
    const qint64 bits = qint64(f.pixelsPerLine) * samplesPerPixel(f.kind) * f.depth;
    return (bits + 7) / 8;
}

QImage fncPageImage(const std::vector<Frame>& frames) {
    if (frames.empty())
        return {};
    const FrameFormat& first = frames.front().format;
    const bool singleFrame =
        first.kind == FrameFormat::Kind::Grey || first.kind == FrameFormat::Kind::Rgb;
    if (singleFrame ? frames.size() != 1 : frames.size() != 3)
        return {};
    int height = kMaxSide;
    for (const Frame& frame : frames) {
        const FrameFormat& f = frame.format;
        const qint64 minimum = fncMinimumBytesPerLine(f);
        if (minimum == 0 || f.bytesPerLine < minimum || f.pixelsPerLine != first.pixelsPerLine ||
            f.depth != first.depth)
            return {};
        if (!singleFrame && (f.kind == FrameFormat::Kind::Grey || f.kind == FrameFormat::Kind::Rgb))
            return {};
        height = std::min(height, linesHeld(frame));
    }
    if (height <= 0)
        return {};
    QImage page(first.pixelsPerLine, height, QImage::Format_RGB32);
    if (page.isNull())
        return {};
    const int width = first.pixelsPerLine;
    if (singleFrame) {
        const Frame& frame = frames.front();
        const bool grey = first.kind == FrameFormat::Kind::Grey;
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const uchar*>(frame.data.constData()) +
                               qint64(y) * first.bytesPerLine;
            auto* out = reinterpret_cast<QRgb*>(page.scanLine(y));
            for (int x = 0; x < width; ++x) {
                if (grey) {
                    const int v = sampleAt(line, x, first.depth, true);
                    out[x] = qRgb(v, v, v);
                } else {
                    out[x] = qRgb(sampleAt(line, 3 * x, first.depth, false),
                                  sampleAt(line, 3 * x + 1, first.depth, false),
                                  sampleAt(line, 3 * x + 2, first.depth, false));
                }
            }
        }
        return page;
    }
    // Three planes, in whatever order the scanner sent them.
    page.fill(Qt::black);
    for (const Frame& frame : frames) {
        const int shift = frame.format.kind == FrameFormat::Kind::Red     ? 16
                          : frame.format.kind == FrameFormat::Kind::Green ? 8
                                                                          : 0;
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const uchar*>(frame.data.constData()) +
                               qint64(y) * frame.format.bytesPerLine;
            auto* out = reinterpret_cast<QRgb*>(page.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = (out[x] & ~(0xFFu << shift)) |
                         (QRgb(sampleAt(line, x, first.depth, false)) << shift);
        }
    }
    return page;
}

bool fncIsBlackAndWhite(const std::vector<Frame>& frames) {
    return frames.size() == 1 && frames.front().format.kind == FrameFormat::Kind::Grey &&
           frames.front().format.depth == 1;
}

} // namespace scanner
