#include "TestSupport.h"

#include "MappedFile.h"

#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

QString screensDir() {
    QString dir = qEnvironmentVariable("QUILLOMAR_SCREENS");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    return dir;
}

QString dataPath(const QString& name) {
    return qEnvironmentVariable("QUILLOMAR_TEST_DATA") + QLatin1Char('/') + name;
}

QString corpusPath(const QString& name) {
    return QDir::cleanPath(qEnvironmentVariable("QUILLOMAR_TEST_DATA") +
                           QStringLiteral("/../../../shared/corpus/") + name);
}

QString dumpImage(const QImage& image, const QString& name) {
    const QString path =
        QDir::tempPath() + QStringLiteral("/quillomar-test-") + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

QString runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void whenModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

QImage makePhoto(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int r = (x * 255) / qMax(1, width - 1);
            const int g = (y * 255) / qMax(1, height - 1);
            const int b = ((x + y) * 127) / qMax(1, width + height) + 64;
            line[x] = qRgb(r, g, b);
        }
    }
    QPainter painter(&image);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate() | 0xFF000000u));
        painter.setPen(Qt::NoPen);
        const int w = 1 + int(random.bounded(qMax(1, width / 6)));
        const int h = 1 + int(random.bounded(qMax(1, height / 6)));
        painter.drawEllipse(int(random.bounded(qMax(1, width))),
                            int(random.bounded(qMax(1, height))), w, h);
    }
    return image;
}

void subRenderScreen(QWidget& window, const QString& name) {
    window.show();
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    const QString path = screensDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    EXPECT_GT(image.width(), 200) << path.toStdString();
    EXPECT_GT(image.height(), 100) << path.toStdString();
}

TaskRecord fncTask(TaskType kind, std::initializer_list<QString> params) {
    TaskRecord record;
    record.functionID = QString::number(int(kind));
    record.taskKey = QString::fromLatin1(fncFindTaskKind(int(kind))->taskKey);
    int i = 0;
    for (const QString& p : params)
        record.p[i++] = p;
    return record;
}

bool renderScreen(QWidget& window, const QString& name) {
    window.show();
    QCoreApplication::processEvents();
    return window.grab().toImage().save(screensDir() + QLatin1Char('/') + name +
                                        QStringLiteral(".png"));
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_previous = limit.rlim_cur;
    // Past the limit the system sends SIGXFSZ, which would end the test; ignored, the write fails.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_previous;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}

OpenerWithoutBrowser::OpenerWithoutBrowser() : m_path(qgetenv("PATH")) {
    EXPECT_TRUE(m_tools.isValid());
    QFile opener(m_tools.filePath(QStringLiteral("xdg-open")));
    EXPECT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", m_tools.path().toLocal8Bit() + ':' + m_path);
}

OpenerWithoutBrowser::~OpenerWithoutBrowser() {
    qputenv("PATH", m_path);
}

namespace {

struct Rewrite {
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t offset = 0;
    volatile char* mapped = nullptr; // the writer's shared mapping of the page holding `offset`
    std::size_t mappedLength = 0;
    std::atomic<int> count{0};
    std::atomic<int> traceless{0};
} g_rewrite;

bool sameTimes(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

void rewriteAfterTake(int fd) {
    struct stat before {};
    if (::fstat(fd, &before) != 0 || before.st_dev != g_rewrite.device ||
        before.st_ino != g_rewrite.inode)
        return;
    if (g_rewrite.mapped) {
        std::thread([] {
            volatile char& byte = g_rewrite.mapped[g_rewrite.offset % 4096];
            byte = char(byte ^ 0x55);
        }).join();
    } else {
        const int writer = ::open(g_rewrite.path.constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        unsigned char byte = 0;
        ASSERT_EQ(::pread(writer, &byte, 1, g_rewrite.offset), 1);
        byte ^= 0x55;
        ASSERT_EQ(::pwrite(writer, &byte, 1, g_rewrite.offset), 1);
        ::close(writer);
    }
    struct stat after {};
    ASSERT_EQ(::fstat(fd, &after), 0);
    g_rewrite.traceless += sameTimes(before, after);
    ++g_rewrite.count;
}

} // namespace

RewrittenWhileRead::RewrittenWhileRead(const QString& path, qint64 offset, Writer writer) {
    g_rewrite.path = QFile::encodeName(path);
    struct stat status {};
    EXPECT_EQ(::stat(g_rewrite.path.constData(), &status), 0);
    EXPECT_LT(offset, status.st_size);
    g_rewrite.device = status.st_dev;
    g_rewrite.inode = status.st_ino;
    g_rewrite.offset = off_t(offset);
    g_rewrite.count = 0;
    g_rewrite.traceless = 0;
    if (writer == Writer::SharedMapping) {
        const int fd = ::open(g_rewrite.path.constData(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        const off_t page = off_t(offset) / 4096 * 4096;
        g_rewrite.mappedLength = std::size_t(std::min<off_t>(4096, status.st_size - page));
        void* mapped =
            ::mmap(nullptr, g_rewrite.mappedLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, page);
        ::close(fd);
        EXPECT_NE(mapped, MAP_FAILED);
        g_rewrite.mapped = static_cast<volatile char*>(mapped);
        // The page is dirtied now, before any read: that first write moves the file's times, the
        // ones during reads no longer do.
        g_rewrite.mapped[offset % 4096] = g_rewrite.mapped[offset % 4096];
    }
    mappedfile::testing::setAfterTake(rewriteAfterTake);
}

RewrittenWhileRead::~RewrittenWhileRead() {
    mappedfile::testing::setAfterTake(nullptr);
    if (g_rewrite.mapped)
        ::munmap(const_cast<char*>(g_rewrite.mapped), g_rewrite.mappedLength);
    g_rewrite.mapped = nullptr;
}

int RewrittenWhileRead::rewrites() const {
    return g_rewrite.count;
}

int RewrittenWhileRead::rewritesWithoutATrace() const {
    return g_rewrite.traceless;
}

QImage colourQuadrants(int side) {
    QImage picture(side, side, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(230, 120, 20), qRgb(60, 200, 40), qRgb(30, 60, 210),
                            qRgb(150, 40, 160)};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, colours[(y * 2 / side) * 2 + x * 2 / side]);
    return picture;
}

QByteArray proPhotoProfile(int version) {
    if (version == 2)
        return QColorSpace(QColorSpace::Primaries::ProPhotoRgb,
                           QColorSpace::TransferFunction::ProPhotoRgb)
            .iccProfile();
    const cmsCIExyY white{0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries{
        {0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsSetProfileVersion(profile, 4.3);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(gamma);
    return bytes;
}

QImage imageMagickInSrgb(const QString& file, const QByteArray& assigned) {
    QTemporaryDir dir;
    QStringList arguments{file};
    const auto profile = [&](const QString& name, const QByteArray& bytes) {
        QFile written(dir.filePath(name));
        if (!written.open(QIODevice::WriteOnly) || written.write(bytes) != bytes.size())
            return false;
        arguments << QStringLiteral("-profile") << written.fileName();
        return true;
    };
    if ((!assigned.isEmpty() && !profile(QStringLiteral("assigned.icc"), assigned)) ||
        !profile(QStringLiteral("sRGB.icc"), QColorSpace(QColorSpace::SRgb).iccProfile()))
        return {};
    const QString out = dir.filePath(QStringLiteral("out.png"));
    QProcess convert;
    convert.start(QStringLiteral("convert"), arguments << out);
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0)
        return {};
    return QImage(out);
}

QRgb colourAt(const QImage& picture, double x, double y) {
    return picture.pixel(int(picture.width() * x), int(picture.height() * y));
}

bool nearColour(QRgb a, QRgb b, int levels) {
    return std::abs(qRed(a) - qRed(b)) <= levels && std::abs(qGreen(a) - qGreen(b)) <= levels &&
           std::abs(qBlue(a) - qBlue(b)) <= levels;
}

std::unique_ptr<QTemporaryDir> tmpfsFolder() {
    struct statfs folder {};
    if (::statfs("/dev/shm", &folder) == 0 && folder.f_type == TMPFS_MAGIC)
        return std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/quillomar-test-XXXXXX"));
    return nullptr;
}

void typeIntoFileDialog(QFileDialog* dialog, const QString& typed) {
    auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameBox, nullptr);
    // Without the focus in the name box the dialog keeps a stale selection and opens a folder.
    QApplication::setActiveWindow(dialog);
    nameBox->setFocus();
    nameBox->clear();
    QTest::keyClicks(nameBox, typed);
    QTest::keyClick(nameBox, Qt::Key_Return);
    if (dialog->isVisible())
        dialog->reject();
}

void retypeBox(QLineEdit* box, const QString& typed) {
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, typed);
}

namespace {
qint64 milliseconds(const timeval& user, const timeval& system) {
    return qint64(user.tv_sec + system.tv_sec) * 1000 + (user.tv_usec + system.tv_usec) / 1000;
}
} // namespace

qint64 processorMilliseconds() {
    rusage self{};
    ::getrusage(RUSAGE_SELF, &self);
    rusage ended{}; // the children waited for: a helper stopped at its time limit counts too
    ::getrusage(RUSAGE_CHILDREN, &ended);
    qint64 ms =
        milliseconds(self.ru_utime, self.ru_stime) + milliseconds(ended.ru_utime, ended.ru_stime);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : children.readAll().split(' ')) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(child.trimmed())));
            if (child.trimmed().isEmpty() || !stat.open(QIODevice::ReadOnly))
                continue;
            // The fields after the name (which may hold spaces): state is the first, then
            // utime and stime are the 12th and 13th.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12 && ticks > 0)
                ms += (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ticks;
        }
    }
    return ms;
}

} // namespace testsupport
