#include "TestSupport.h"

#include "MappedFile.h"

#include <QApplication>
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
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
    std::atomic<int> count{0};
} g_rewrite;

void rewriteAfterTake(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_dev != g_rewrite.device ||
        status.st_ino != g_rewrite.inode)
        return;
    const int writer = ::open(g_rewrite.path.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    unsigned char byte = 0;
    ASSERT_EQ(::pread(writer, &byte, 1, g_rewrite.offset), 1);
    byte ^= 0x55;
    ASSERT_EQ(::pwrite(writer, &byte, 1, g_rewrite.offset), 1);
    ::close(writer);
    ++g_rewrite.count;
}

} // namespace

RewrittenWhileRead::RewrittenWhileRead(const QString& path, qint64 offset) {
    g_rewrite.path = QFile::encodeName(path);
    struct stat status {};
    EXPECT_EQ(::stat(g_rewrite.path.constData(), &status), 0);
    EXPECT_LT(offset, status.st_size);
    g_rewrite.device = status.st_dev;
    g_rewrite.inode = status.st_ino;
    g_rewrite.offset = off_t(offset);
    g_rewrite.count = 0;
    mappedfile::testing::setAfterTake(rewriteAfterTake);
}

RewrittenWhileRead::~RewrittenWhileRead() {
    mappedfile::testing::setAfterTake(nullptr);
}

int RewrittenWhileRead::rewrites() const {
    return g_rewrite.count;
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

} // namespace testsupport
