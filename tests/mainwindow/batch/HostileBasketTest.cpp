// A batch through the program's window over a basket holding a header bomb and a photo that
// became a pipe after it was added: both rows fail with their reasons, the good photo is saved,
// and the window keeps painting all the while.
#include "BasketItem.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "RoadSupport.h"
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "frmHolders.h"
#include "frmMain.h"
#include "frmSaveSinglePage.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// 44 bytes of PNG whose text chunk claims nearly 2 GB.
QByteArray pngClaimingTwoGigabytes() {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    testsupport::makePhoto(20, 10, 1).save(&buffer, "PNG");
    return png.left(33) + QByteArray("\x7F\xFF\xFF\xF0tEXtabc", 11);
}

// The longest time between two paints of a widget asked to repaint every 50 ms, from start().
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget& widget) : m_widget(widget) {
        widget.installEventFilter(this);
        QObject::connect(&m_ask, &QTimer::timeout, &widget, [&widget] { widget.update(); });
    }
    void start() {
        m_sinceLast.start();
        m_longest = 0;
        paints = 0;
        m_ask.start(50);
    }
    int paints = 0;
    qint64 stop() {
        m_ask.stop();
        return std::max(m_longest, m_sinceLast.elapsed());
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_widget && event->type() == QEvent::Paint && m_ask.isActive()) {
            m_longest = std::max(m_longest, m_sinceLast.elapsed());
            m_sinceLast.start();
            ++paints;
        }
        return false;
    }

  private:
    QWidget& m_widget;
    QTimer m_ask;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

TEST(HostileBasketTest, TheWindowKeepsPaintingWhileTheBatchRefusesABombAndAPipe) {
    QTemporaryDir dir;
    const QString photos = dir.filePath(QStringLiteral("photos"));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(photos));
    ASSERT_TRUE(QDir().mkpath(out));
    // Enough photos of some size that the batch runs for a while around the two bad rows.
    constexpr int kPhotos = 6;
    for (int i = 1; i <= kPhotos; ++i) {
        ImageBox box;
        ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(1600, 1200, unsigned(i))));
        ASSERT_TRUE(box.SaveFile(photos + QStringLiteral("/p%1.jpg").arg(i)));
    }
    shell::ScriptedDialogService dialogs;
    auto window = roadsupport::startWindow();
    roadsupport::listAndAddAll(*window, photos, kPhotos);
    // The folder view leaves the damaged file out, so it goes into the basket as a list would
    // bring it.
    const QString bomb = photos + QStringLiteral("/b.png");
    QFile file(bomb);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngClaimingTwoGigabytes());
    file.close();
    QList<QStandardItem*> row;
    for (int c = 0; c < BasketItem::ColumnCount; ++c)
        row << new QStandardItem;
    row[BasketItem::FileName]->setText(QStringLiteral("b.png"));
    row[BasketItem::FileName]->setData(bomb, kTagRole);
    row[BasketItem::Path]->setText(bomb);
    window->lvPagesModel.insertRow(2, row);
    // A photo becomes a pipe once it is in the basket.
    const QString pipe = photos + QStringLiteral("/p5.jpg");
    ASSERT_TRUE(QFile::remove(pipe));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    PaintWatch watch(*window);
    dialogs.answerFolder(out);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    testsupport::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<frmSaveSinglePage*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->optDestinationFolder[1]->click();
        QTest::mouseClick(dialog->cmdBrowseFolder, Qt::LeftButton);
        watch.start();
        QTest::mouseClick(dialog->cmdStarConversion, Qt::LeftButton);
    });
    window->dummy()->mnuBatch[0]->trigger();
    const qint64 longestWithoutPaint = watch.stop();

    RecordProperty("longestWithoutPaintMs", int(longestWithoutPaint));
    EXPECT_LT(longestWithoutPaint, 500);
    EXPECT_GE(watch.paints, 1); // the window did paint during the run
    ASSERT_FALSE(dialogs.messageTexts().isEmpty());
    EXPECT_TRUE(
        dialogs.messageTexts().first().startsWith(QStringLiteral("Saved 5, skipped 0, failed 2.")))
        << dialogs.messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), kPhotos - 1);
    window->close();
}

} // namespace
