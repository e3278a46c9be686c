// The decoder helper process meeting faults of its own: stopped, killed while idle or at work, or
// slow on a large picture. A helper that stopped costs one file within its limit, one that died
// while idle costs nothing, one that died at work costs its file alone, and a large picture is
// given the time its size needs and comes back in the memory it was decoded into.
#include "DecoderHelper.h"

#include "Cancellation.h"
#include "FreeImageCodec.h"
#include "ImagingFixtures.h"
#include "MappedFile.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The helpers this process has started and not yet reaped.
std::vector<pid_t> helperProcesses() {
    std::vector<pid_t> found;
    const QString ownId = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ..."; the name may hold blanks, so read after its ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1] == ownId.toLatin1() && rest[0] != "Z" &&
            QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry))
                .endsWith(QLatin1String("QuillomarDecoder")))
            found.push_back(pid);
    }
    return found;
}

class DecoderHelperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = decoderhelper::limits();
        decoderhelper::setLimits({});
        // Leaves a helper idle for the test to work on.
        ASSERT_TRUE(freeimagecodec::decode(pngBytes(fixtures::quadrants(40, 20)), "a.png").ok());
        ASSERT_FALSE(helperProcesses().empty());
    }
    void TearDown() override {
        decoderhelper::setLimits(saved);
        for (const pid_t pid : helperProcesses())
            ::kill(pid, SIGCONT);
    }
    static void signalIdleHelpers(int signal) {
        for (const pid_t pid : helperProcesses())
            ::kill(pid, signal);
    }
    decoderhelper::Limits saved;
};

TEST_F(DecoderHelperTest, AStoppedHelperIsEndedWithinItsLimitAndTheLimitIsNamed) {
    decoderhelper::Limits limits;
    limits.reading = 300ms;
    limits.job = 300ms;
    decoderhelper::setLimits(limits);
    signalIdleHelpers(SIGSTOP);
    // Far more than the socket holds: the request itself cannot be handed over.
    const QByteArray large = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(24 << 20, 'x');
    QElapsedTimer clock;
    clock.start();
    const DecodedImage result = freeimagecodec::decode(large, QStringLiteral("large.png"));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QLatin1String("0.3 seconds"))) << result.error.toStdString();
    EXPECT_FALSE(result.error.contains(QLatin1String("damaged"))) << result.error.toStdString();
}

// True once the process has closed its files: gone, or a zombie whose other threads are gone
// too. The helper's first thread turns zombie while the others may still be ending, holding the
// files they share (its end of the socket among them) open.
bool exited(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
    const QStringList threads =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return (state == "Z" || state == "X") && threads.size() <= 1;
}

// A job whose work is cancelled ends at once, however long its helper would take: the helper is
// ended with it (a stopped one here, which would hold the job to its 30 seconds), and the next
// job gets a fresh one.
TEST_F(DecoderHelperTest, ACancelledJobEndsItsHelperAtOnce) {
    signalIdleHelpers(SIGSTOP);
    const std::vector<pid_t> stopped = helperProcesses();
    cancellation::Token token;
    auto job = std::async(std::launch::async, [&token] {
        const cancellation::Scope scope(&token);
        freeimagecodec::decode(pngBytes(fixtures::quadrants(40, 20)), QStringLiteral("d.png"));
    });
    ::usleep(200000);
    QElapsedTimer clock;
    clock.start();
    token.request();
    EXPECT_THROW(job.get(), cancellation::Cancelled);
    EXPECT_LT(clock.elapsed(), 3000);
    for (const pid_t pid : stopped)
        ::kill(pid, SIGCONT);
    const std::vector<pid_t> left = helperProcesses();
    EXPECT_LT(left.size(), stopped.size()) << "the helper at work was ended and reaped";
    const DecodedImage next =
        freeimagecodec::decode(pngBytes(fixtures::quadrants(40, 20)), QStringLiteral("e.png"));
    EXPECT_TRUE(next.ok()) << next.error.toStdString();
}

TEST_F(DecoderHelperTest, AnIdleHelperThatDiedCostsNoFile) {
    const std::vector<pid_t> helpers = helperProcesses();
    signalIdleHelpers(SIGKILL);
    QElapsedTimer clock;
    clock.start();
    while (!std::all_of(helpers.begin(), helpers.end(), exited) && clock.elapsed() < 5000)
        ::usleep(10000);
    const DecodedImage result =
        freeimagecodec::decode(pngBytes(fixtures::quadrants(40, 20)), QStringLiteral("b.png"));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_TRUE(fixtures::showsQuadrants(result.image));
}

TEST_F(DecoderHelperTest, AJobPastItsTimeLimitIsRefusedNamingTheLimit) {
    decoderhelper::Limits limits;
    limits.job = 300ms;
    decoderhelper::setLimits(limits);
    // The small request fits the socket; the stopped helper never answers it.
    signalIdleHelpers(SIGSTOP);
    QElapsedTimer clock;
    clock.start();
    const DecodedImage result =
        freeimagecodec::decode(pngBytes(fixtures::quadrants(40, 20)), QStringLiteral("c.png"));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QLatin1String("time limit of 0.3 seconds")))
        << result.error.toStdString();
    EXPECT_FALSE(result.error.contains(QLatin1String("damaged"))) << result.error.toStdString();
}

TEST_F(DecoderHelperTest, ALargePictureIsGivenTheTimeItsSizeNeeds) {
    decoderhelper::Limits limits;
    limits.job = 1s;
    limits.perMegapixel = 20s;
    EXPECT_EQ(limits.forImage(QSize()), 1s);
    EXPECT_EQ(limits.forImage(QSize(4000, 4000)), 321s);
    decoderhelper::setLimits(limits);
    // The claimed size buys the picture the time a busy machine may need beyond the second.
    const DecodedImage read =
        freeimagecodec::decode(pngBytes(fixtures::quadrants(4000, 4000)), "large.png");
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.image.size(), QSize(4000, 4000));
}

// A picture whose every pixel differs from its neighbours, so that any slip of a row or channel
// shows; with `alpha`, every alpha value occurs.
QImage noise(int width, int height, bool alpha) {
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = alpha ? random.generate() : (random.generate() | 0xFF000000u);
    }
    return image;
}

// The memory files this process has mapped or holds open.
int memoryFilesInUse() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    int count = 0;
    if (maps.open(QIODevice::ReadOnly))
        count += int(maps.readAll().count("/memfd:"));
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System))
        count += QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd)
                     .contains(QLatin1String("memfd:"));
    return count;
}

// True when the picture's pixels lie in a memory file's mapping.
bool inMemoryFile(const QImage& image) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const auto at = reinterpret_cast<quintptr>(image.constBits());
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        if (range.size() == 2 && range[0].toULongLong(nullptr, 16) <= at &&
            at < range[1].toULongLong(nullptr, 16))
            return line.contains("/memfd:picture");
    }
    return false;
}

TEST_F(DecoderHelperTest, ALargePictureComesBackInTheMemoryItWasDecodedIntoAsTheFileHoldsIt) {
    const int before = memoryFilesInUse();
    const QImage opaque = noise(1200, 900, false);
    const QImage translucent = noise(1200, 900, true);
    QTemporaryDir dir;
    QByteArray bmp =
        fixtures::readAll(fixtures::writeBmp(dir.filePath(QStringLiteral("a.bmp")), opaque, false));
    struct Case {
        const char* name;
        QByteArray file;
        QImage expected; // in the working format, as the program's own conversion makes it
    };
    // A large file read through its mapping reaches the helper as its own descriptor.
    const QImage large = noise(1400, 1100, false);
    QFile largeFile;
    ASSERT_TRUE(regularfile::open(
        largeFile, fixtures::writeBmp(dir.filePath(QStringLiteral("large.bmp")), large, false)));
    const mappedfile::Contents mapped = mappedfile::readWhole(largeFile);
    ASSERT_TRUE(mapped.mapping);
    const Case cases[] = {
        {"opaque PNG", pngBytes(opaque), opaque},
        {"PNG with every alpha", pngBytes(translucent),
         translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        {"BMP, the file itself handed over in memory", bmp, opaque},
        {"BMP, the mapped file's descriptor handed over", mapped.bytes, large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage read = freeimagecodec::decode(c.file, QStringLiteral("picture"));
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_TRUE(inMemoryFile(read.image));
        EXPECT_EQ(read.image.format(), c.expected.format());
        EXPECT_TRUE(read.image == c.expected);
        // The same decode in this process, where pictures are ordinary memory.
        const DecodedImage here = freeimagecodec::decodeInProcess(c.file, QStringLiteral("p"));
        EXPECT_FALSE(inMemoryFile(here.image));
        EXPECT_TRUE(here.image == read.image);
    }
    EXPECT_GT(bmp.size(), 1 << 20); // large enough to go over in memory, not in the request
    // Nothing of the memory files is left once the pictures are gone.
    EXPECT_EQ(memoryFilesInUse(), before);
}

TEST_F(DecoderHelperTest, AHelperKilledAtWorkCostsItsFileAloneAndTheNextComesInMemory) {
    signalIdleHelpers(SIGSTOP);
    const std::vector<pid_t> stopped = helperProcesses();
    const QByteArray large = pngBytes(noise(1000, 800, false));
    std::future<DecodedImage> pending = std::async(std::launch::async, [&] {
        return freeimagecodec::decode(large, QStringLiteral("killed.png"));
    });
    // The request lies in the stopped helper's socket by now; the helper dies with it.
    ::usleep(300000);
    for (const pid_t pid : stopped)
        ::kill(pid, SIGKILL);
    const DecodedImage lost = pending.get();
    EXPECT_FALSE(lost.ok());
    EXPECT_TRUE(lost.error.contains(QLatin1String("damaged"))) << lost.error.toStdString();
    const DecodedImage next = freeimagecodec::decode(large, QStringLiteral("next.png"));
    ASSERT_TRUE(next.ok()) << next.error.toStdString();
    EXPECT_TRUE(inMemoryFile(next.image));
    EXPECT_EQ(next.image.size(), QSize(1000, 800));
}

} // namespace
