#include "AlphaInPlace.h"
#include "ImageClaim.h"
#include "ImageResult.h"
#include "SharedMemory.h"
#include "SimpleReaders.h"

#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <vector>

namespace simplereaders {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

using imageclaim::damaged;

constexpr qsizetype kHeader = 13;
constexpr uchar kExtension = 0x21;
constexpr uchar kImage = 0x2C;
constexpr uchar kTrailer = 0x3B;
constexpr uchar kGraphicControl = 0xF9;
constexpr int kMaxCodes = 4096;
// The most pixels a byte of coded data can stand for: a 12-bit code per string of at most
// 4096 pixels.
constexpr qint64 kPixelsPerCodedByte = 4096 * 8 / 12;
// The most pixels of its screen a file can stand for, as the weighing of its claim takes it.
constexpr qint64 kPixelsPerFileByte = 4096;

// A colour table: up to 256 entries of three bytes.
struct Palette {
    std::array<QRgb, 256> colours{};
    int size = 0;
};

// The first picture of the file as its blocks describe it.
struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    int transparent = -1; // the index shown as transparent, from its graphic control
    Palette palette;
    int minimumCodeSize = 0;
    std::vector<uchar> data; // its coded data, the sub-blocks joined
};

// Reads a colour table of 2^(bits + 1) entries at `at`; false when the file ends first.
bool readPalette(const QByteArray& bytes, qsizetype& at, int bits, Palette& palette) {
    const int entries = 1 << (bits + 1);
    if (bytes.size() - at < 3 * entries)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
    for (int i = 0; i < entries; ++i)
        palette.colours[std::size_t(i)] = qRgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
    palette.size = entries;
    at += 3 * entries;
    return true;
}

// Passes over a chain of sub-blocks at `at`, appending their bytes to `into` when given; false
// when the file ends before the chain's terminator.
bool subBlocks(const QByteArray& bytes, qsizetype& at, std::vector<uchar>* into) {
    for (;;) {
        if (at >= bytes.size())
            return false;
        const int length = uchar(bytes[at++]);
        if (length == 0)
            return true;
        if (bytes.size() - at < length)
            return false;
        if (into)
            into->insert(into->end(), bytes.constData() + at, bytes.constData() + at + length);
        at += length;
    }
}

// Variable-length codes, least significant bit first.
class CodeReader {
  public:
    explicit CodeReader(const std::vector<uchar>& data) : m_data(data) {}
    // The next code of `size` bits; -1 when the data ends first.
    int next(int size) {
        while (m_bits < size) {
            if (m_at >= m_data.size())
                return -1;
            m_buffer |= quint32(m_data[m_at++]) << m_bits;
            m_bits += 8;
        }
        const int code = int(m_buffer & ((1u << size) - 1));
        m_buffer >>= size;
        m_bits -= size;
        return code;
    }

  private:
    const std::vector<uchar>& m_data;
    std::size_t m_at = 0;
    quint32 m_buffer = 0;
    int m_bits = 0;
};

// The stored row that the n-th decoded row of an interlaced picture belongs to.
int interlacedRow(int n, int height) {
    constexpr int starts[] = {0, 4, 2, 1};
    constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows =
            height > starts[pass] ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;
        if (n < rows)
            return starts[pass] + n * steps[pass];
        n -= rows;
    }
    return height; // past the last row
}

// Decodes the frame's codes into the picture: each pixel goes where the frame lies on the screen,
// and pixels off the screen are left out. Why the codes cannot be read; empty when they were.
QString paintFrame(const Frame& frame, QImage& image) {
    std::array<quint16, kMaxCodes> prefix{};
    std::array<uchar, kMaxCodes> suffix{};
    std::array<uchar, kMaxCodes> stack{};
    const int clear = 1 << frame.minimumCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i)
        suffix[std::size_t(i)] = uchar(i);
    int next = clear + 2;
    int size = frame.minimumCodeSize + 1;
    int previous = -1;
    uchar first = 0;

    const qint64 pixels = qint64(frame.width) * frame.height;
    qint64 written = 0;
    int row = 0, column = 0;
    int y = frame.interlaced ? interlacedRow(0, frame.height) : 0;
    // Each index's colour: the transparent one clear, those past the table's end black.
    std::array<QRgb, 256> colours{};
    for (int i = 0; i < 256; ++i)
        colours[std::size_t(i)] = i == frame.transparent   ? 0
                                  : i < frame.palette.size ? frame.palette.colours[std::size_t(i)]
                                                           : qRgb(0, 0, 0);
    auto* const bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const int shownWidth = std::clamp(image.width() - frame.left, 0, frame.width);
    QRgb* line = nullptr; // where the row being decoded lies on the screen; null when off it
    const auto startRow = [&] {
        const int screenY = frame.top + y;
        line = screenY < image.height() ? bits + qsizetype(screenY) * stride + frame.left : nullptr;
    };
    startRow();
    const auto put = [&](uchar index) {
        if (line && column < shownWidth)
            line[column] = colours[index];
        ++written;
        if (++column == frame.width) {
            column = 0;
            ++row;
            y = frame.interlaced ? interlacedRow(row, frame.height) : row;
            startRow();
        }
    };

    CodeReader codes(frame.data);
    while (written < pixels) {
        const int code = codes.next(size);
        if (code < 0)
            return damaged(tr("its picture data ends early."));
        if (code == clear) {
            next = clear + 2;
            size = frame.minimumCodeSize + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            return damaged(tr("its picture data ends early."));
        // A code not yet in the table may only be the next one: the string before it and its
        // own first byte.
        const bool known = code < next;
        if (previous < 0) {
            if (code > clear)
                return damaged(tr("its picture data is corrupt."));
        } else if (!known) {
            if (code != next || next >= kMaxCodes)
                return damaged(tr("its picture data is corrupt."));
            prefix[std::size_t(next)] = quint16(previous);
            suffix[std::size_t(next)] = first;
            ++next;
        }
        int string = code;
        int depth = 0;
        while (string >= clear) {
            stack[std::size_t(depth++)] = suffix[std::size_t(string)];
            string = prefix[std::size_t(string)];
        }
        stack[std::size_t(depth++)] = uchar(string);
        first = uchar(string);
        if (previous >= 0 && known && next < kMaxCodes) {
            prefix[std::size_t(next)] = quint16(previous);
            suffix[std::size_t(next)] = first;
            ++next;
        }
        while (depth > 0 && written < pixels)
            put(stack[std::size_t(--depth)]);
        previous = code;
        if (next == (1 << size) && size < 12)
            ++size;
    }
    return {};
}

} // namespace

bool takesGif(QByteArrayView head) {
    return head.startsWith("GIF87a") || head.startsWith("GIF89a");
}

// The picture is the logical screen with the first frame laid on it where it stands; a screen
// of no size takes the frame's extent. What the frame leaves uncovered, and its transparent
// colour, are transparent. A file that ends, or a frame whose codes end, before every pixel is
// damaged: nothing is made up for them.
std::optional<DecodedImage> decodeGif(const QByteArray& bytes) {
    if (!takesGif(bytes))
        return std::nullopt;
    const QString endsEarly = imageclaim::endsEarly();
    if (bytes.size() < kHeader)
        return DecodedImage::failure(endsEarly);
    const auto* file = reinterpret_cast<const uchar*>(bytes.constData());
    int screenWidth = qFromLittleEndian<quint16>(file + 6);
    int screenHeight = qFromLittleEndian<quint16>(file + 8);
    const int screenFlags = file[10];
    qsizetype at = kHeader;
    Palette global;
    if ((screenFlags & 0x80) != 0 && !readPalette(bytes, at, screenFlags & 7, global))
        return DecodedImage::failure(endsEarly);

    Frame frame;
    int transparent = -1;
    for (bool found = false; !found;) {
        if (at >= bytes.size())
            return DecodedImage::failure(endsEarly);
        const uchar block = file[at++];
        if (block == kTrailer)
            return DecodedImage::failure(damaged(tr("it holds no picture.")));
        if (block == kExtension) {
            if (at >= bytes.size())
                return DecodedImage::failure(endsEarly);
            const uchar label = file[at++];
            // A graphic control block: its size (4), flags, delay, transparent index.
            if (label == kGraphicControl && bytes.size() - at >= 5 && file[at] == 4)
                transparent = (file[at + 1] & 1) != 0 ? file[at + 4] : -1;
            if (!subBlocks(bytes, at, nullptr))
                return DecodedImage::failure(endsEarly);
            continue;
        }
        if (block != kImage)
            return DecodedImage::failure(
                damaged(tr("a block of an unknown kind stands at byte %1.").arg(at - 1)));
        if (bytes.size() - at < 9)
            return DecodedImage::failure(endsEarly);
        frame.left = qFromLittleEndian<quint16>(file + at);
        frame.top = qFromLittleEndian<quint16>(file + at + 2);
        frame.width = qFromLittleEndian<quint16>(file + at + 4);
        frame.height = qFromLittleEndian<quint16>(file + at + 6);
        const int flags = file[at + 8];
        at += 9;
        frame.interlaced = (flags & 0x40) != 0;
        frame.palette = global;
        if ((flags & 0x80) != 0 && !readPalette(bytes, at, flags & 7, frame.palette))
            return DecodedImage::failure(endsEarly);
        if (at >= bytes.size())
            return DecodedImage::failure(endsEarly);
        frame.minimumCodeSize = file[at++];
        if (!subBlocks(bytes, at, &frame.data))
            return DecodedImage::failure(endsEarly);
        frame.transparent = transparent;
        found = true;
    }
    if (frame.width == 0 || frame.height == 0)
        return DecodedImage::failure(damaged(tr("its first picture has no pixels.")));
    if (frame.minimumCodeSize < 1 || frame.minimumCodeSize > 11)
        return DecodedImage::failure(damaged(tr("its picture data is corrupt.")));
    if (frame.palette.size == 0)
        return DecodedImage::failure(damaged(tr("it has no colour table.")));
    if (screenWidth == 0 || screenHeight == 0) {
        screenWidth = frame.left + frame.width;
        screenHeight = frame.top + frame.height;
    }
    if (const QString tooLarge = imageops::checkImageSize(screenWidth, screenHeight);
        !tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, true);
    // Weighed before the picture is taken: the file must be able to hold the screen, as the
    // weighing of its claim has it, and the frame's codes its pixels.
    if (qint64(screenWidth) * screenHeight > qint64(bytes.size()) * kPixelsPerFileByte)
        return DecodedImage::failure(
            imageclaim::cannotHold(bytes.size(), screenWidth, screenHeight));
    if (qint64(frame.width) * frame.height > qint64(frame.data.size()) * kPixelsPerCodedByte)
        return DecodedImage::failure(
            damaged(tr("its %1 bytes of picture data cannot hold a %2 x %3 picture.")
                        .arg(frame.data.size())
                        .arg(frame.width)
                        .arg(frame.height)));

    QImage image = sharedmemory::allocatePicture(screenWidth, screenHeight, QImage::Format_ARGB32);
    if (image.isNull())
        return DecodedImage::failure(tr("There is not enough memory to decode the image."));
    const bool covered = frame.left == 0 && frame.top == 0 && frame.width >= screenWidth &&
                         frame.height >= screenHeight;
    if (!covered)
        image.fill(0);
    if (const QString why = paintFrame(frame, image); !why.isEmpty())
        return DecodedImage::failure(why);
    if (!covered || frame.transparent >= 0) {
        alphainplace::premultiply(image);
    } else {
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    DecodedImage result;
    result.bitsPerPixel = 8;
    result.image = std::move(image);
    return result;
}

} // namespace simplereaders
