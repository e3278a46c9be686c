// The decoder that keeps a progressive file's coefficients packed gives the pixels the library
// gives with its own whole arrays, for every layout, scale and kind of damage, in a fraction of
// the memory, and lays them out turned as a photo's orientation and a quarter-turn rotation ask.
// At the smallest scale a progressive file's DC scans alone give the whole file's pixels, byte for
// byte; a file whose progression cannot be vouched for (cut short, refinements missing, damaged)
// is decoded whole, as it always was.
#include "JpegDecompress.h"

#include "ImageOrientation.h"
#include "JpegCodec.h"
#include "JpegCoefficientStore.h"
#include "JpegScanSelection.h"
#include "PixelTurn.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTransform>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>
#include <turbojpeg.h>
#include <vector>

namespace {

struct Decoded {
    enum class Status { Whole, Warned, Failed } status = Status::Failed;
    std::vector<unsigned char> pixels;
};

QByteArray encode(const QImage& picture, int subsampling) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int status =
        tjCompress2(handle, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(),
                    TJPF_BGRX, &out, &size, subsampling, 90, TJFLAG_PROGRESSIVE);
    QByteArray bytes =
        status == 0 ? QByteArray(reinterpret_cast<char*>(out), qsizetype(size)) : QByteArray();
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

QSize scaledSize(const QByteArray& jpeg, tjscalingfactor factor) {
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                        static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling,
                        &colorspace);
    tjDestroy(handle);
    return {TJSCALED(width, factor), TJSCALED(height, factor)};
}

// The library decoding with its own arrays, as the program did before.
Decoded reference(const QByteArray& jpeg, QSize size) {
    Decoded decoded;
    decoded.pixels.assign(std::size_t(size.width()) * size.height() * 4, 0);
    tjhandle handle = tjInitDecompress();
    const int status =
        tjDecompress2(handle, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                      static_cast<unsigned long>(jpeg.size()), decoded.pixels.data(), size.width(),
                      size.width() * 4, size.height(), TJPF_BGRX, TJFLAG_LIMITSCANS);
    if (status == 0)
        decoded.status = Decoded::Status::Whole;
    else if (tjGetErrorCode(handle) == TJERR_WARNING)
        decoded.status = Decoded::Status::Warned;
    tjDestroy(handle);
    return decoded;
}

Decoded packed(const QByteArray& jpeg, QSize size, tjscalingfactor factor,
               bool skipUnreadScans = false, bool scansSideBySide = false,
               bool* readSideBySide = nullptr) {
    Decoded decoded;
    decoded.pixels.assign(std::size_t(size.width()) * size.height() * 4, 0);
    jpegdecompress::Output output;
    output.pixels = decoded.pixels.data();
    output.bytesPerLine = std::size_t(size.width()) * 4;
    output.width = size.width();
    output.height = size.height();
    output.scaleNum = factor.num;
    output.scaleDenom = factor.denom;
    output.skipUnreadScans = skipUnreadScans;
    output.scansSideBySide = scansSideBySide;
    using Status = jpegdecompress::Outcome::Status;
    const jpegdecompress::Outcome outcome = jpegdecompress::decompress(jpeg, output);
    if (readSideBySide)
        *readSideBySide = outcome.scansReadSideBySide;
    switch (outcome.status) {
    case Status::Whole:
        decoded.status = Decoded::Status::Whole;
        break;
    case Status::Warned:
        decoded.status = Decoded::Status::Warned;
        break;
    case Status::Failed:
        decoded.status = Decoded::Status::Failed;
        break;
    }
    return decoded;
}

// Whole files, files cut short (the decoder then smooths blocks whose refinements are missing,
// reading neighbouring rows) and files with bytes changed at random.
QList<QPair<QString, QByteArray>> variants(const QByteArray& whole) {
    QList<QPair<QString, QByteArray>> list{{QStringLiteral("whole"), whole}};
    for (const int percent : {12, 40, 75, 97})
        list.append(
            {QStringLiteral("cut at %1 %").arg(percent), whole.left(whole.size() * percent / 100)});
    std::mt19937 random(7);
    for (int n = 0; n < 4; ++n) {
        QByteArray damaged = whole;
        std::uniform_int_distribution<qsizetype> at(whole.size() / 8, whole.size() - 3);
        for (int flips = 0; flips < 1 + n; ++flips)
            damaged[at(random)] = char(random() & 0xFF);
        list.append({QStringLiteral("damaged %1").arg(n), damaged});
    }
    return list;
}

// Packing with the portable code alone while it lives.
struct PortableOnly {
    explicit PortableOnly(bool portable) { jpegcoefficients::usePortableCodeOnly(portable); }
    ~PortableOnly() { jpegcoefficients::usePortableCodeOnly(false); }
    PortableOnly(const PortableOnly&) = delete;
    PortableOnly& operator=(const PortableOnly&) = delete;
};

constexpr tjscalingfactor kOneEighth{1, 8};

class Fixtures {
  public:
    explicit Fixtures(const QImage& photo) {
        mPpm = mDir.filePath(QStringLiteral("photo.ppm"));
        photo.convertToFormat(QImage::Format_RGB888).save(mPpm, "PPM");
    }

    QByteArray cjpeg(const QStringList& options) {
        return run(QStringLiteral("cjpeg"),
                   QStringList{QStringLiteral("-quality"), QStringLiteral("90")} + options +
                       QStringList{mPpm});
    }

    // The photo made progressive by jpegtran with a scan script of its own.
    QByteArray jpegtran(const QByteArray& baseline, const QByteArray& script,
                        const QStringList& options = {}) {
        const QString in = write(QStringLiteral("in.jpg"), baseline);
        const QString scans = write(QStringLiteral("scans.txt"), script);
        return run(QStringLiteral("jpegtran"),
                   QStringList{QStringLiteral("-scans"), scans} + options + QStringList{in});
    }

  private:
    QString write(const QString& name, const QByteArray& bytes) {
        QFile file(mDir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }

    QByteArray run(const QString& program, QStringList arguments) {
        const QString out = mDir.filePath(QStringLiteral("out.jpg"));
        QFile::remove(out);
        testsupport::runProgram(program, QStringList{QStringLiteral("-outfile"), out} + arguments);
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir mDir;
    QString mPpm;
};

// DC in three steps of successive approximation, each refined in turn.
constexpr char kDcInSteps[] = "0,1,2: 0-0, 0, 2;\n"
                              "0: 1-5, 0, 1;\n"
                              "0,1,2: 0-0, 2, 1;\n"
                              "1: 1-63, 0, 0;\n"
                              "2: 1-63, 0, 0;\n"
                              "0: 6-63, 0, 0;\n"
                              "0,1,2: 0-0, 1, 0;\n"
                              "0: 1-5, 1, 0;\n";
// The luminance's AC scans come before the chroma's DC scans.
constexpr char kDcNotFirst[] = "0: 0-0, 0, 0;\n"
                               "0: 1-63, 0, 0;\n"
                               "1: 0-0, 0, 0;\n"
                               "2: 0-0, 0, 0;\n"
                               "1: 1-63, 0, 0;\n"
                               "2: 1-63, 0, 0;\n";
// The luminance's AC coefficients never get their last bit: the decoder smooths such a file.
constexpr char kAcNeverRefined[] = "0,1,2: 0-0, 0, 0;\n"
                                   "0: 1-63, 0, 1;\n"
                                   "1: 1-63, 0, 0;\n"
                                   "2: 1-63, 0, 0;\n";

struct Case {
    std::string name;
    QByteArray jpeg;
    std::optional<bool> shortened; // unset: damage decides
};

std::vector<Case> cases() {
    Fixtures make(testsupport::makePhoto(203, 131, 5));
    const QStringList progressive{QStringLiteral("-progressive")};
    const QByteArray baseline444 = make.cjpeg({QStringLiteral("-sample"), QStringLiteral("1x1")});
    const QByteArray baseline420 = make.cjpeg({QStringLiteral("-sample"), QStringLiteral("2x2")});
    const QByteArray whole444 =
        make.cjpeg(progressive + QStringList{QStringLiteral("-sample"), QStringLiteral("1x1")});
    const QByteArray whole420 =
        make.cjpeg(progressive + QStringList{QStringLiteral("-sample"), QStringLiteral("2x2")});
    std::vector<Case> list{
        {"4:4:4", whole444, true},
        {"4:2:0", whole420, true},
        {"4:2:2",
         make.cjpeg(progressive + QStringList{QStringLiteral("-sample"), QStringLiteral("2x1")}),
         true},
        {"grey", make.cjpeg(progressive + QStringList{QStringLiteral("-grayscale")}), true},
        {"restart every row",
         make.cjpeg(progressive + QStringList{QStringLiteral("-sample"), QStringLiteral("2x2"),
                                              QStringLiteral("-restart"), QStringLiteral("1")}),
         true},
        {"jpegtran, DC in steps, restart every 3 blocks",
         make.jpegtran(baseline444, kDcInSteps, {QStringLiteral("-restart"), QStringLiteral("3B")}),
         true},
        {"jpegtran, DC not first", make.jpegtran(baseline420, kDcNotFirst), true},
        {"jpegtran, AC never refined", make.jpegtran(baseline444, kAcNeverRefined), false},
        {"sequential", baseline444, false},
        {"cut at 50 %", whole444.left(whole444.size() / 2), false},
        {"end marker missing", whole420.chopped(2), false},
    };
    std::mt19937 random(11);
    for (const QByteArray& whole : {whole444, whole420})
        for (int n = 0; n < 6; ++n) {
            QByteArray damaged = whole;
            std::uniform_int_distribution<qsizetype> at(whole.size() / 4, whole.size() - 3);
            for (int flips = 0; flips <= n % 3; ++flips)
                damaged[at(random)] = char(random() & 0xFF);
            list.push_back({"damaged " + std::to_string(list.size()), damaged, std::nullopt});
        }
    return list;
}

std::vector<bool> dcOnly(const QByteArray& jpeg) {
    const int components =
        jpegdecompress::readHeader(jpeg).colours == jpegdecompress::StoredColours::Grey ? 1 : 3;
    return std::vector<bool>(std::size_t(components), false);
}

} // namespace

TEST(JpegDecompressTest, GivesTheLibrarysOwnPixelsForEveryLayoutScaleAndDamage) {
    const QImage photo = testsupport::makePhoto(203, 131, 5);
    const QImage tiny = testsupport::makePhoto(9, 7, 2);
    const QList<QPair<const char*, QByteArray>> files{
        {"4:4:4", encode(photo, TJSAMP_444)}, {"4:2:0", encode(photo, TJSAMP_420)},
        {"4:2:2", encode(photo, TJSAMP_422)}, {"4:4:0", encode(photo, TJSAMP_440)},
        {"grey", encode(photo, TJSAMP_GRAY)}, {"tiny 4:2:0", encode(tiny, TJSAMP_420)}};
    const tjscalingfactor scales[] = {{1, 1}, {1, 2}, {3, 8}, {1, 8}};
    // The packing's vector form where the processor has it, and its portable form.
    for (const bool portable : {false, true})
        for (const auto& [layout, whole] : files) {
            ASSERT_FALSE(whole.isEmpty()) << layout;
            const PortableOnly only(portable);
            for (const auto& [variant, bytes] : variants(whole)) {
                for (const tjscalingfactor scale : scales) {
                    SCOPED_TRACE(testing::Message() << layout << ", " << variant.toStdString()
                                                    << ", scale " << scale.num << "/" << scale.denom
                                                    << (portable ? ", portable" : ""));
                    const QSize size = scaledSize(whole, scale);
                    const Decoded expected = reference(bytes, size);
                    // One thread, and the scans read side by side.
                    for (const bool sideBySide : {false, true}) {
                        SCOPED_TRACE(sideBySide ? "side by side" : "one thread");
                        const Decoded got = packed(bytes, size, scale, false, sideBySide);
                        if (got.status == Decoded::Status::Failed &&
                            expected.status == Decoded::Status::Warned) {
                            // Cut before any scan: the library calls "no image" a warning when
                            // a warning came first, and hands back pixels it never set.
                            EXPECT_TRUE(std::all_of(expected.pixels.begin(), expected.pixels.end(),
                                                    [](unsigned char byte) { return byte == 0; }));
                            continue;
                        }
                        ASSERT_EQ(int(got.status), int(expected.status));
                        if (expected.status != Decoded::Status::Failed) {
                            EXPECT_TRUE(got.pixels == expected.pixels);
                        }
                    }
                }
            }
        }
}

// A 24-megapixel photo without chroma subsampling holds 144 MB of coefficients unpacked; packed,
// a photo holds a fraction of that.
TEST(JpegDecompressTest, APhotosCoefficientsArePackedToAFractionOfTheirSize) {
    const QImage photo = testsupport::makePhoto(1200, 800, 3);
    const QByteArray jpeg = encode(photo, TJSAMP_444);
    const std::size_t unpacked =
        std::size_t(150 * 100) * 3 * 64 * 2; // blocks, two bytes a coefficient
    const Decoded expected = reference(jpeg, photo.size());
    std::vector<unsigned char> pixels(std::size_t(photo.width()) * photo.height() * 4);
    jpegdecompress::Output output;
    output.pixels = pixels.data();
    output.bytesPerLine = std::size_t(photo.width()) * 4;
    output.width = photo.width();
    output.height = photo.height();
    const jpegdecompress::Outcome outcome = jpegdecompress::decompress(jpeg, output);
    EXPECT_EQ(outcome.status, jpegdecompress::Outcome::Status::Whole);
    EXPECT_TRUE(pixels == expected.pixels);
    EXPECT_GT(outcome.peakCoefficientBytes, 0u);
    EXPECT_LT(outcome.peakCoefficientBytes, unpacked / 2);
}

// A harmless warning first (stray bytes between two scans) must not hide damage after it: the
// library reports only its first warning, so a file cut short behind stray bytes passed as whole
// where a batch refuses damaged photos.
TEST(JpegDecompressTest, DamageAfterAHarmlessWarningIsStillSeen) {
    const QByteArray whole = encode(testsupport::makePhoto(160, 120, 4), TJSAMP_420);
    const QByteArray startOfScan("\xFF\xDA", 2); // stuffed in the data, so only ever a marker
    const qsizetype secondScan = whole.indexOf(startOfScan, whole.indexOf(startOfScan) + 2);
    ASSERT_GT(secondScan, 0);
    QByteArray stray = whole;
    stray.insert(secondScan, QByteArray("\x01\x02\x03", 3));
    const QByteArray cut = stray.left(stray.size() * 2 / 3);

    EXPECT_TRUE(jpegcodec::decode(stray, jpegcodec::DamagedTail::Refuse).ok());
    const DecodedImage refused = jpegcodec::decode(cut, jpegcodec::DamagedTail::Refuse);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error.contains(QLatin1String("its data ends early")))
        << refused.error.toStdString();
    EXPECT_TRUE(jpegcodec::decode(cut, jpegcodec::DamagedTail::Show).ok());
}

// Lossless, hierarchical and 12-bit JPEGs are whole files of kinds the decoder does not read: the
// reason says so rather than calling them damaged, while a damaged frame header still is.
TEST(JpegDecompressTest, AKindTheDecoderDoesNotReadIsNotCalledDamaged) {
    const QByteArray whole = encode(testsupport::makePhoto(64, 48, 2), TJSAMP_420);
    const qsizetype frame = whole.indexOf(QByteArray("\xFF\xC2", 2));
    ASSERT_GT(frame, 0);
    // The frame header with one of its bytes changed: its marker (1), length (3) or precision (4).
    const auto withFrame = [&](int at, char value) {
        QByteArray bytes = whole;
        bytes[frame + at] = value;
        return bytes;
    };
    struct Case {
        const char* kind;
        QByteArray bytes;
        const char* says;
    };
    const Case cases[] = {
        {"lossless", withFrame(1, '\xC3'), "a kind of JPEG this program cannot read"},
        {"hierarchical", withFrame(1, '\xC5'), "a kind of JPEG this program cannot read"},
        {"12-bit", withFrame(4, 12), "a kind of JPEG this program cannot read"},
        {"damaged header", withFrame(3, 5), "damaged"},
    };
    for (const Case& c : cases) {
        const DecodedImage decoded = jpegcodec::decode(c.bytes, jpegcodec::DamagedTail::Refuse);
        EXPECT_FALSE(decoded.ok()) << c.kind;
        EXPECT_TRUE(decoded.error.contains(QLatin1String(c.says))) << decoded.error.toStdString();
        if (QByteArray(c.says) != "damaged") {
            EXPECT_FALSE(decoded.error.contains(QLatin1String("damaged")))
                << decoded.error.toStdString();
        }
    }
}

// A decode laid out through a turn gives the picture that turning the plain decode afterwards
// gives: every orientation a camera tags, each followed by the rotate kind's quarter turns, at
// two scales, for a height that ends in a part strip and rows padded beyond their pixels.
TEST(JpegDecompressTest, ATurnedDecodeEqualsTurningThePlainDecode) {
    const QByteArray jpeg = encode(testsupport::makePhoto(37, 45, 6), TJSAMP_420);
    for (const tjscalingfactor factor : {tjscalingfactor{1, 1}, tjscalingfactor{1, 2}}) {
        const QSize size = scaledSize(jpeg, factor);
        const Decoded plain = packed(jpeg, size, factor);
        ASSERT_EQ(plain.status, Decoded::Status::Whole);
        const QImage stored(plain.pixels.data(), size.width(), size.height(), size.width() * 4,
                            QImage::Format_RGB32);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            for (int quarters = 0; quarters < 4; ++quarters) {
                // Qt turns clockwise for positive angles: a counter-clockwise quarter is -90.
                const QImage expected = imageorientation::upright(stored.copy(), orientation)
                                            .transformed(QTransform().rotate(-90.0 * quarters));
                const pixelturn::Turn turn = pixelturn::Turn::upright(orientation)
                                                 .then(pixelturn::Turn::counterClockwise(quarters));
                ASSERT_EQ(turn.turnedSize(size), expected.size());
                QImage turned(expected.width() + 3, expected.height(), QImage::Format_RGB32);
                turned.fill(Qt::magenta);
                jpegdecompress::Output output;
                output.pixels = turned.bits();
                output.bytesPerLine = std::size_t(turned.bytesPerLine());
                output.width = size.width();
                output.height = size.height();
                output.scaleNum = factor.num;
                output.scaleDenom = factor.denom;
                output.turn = turn;
                EXPECT_EQ(jpegdecompress::decompress(jpeg, output).status,
                          jpegdecompress::Outcome::Status::Whole);
                EXPECT_EQ(turned.copy(0, 0, expected.width(), expected.height()), expected)
                    << "orientation " << orientation << ", " << quarters << " quarter turns, 1/"
                    << factor.denom;
            }
        }
    }
}

TEST(JpegScanSelectionTest, TheDcScansAloneGiveTheWholeFilesPixelsAtOneEighth) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.jpeg.isEmpty()) << "the fixture was not made";
        const jpegdecompress::Header header = jpegdecompress::readHeader(c.jpeg);
        ASSERT_TRUE(header.ok);
        const QSize size((header.width + 7) / 8, (header.height + 7) / 8);
        const QByteArray kept = jpegscanselection::withoutUnreadScans(c.jpeg, dcOnly(c.jpeg),
                                                                      jpegdecompress::kMaxScans);
        if (c.shortened) {
            EXPECT_EQ(!kept.isEmpty(), *c.shortened);
            if (*c.shortened) {
                EXPECT_LT(kept.size(), c.jpeg.size());
            }
        }
        const Decoded whole = packed(c.jpeg, size, kOneEighth);
        const Decoded skipping = packed(c.jpeg, size, kOneEighth, true);
        ASSERT_EQ(whole.status == Decoded::Status::Failed,
                  skipping.status == Decoded::Status::Failed);
        if (whole.status != Decoded::Status::Failed) {
            EXPECT_TRUE(whole.pixels == skipping.pixels);
        }
        if (c.shortened == true) {
            EXPECT_EQ(int(skipping.status), int(Decoded::Status::Whole));
        }
    }
}

// A file that ends in a scan header of length 2 is refused without a byte read past its end: the
// bytes lie in an allocation of exactly their size, which the address sanitizer watches.
TEST(JpegScanSelectionTest, AFileEndingInAnEmptyScanHeaderIsReadNoFurther) {
    const QByteArray frame("\xFF\xC2\x00\x11\x08\x00\x10\x00\x10\x03"
                           "\x01\x22\x00\x02\x11\x01\x03\x11\x01",
                           19);
    const QByteArray emptyScan("\xFF\xDA\x00\x02", 4);
    const QByteArray start("\xFF\xD8", 2);
    for (const QByteArray& file : {start + frame + emptyScan, start + emptyScan}) {
        const auto exact = std::make_unique<char[]>(std::size_t(file.size()));
        std::memcpy(exact.get(), file.constData(), std::size_t(file.size()));
        const QByteArray bytes = QByteArray::fromRawData(exact.get(), file.size());
        EXPECT_TRUE(
            jpegscanselection::withoutUnreadScans(bytes, {false, false, false}, 10).isEmpty());
    }
}

// A progressive file's DC scans and each component's AC scans read side by side give the pixels
// one thread gives, at every scale and turned; a file whose progression cannot be vouched for,
// or damaged anywhere, is decoded on one thread and reported as before.
TEST(JpegScanSelectionTest, ScansReadSideBySideGiveTheOneThreadPixels) {
    const tjscalingfactor scales[] = {{1, 1}, {1, 2}, {1, 8}};
    for (const Case& c : cases()) {
        for (const tjscalingfactor scale : scales) {
            SCOPED_TRACE(testing::Message() << c.name << ", scale 1/" << scale.denom);
            const QSize size = scaledSize(c.jpeg, scale);
            const Decoded one = packed(c.jpeg, size, scale);
            bool sideBySide = false;
            const Decoded many = packed(c.jpeg, size, scale, false, true, &sideBySide);
            ASSERT_EQ(int(many.status), int(one.status));
            if (one.status != Decoded::Status::Failed) {
                EXPECT_TRUE(many.pixels == one.pixels);
            }
            // Every whole file a shortened decode vouches for is read side by side.
            if (c.shortened == true) {
                EXPECT_TRUE(sideBySide);
            }
            if (one.status != Decoded::Status::Whole) {
                EXPECT_FALSE(sideBySide);
            }
        }
    }
}

TEST(JpegScanSelectionTest, AFileOverTheScanLimitIsLeftToTheDecoder) {
    Fixtures make(testsupport::makePhoto(64, 48, 3));
    const QByteArray jpeg = make.cjpeg({QStringLiteral("-progressive")}); // ten scans
    EXPECT_FALSE(jpegscanselection::withoutUnreadScans(jpeg, dcOnly(jpeg), 10).isEmpty());
    EXPECT_TRUE(jpegscanselection::withoutUnreadScans(jpeg, dcOnly(jpeg), 9).isEmpty());
}
