// The window keeps painting while a large photo is decoded for the preview and while tasks are
// previewed on it: a probe on the window asks for a paint every 10 ms and the longest wait
// between two paints is measured, less the time the window's thread waited for a core, which on a
// busy machine is not the window's doing; its work and any wait of its own count.
#include "../EventLoopGaps.h"
#include "EditViewFixture.h"
#include "MainWindowWidgets.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace {

class PaintProbe : public QWidget {
  public:
    explicit PaintProbe(QWidget* parent) : QWidget(parent) {
        setGeometry(0, 0, 4, 4);
        connect(&mTick, &QTimer::timeout, this, [this] { update(); });
        mTick.start(10);
        show();
    }
    // The longest time between two paints while `step` runs and until `done` holds.
    qint64 longestGap(const std::function<void()>& step, const std::function<bool()>& done) {
        QTest::qWait(50);
        mClock.start();
        mWaitedAtStart = threadCoreWaitMs();
        mLast = 0;
        mLongest = 0;
        step();
        EXPECT_TRUE(QTest::qWaitFor(done, 60000));
        QTest::qWait(50); // the paint of what came in
        return std::max(mLongest, now() - mLast);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::gray);
        if (!mClock.isValid())
            return;
        const qint64 at = now();
        mLongest = std::max(mLongest, at - mLast);
        mLast = at;
    }

  private:
    // The time since the measuring started, less what the thread waited for a core meanwhile.
    qint64 now() const { return mClock.elapsed() - (threadCoreWaitMs() - mWaitedAtStart); }

    QTimer mTick;
    QElapsedTimer mClock;
    qint64 mWaitedAtStart = 0;
    qint64 mLast = 0;
    qint64 mLongest = 0;
};

// The window's own work between two paints (the paint of a large picture among it) stays within
// the bound the tests keep on a crowded machine; a photo decoded or a task worked on its thread,
// or a wait for either, would not.
constexpr qint64 kLongestGapMs = kWindowWorkLimitMs;

class AnsweringWindowTest : public EditViewTest {
  protected:
    // Starts the window on a small photo with a large one beside it; the large one's path.
    QString startBesideALargePhoto() {
        writePhoto(QStringLiteral("a-small.jpg"), 320, 240);
        const QString large = writePhoto(QStringLiteral("b-large.jpg"), 6000, 4000, 2);
        start();
        return large;
    }
};

TEST_F(AnsweringWindowTest, ALargePhotoClickedAndPreviewedKeepsTheWindowPainting) {
    const QString large = startBesideALargePhoto();
    frmMain& w = *window;
    frmMainBrowse& browse = *w.browse();
    PaintProbe probe(&w);

    QTreeView* folder = w.lvFolder;
    const qint64 clickGap = probe.longestGap(
        [&] {
            QTest::mouseClick(folder->viewport(), Qt::LeftButton, {},
                              folder->visualRect(w.lvFolderModel.index(1, 0)).center());
        },
        [&] { return browse.fncPreviewSettled() && browse.fncShownFile() == large; });
    // The click shows a picture that fills the pane, from a reduced decode.
    EXPECT_LT(previewSize().width(), 6000);
    RecordProperty("click_gap_ms", int(clickGap));
    EXPECT_LT(clickGap, kLongestGapMs) << "clicking the large photo";

    // The edit view brings the whole photo in.
    click(w.CmdPreviewEdit);
    EXPECT_EQ(previewSize(), QSize(6000, 4000));
    TaskPanelSet& p = panels();
    struct Case {
        const char* item;
        std::function<void()> options;
    };
    const Case cases[] = {
        {"Contrast", [&] { p.picContrast->slider->setValue(70); }},
        {"Brightness", [&] { p.picBrightness->slider->setValue(35); }},
        {"Text", [&] { p.picText->txtDraw->setPlainText(QStringLiteral("Trip 2004")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        chooseTask(QString::fromLatin1(c.item));
        c.options();
        const QImage before = w.ibMainBox.Picture();
        const qint64 gap = probe.longestGap([&] { click(w.cmdApply); },
                                            [&] { return w.ibMainBox.Picture() != before; });
        RecordProperty(std::string("preview_gap_ms_") + c.item, int(gap));
        EXPECT_LT(gap, kLongestGapMs) << "previewing " << c.item;
        click(w.cmdReset);
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(AnsweringWindowTest, ARowShownForPrintingOrSavingKeepsTheWindowPaintingAndShowsItWhole) {
    const QString large = startBesideALargePhoto();
    frmMain& w = *window;
    frmMainBrowse& browse = *w.browse();
    PaintProbe probe(&w);

    // Printing and saving show a row at once and take its picture when that returns.
    bool returned = false;
    const qint64 gap = probe.longestGap(
        [&] {
            browse.subShowFileInfo(w.lvFolderModel, 1);
            returned = true;
        },
        [&] { return returned; });
    RecordProperty("show_gap_ms", int(gap));
    EXPECT_LT(gap, kLongestGapMs);
    EXPECT_EQ(browse.fncShownFile(), large);
    EXPECT_FALSE(browse.fncShowsReduced());
    EXPECT_EQ(previewSize(), QSize(6000, 4000));
    EXPECT_TRUE(w.sbPanel(QStringLiteral("resolution"))->text().startsWith("6000 x 4000"))
        << w.sbPanel(QStringLiteral("resolution"))->text().toStdString();
    EXPECT_EQ(w.sbPanel(QStringLiteral("filename"))->text(), QStringLiteral("b-large.jpg"));

    // A row asked for while the large photo decodes wins: the older result is dropped.
    browse.subShowClickedRow(w.lvFolderModel, 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return browse.fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
    bool clickedMeanwhile = false;
    QTimer::singleShot(0, &w, [&] {
        clickedMeanwhile = !browse.fncPreviewSettled();
        browse.subShowClickedRow(w.lvFolderModel, 0);
    });
    browse.subShowFileInfo(w.lvFolderModel, 1);
    EXPECT_TRUE(clickedMeanwhile);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return browse.fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
    QTest::qWait(100);
    EXPECT_TRUE(browse.fncShownFile().endsWith(QStringLiteral("a-small.jpg")))
        << browse.fncShownFile().toStdString();
    EXPECT_EQ(previewSize(), QSize(320, 240));
    EXPECT_EQ(w.sbPanel(QStringLiteral("filename"))->text(), QStringLiteral("a-small.jpg"));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

} // namespace
