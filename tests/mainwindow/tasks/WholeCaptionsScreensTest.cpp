// The main window, the edit view and the batch summary on a plain and on a scaled display: every
// caption fits where it is shown and every picture has a form for the screen's pixels. Built twice,
// once with QUILLOMAR_TEST_SCALE=2 (two screen pixels to each of Qt's); the pictures of each run
// are saved under screens/ with the scale in their names.
#include <QByteArray>
#include <QtGlobal>

#ifndef QUILLOMAR_TEST_SCALE
#define QUILLOMAR_TEST_SCALE 1
#endif

namespace {
// Set before the test program makes its application, which reads it once.
const bool kScaleSet = qputenv("QT_SCALE_FACTOR", QByteArray::number(QUILLOMAR_TEST_SCALE));
} // namespace

#include "EditViewFixture.h"
#include "MainWindowPictures.h"
#include "MainWindowWidgets.h"
#include "QtDialogService.h"
#include "ScreenChecks.h"
#include "isExplorerBar.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>
#include <utility>

class WholeCaptionsTest : public EditViewTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kScaleSet);
        ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(),
                         QUILLOMAR_TEST_SCALE);
        EditViewTest::SetUp();
    }

    // Saves the widget's picture as screens/<name>@<scale>x.png and checks it.
    void look(QWidget& widget, const QString& name) {
        SCOPED_TRACE(name.toStdString());
        QCoreApplication::processEvents();
        const QString file = QStringLiteral("%1@%2x.png").arg(name).arg(QUILLOMAR_TEST_SCALE);
        EXPECT_TRUE(widget.grab().toImage().save(QDir(testsupport::screensDir()).filePath(file)));
        const QStringList cut = testsupport::fncCutCaptions(widget);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        const QStringList coarse = testsupport::fncCoarsePictures(widget);
        EXPECT_TRUE(coarse.isEmpty()) << coarse.join(QLatin1Char('\n')).toStdString();
    }

    // The task chooser paints into a back buffer of its own: its grab has a device pixel for each
    // of the screen's, and an item's icon and caption show detail finer than a logical pixel (a
    // buffer drawn at one pixel per logical pixel and blown up shows only whole blocks).
    void checkChooserPixels(isExplorerBar& bar) {
        const QImage grabbed = bar.grab().toImage();
        EXPECT_EQ(grabbed.size(), bar.size() * QUILLOMAR_TEST_SCALE);
        EXPECT_EQ(bar.surface().devicePixelRatio(), QUILLOMAR_TEST_SCALE);
        if (QUILLOMAR_TEST_SCALE == 1)
            return;
        const explorerbar::GroupInfo* special = bar.model().group(-1);
        ASSERT_NE(special, nullptr);
        ASSERT_FALSE(special->Items.empty());
        const explorerbar::ebRect& item = special->Items.front().rcItem;
        const QRect icon(item.Left, item.Top, 16, 16);
        const QRect caption(QPoint(item.Left + 20, item.Top), QPoint(item.Right, item.Bottom));
        for (const auto& [name, area] : {std::pair{"icon", icon}, std::pair{"caption", caption}}) {
            SCOPED_TRACE(name);
            EXPECT_GT(testsupport::fncFinerThanLogicalPixels(grabbed, area, QUILLOMAR_TEST_SCALE),
                      10);
        }
        // The item's icon is the task icon's own form for the screen, and the chart's icon, shown
        // at twice its size in the header, a form for that size, each put down pixel for pixel.
        const int iconIndex = special->Items.front().iIcon;
        ASSERT_GE(iconIndex, 1);
        const QImage sharpIcon = mainwindowpictures::fncTaskIcon(
            mainwindowpictures::fncTaskIconKeys().value(iconIndex - 1), QUILLOMAR_TEST_SCALE);
        EXPECT_EQ(pixelsUnlike(grabbed, icon.topLeft(), sharpIcon), 0);
        const QImage sharpChart = mainwindowpictures::fncTaskChartIcon(2 * QUILLOMAR_TEST_SCALE);
        EXPECT_EQ(pixelsUnlike(grabbed, QPoint(12, special->rcHeader.Top - 8), sharpChart), 0);
    }

    // How many opaque pixels of `picture` differ from the grab where the picture's logical
    // top-left corner lies at `at`.
    static int pixelsUnlike(const QImage& grabbed, const QPoint& at, const QImage& picture) {
        int differing = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb want = picture.pixel(x, y);
                const QRgb shown = grabbed.pixel(at.x() * QUILLOMAR_TEST_SCALE + x,
                                                 at.y() * QUILLOMAR_TEST_SCALE + y);
                if (qAlpha(want) == 255 && (want & 0xffffff) != (shown & 0xffffff))
                    ++differing;
            }
        return differing;
    }
};

TEST_F(WholeCaptionsTest, TheExplorerAndTheEditViewShowWholeCaptionsAndSharpPictures) {
    writePhoto(QStringLiteral("a.jpg"), 968, 787);
    frmMain& w = start();
    w.cmdAddToQueue->click();
    look(w, QStringLiteral("whole-explorer"));
    click(w.CmdPreviewEdit);
    look(w, QStringLiteral("whole-edit"));
    checkChooserPixels(*w.eb);
    for (const char* task : {"Text", "Resize", "Frame", "Mask", "Shadow"}) {
        chooseTask(QString::fromLatin1(task));
        look(w, QStringLiteral("whole-edit-%1").arg(QString::fromLatin1(task).toLower()));
    }
    // The task basket's list and toolbar, under the explorer's tab.
    click(w.cmdOK);
    click(w.CmdPreviewEdit);
    w.tbsBrowse->setCurrentIndex(1);
    look(w, QStringLiteral("whole-task-basket"));
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(WholeCaptionsTest, TheWindowBeforeAnyPhotoIsShownHasWholeStatusTexts) {
    window = std::make_unique<frmMain>();
    window->resize(1600, 1000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(window->sbMain->isVisible());
    EXPECT_EQ(window->sbPanel(QStringLiteral("filename"))->text(),
              QStringLiteral("No file selected"));
    // Panels with nothing to say yet leave their room to the others.
    for (const char* empty : {"pages", "resolution"}) {
        EXPECT_FALSE(window->sbPanel(QLatin1String(empty))->isVisible()) << empty;
    }
    EXPECT_TRUE(window->sbPanel(QStringLiteral("queue"))->isVisible());
    look(*window, QStringLiteral("whole-start"));
}

// A file that cannot be shown: its reason stays whole in the status bar, a long name gives way.
TEST_F(WholeCaptionsTest, AnUnreadableFileKeepsItsWholeReasonInTheStatusBar) {
    writePhoto(QStringLiteral("a.jpg"), 64, 48);
    const QString longName = QStringLiteral("z holiday photo whose name is far longer than the "
                                            "status bar could ever show beside its reason.jpg");
    for (const QString& name : {QStringLiteral("broken.jpg"), longName}) {
        QFile file(photos + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a text file that was given the name of a photo");
    }
    frmMain& w = start();
    w.resize(1600, 1000);
    StatusPanel* panel = w.sbPanel(QStringLiteral("filename"));
    const QString told =
        QStringLiteral(" cannot be shown: The file is no picture of any kind this program knows.");
    const auto show = [&](const QString& name) {
        const QModelIndex row =
            w.lvFolderModel.indexFromItem(w.lvFolderModel.findItems(name).value(0));
        ASSERT_TRUE(row.isValid()) << name.toStdString();
        QTest::mouseClick(w.lvFolder->viewport(), Qt::LeftButton, {},
                          w.lvFolder->visualRect(row).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->text() == name + told; },
                                    testsupport::kWorkerWaitMs))
            << panel->text().toStdString();
        QCoreApplication::processEvents();
    };

    show(QStringLiteral("broken.jpg"));
    look(w, QStringLiteral("whole-unreadable"));

    show(longName);
    const QList<QLabel*> labels = panel->findChildren<QLabel*>();
    const auto shown = std::find_if(labels.begin(), labels.end(),
                                    [](QLabel* label) { return !label->text().isEmpty(); });
    ASSERT_NE(shown, labels.end());
    const QString visible = (*shown)->text();
    EXPECT_TRUE(visible.endsWith(told)) << visible.toStdString();
    EXPECT_TRUE(visible.startsWith(QStringLiteral("z holiday"))) << visible.toStdString();
    EXPECT_LT(visible.size(), (longName + told).size()) << "the name is shortened";
    EXPECT_LE((*shown)->fontMetrics().horizontalAdvance(visible), (*shown)->contentsRect().width());
    EXPECT_EQ((*shown)->toolTip(), longName + told);

    // Where the window is too narrow for the whole reason (a window filling a 2560 pixel screen
    // scaled twice), the window keeps its width: the text gives way, the tip still holds it all.
    w.resize(1280, 800);
    QCoreApplication::processEvents();
    show(QStringLiteral("broken.jpg"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.width(), 1280);
    EXPECT_LE(w.minimumSizeHint().width(), 1280);
    EXPECT_LE((*shown)->fontMetrics().horizontalAdvance((*shown)->text()),
              (*shown)->contentsRect().width());
    // Whole, or its end, which names the cause, with the whole text a hover away.
    EXPECT_TRUE((*shown)->text() == QStringLiteral("broken.jpg") + told ||
                ((*shown)->text().endsWith(QStringLiteral("starts with 0x61 0x20")) &&
                 (*shown)->toolTip() == QStringLiteral("broken.jpg") + told))
        << (*shown)->text().toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WholeCaptionsTest, TheBatchSummaryShowsItsWholeTitle) {
    shell::MessageRequest request;
    request.caption = QStringLiteral("Quillomar Photo Batch Processor");
    request.text = QStringLiteral("1 photo saved.");
    QMessageBox box;
    shell::QtDialogService::subPrepareMessageBox(box, request);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_GE(box.width(), shell::QtDialogService::fncTitleWidth(box));
    look(box, QStringLiteral("whole-summary"));
}
