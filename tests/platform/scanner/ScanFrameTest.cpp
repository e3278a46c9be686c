// Frames as scanners send them, turned into pages: depths, padding, three-pass planes, short
// data and frames that make no page.
#include "ScanFrame.h"

#include <gtest/gtest.h>

using scanner::Frame;
using scanner::FrameFormat;
using Kind = FrameFormat::Kind;

namespace {

// Field order is kind, depth, bytes per line, pixels per line, then lines, with -1 lines for an
// unknown height.
Frame frame(Kind kind, int depth, int bytesPerLine, int pixels, int lines, QByteArray data) {
    return {{kind, depth, bytesPerLine, pixels, lines}, std::move(data)};
}

// Each value is cut to a char, so only 0 to 255 keep their value.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

} // namespace

TEST(ScanFrame, GivesThePixelsOfEveryDepthAndLayout) {
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        QSize size;
        std::vector<QRgb> firstLine;
        bool blackAndWhite;
    };
    // The 16-bit samples are copied in the machine's own byte order, so the page must read them as
    // such. It gives 0xAB, 0x12, 0xAB, keeping only each sample's high byte.
    quint16 high = 0xAB00, low = 0x1200;
    QByteArray sixteen(reinterpret_cast<const char*>(&high), 2);
    sixteen.append(reinterpret_cast<const char*>(&low), 2);
    sixteen.append(reinterpret_cast<const char*>(&high), 2);
    // Grey 8 lines hold 3 pixels in 4 bytes, and the padding byte 99 is skipped. In 0b10100000 the
    // set bits are black. In rgb 1 the bits 101 and then 011 give the two pixels. Five bytes at 2
    // per line make 2 whole lines, the fifth byte dropped. An unknown height takes its 3 lines
    // from 3 bytes of 1 per line.
    const std::vector<Case> cases = {
        {"grey 8, padded lines",
         {frame(Kind::Grey, 8, 4, 3, 2, bytes({0, 128, 255, 99, 1, 2, 3, 99}))},
         {3, 2},
         {qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 255, 255)},
         false},
        {"grey 1, a set bit is black",
         {frame(Kind::Grey, 1, 2, 10, 1, bytes({0b10100000, 0b01000000}))},
         {10, 1},
         {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0)},
         true},
        {"rgb 8",
         {frame(Kind::Rgb, 8, 6, 2, 1, bytes({10, 20, 30, 40, 50, 60}))},
         {2, 1},
         {qRgb(10, 20, 30), qRgb(40, 50, 60)},
         false},
        {"rgb 1, a set bit is full intensity",
         {frame(Kind::Rgb, 1, 1, 2, 1, bytes({0b10101100}))},
         {2, 1},
         {qRgb(255, 0, 255), qRgb(0, 255, 255)},
         false},
        {"rgb 16 keeps the high byte",
         {frame(Kind::Rgb, 16, 6, 1, 1, sixteen)},
         {1, 1},
         {qRgb(0xAB, 0x12, 0xAB)},
         false},
        {"three passes in any order",
         {frame(Kind::Blue, 8, 2, 2, 1, bytes({3, 6})), frame(Kind::Red, 8, 2, 2, 1, bytes({1, 4})),
          frame(Kind::Green, 8, 2, 2, 1, bytes({2, 5}))},
         {2, 1},
         {qRgb(1, 2, 3), qRgb(4, 5, 6)},
         false},
        {"lines missing at the end are left out",
         {frame(Kind::Grey, 8, 2, 2, 5, bytes({7, 7, 8, 8, 9}))},
         {2, 2},
         {qRgb(7, 7, 7)},
         false},
        {"unknown height (hand scanner)",
         {frame(Kind::Grey, 8, 1, 1, -1, bytes({5, 6, 7}))},
         {1, 3},
         {qRgb(5, 5, 5)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // fncPageImage builds one page from all frames together, whether a single frame or three
        // separate planes.
        const QImage page = scanner::fncPageImage(c.frames);
        ASSERT_EQ(page.size(), c.size);
        for (size_t x = 0; x < c.firstLine.size(); ++x)
            EXPECT_EQ(page.pixel(int(x), 0), c.firstLine[x]) << "pixel " << x;
        // Of these cases only the 1-bit grey frame counts as black and white.
        EXPECT_EQ(scanner::fncIsBlackAndWhite(c.frames), c.blackAndWhite);
    }
}

TEST(ScanFrame, FramesThatMakeNoPageGiveNone) {
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    // These cases cover an unhandled depth and RGB lines of 2 bytes that need 6. They also cover 2
    // bytes where a line needs 4, too few planes, planes that disagree in width or kind, and a
    // width beyond any page.
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"depth 4", {frame(Kind::Grey, 4, 1, 2, 1, bytes({0}))}},
        {"lines shorter than their pixels", {frame(Kind::Rgb, 8, 2, 2, 1, bytes({1, 2}))}},
        {"no complete line", {frame(Kind::Grey, 8, 4, 4, 1, bytes({1, 2}))}},
        {"two planes of three",
         {frame(Kind::Red, 8, 1, 1, 1, bytes({1})), frame(Kind::Green, 8, 1, 1, 1, bytes({1}))}},
        {"planes of different widths",
         {frame(Kind::Red, 8, 1, 1, 1, bytes({1})), frame(Kind::Green, 8, 2, 2, 1, bytes({1, 1})),
          frame(Kind::Blue, 8, 1, 1, 1, bytes({1}))}},
        {"a grey frame among planes",
         {frame(Kind::Red, 8, 1, 1, 1, bytes({1})), frame(Kind::Grey, 8, 1, 1, 1, bytes({1})),
          frame(Kind::Blue, 8, 1, 1, 1, bytes({1}))}},
        {"wider than any page", {frame(Kind::Grey, 8, 70000, 70000, 1, QByteArray(70000, 0))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must give a null image rather than a partial page.
        EXPECT_TRUE(scanner::fncPageImage(c.frames).isNull());
    }
}
