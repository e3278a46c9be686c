// The manual as it is installed beside the program: every link and picture of every page leads
// to a file of the manual that can be read, and the first page leads to every page.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QString manualFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/manual");
}

// The href and src values of a page.
QStringList targetsOf(const QString& page) {
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression attribute(
        QStringLiteral("\\b(?:href|src)\\s*=\\s*\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);
    QStringList targets;
    for (const QRegularExpressionMatch& match : attribute.globalMatch(text))
        targets.append(match.captured(1));
    return targets;
}

} // namespace

TEST(Manual, EveryLinkAndPictureResolvesInsideTheManual) {
    const QDir manual(manualFolder());
    QStringList pages;
    for (QDirIterator it(manual.path(), {QStringLiteral("*.html")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        pages.append(it.next());
    ASSERT_GE(pages.size(), 11) << manual.path().toStdString();

    const QString root = QFileInfo(manual.path()).canonicalFilePath() + QLatin1Char('/');
    QSet<QString> linkedFromIndex;
    for (const QString& page : pages) {
        const QStringList targets = targetsOf(page);
        EXPECT_FALSE(targets.isEmpty()) << page.toStdString();
        for (const QString& target : targets) {
            const QUrl url(target);
            // The manual is read where there may be no network: it names no outside address.
            EXPECT_TRUE(url.scheme().isEmpty())
                << page.toStdString() << ": " << target.toStdString();
            if (url.path().isEmpty())
                continue; // a place on the same page
            const QFileInfo file(QFileInfo(page).dir().filePath(url.path()));
            ASSERT_TRUE(file.isFile()) << page.toStdString() << ": " << target.toStdString();
            EXPECT_TRUE(file.canonicalFilePath().startsWith(root)) << target.toStdString();
            if (target.endsWith(QStringLiteral(".png"))) {
                EXPECT_FALSE(QImageReader(file.filePath()).read().isNull()) << target.toStdString();
            }
            if (QFileInfo(page).fileName() == QStringLiteral("index.html"))
                linkedFromIndex.insert(file.canonicalFilePath());
        }
    }
    for (const QString& page : pages) {
        if (QFileInfo(page).fileName() != QStringLiteral("index.html")) {
            EXPECT_TRUE(linkedFromIndex.contains(QFileInfo(page).canonicalFilePath()))
                << page.toStdString() << " is not listed on the first page";
        }
    }
}
