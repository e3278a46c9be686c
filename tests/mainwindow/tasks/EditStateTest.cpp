// What the edit view shows, what it confirms and what the batch then writes stay one and the same
// through the steps a session takes: a preview dropped for another task, a list replaced or cut
// while a preview is on screen, options changed after a preview, another photo stepped to.
#include "EditViewFixture.h"
#include "ImageBoxView.h"
#include "MainWindowWidgets.h"
#include "TaskListRows.h"
#include "modProcessTasks.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <functional>

namespace {

// Adds one shared check to the fixture. Each test below calls it once the window has settled: the
// screen, a fresh batch run and the confirmed image must agree.
class EditStateTest : public EditViewTest {
  protected:
    // The picture on the preview is what the batch makes of the confirmed list, and it is the
    // image every next preview starts from.
    void expectPreviewIsTheList(const char* what) {
        const QImage shown = window->ibMainBox.Picture();
        // engineReplay rereads the original file and runs the confirmed rows on a new box, so
        // nothing left over on the window's own box can make the two match.
        const QImage batch = engineReplay(*window);
        // QImage equality compares size, format and every pixel. The two dumps are built only when
        // the check fails, as part of its message.
        EXPECT_TRUE(shown == batch)
            << what << ": " << testsupport::dumpImage(shown, "shown").toStdString() << " "
            << testsupport::dumpImage(batch, "batch").toStdString();
        // The confirmed image has to match the screen as well, since the next preview starts from
        // it.
        EXPECT_TRUE(modProcessTasks::gConfirmedImage == shown) << what;
    }
};

} // namespace

// Each pair previews a first task, keeps nothing of it, then previews and confirms a second task
// on its own. The batch must then hold one row, and the screen must match what that row alone
// makes.
TEST_F(EditStateTest, APreviewAfterADroppedOneShowsWhatTheBatchWrites) {
    writePhoto(QStringLiteral("a.jpg"), 160, 120);
    const QString logo =
        writeSolidPicture(QStringLiteral("logo.png"), QSize(24, 16), QColor(20, 200, 60));
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    TaskPanelSet& p = panels();
    struct Case {
        const char* first;
        std::function<void()> firstOptions;
        const char* second;
        std::function<void()> secondOptions;
    };
    // The options lambdas run after chooseTask, so the panel they touch is already on screen. The
    // first pair keeps the default options of a first start.
    const Case cases[] = {
        {"Mask", [] {}, "Shadow", [] {}},
        {"Rotate",
         [&] {
             typeOver(p.picRotate->txtDegrees, QStringLiteral("30"));
             // This needs resampling off, the default of a first start. An ASSERT inside a void
             // lambda ends only the lambda; the failure is still recorded for the test.
             ASSERT_FALSE(p.picRotate->chkRotateResample->isChecked());
         },
         "Resize",
         [&] {
             // This is the same choice that chooseResizeToSize makes for resizing to a size.
             p.picResize->optResize[0]->click();
             // The ratio box is unticked so that both typed sizes reach the row, as the size test
             // at the end of this file also relies on.
             if (p.picResize->chkResizeRatio->isChecked())
                 p.picResize->chkResizeRatio->click();
             typeOver(p.picResize->txtResizeWidth, QStringLiteral("97"));
             typeOver(p.picResize->txtResizeHeight, QStringLiteral("61"));
         }},
        {"Frame",
         [&] {
             p.picFrame->OptFrameStyle[0]->click();
             p.picFrame->OptFrameImage->button(2)->click();
         },
         "Watermark",
         [&] {
             // The open answer is scripted before the click because clicking cmdSelectMerge raises
             // the file dialog that takes it.
             dialogs.answerOpen(logo);
             QTest::mouseClick(p.picWatermark->cmdSelectMerge, Qt::LeftButton);
             p.picWatermark->cboMergeStyle->setCurrentIndex(3); // Wrap
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        chooseTask(QString::fromLatin1(c.first));
        c.firstOptions();
        click(w.cmdApply);
        // This answer is queued ahead of the steps that follow. They ask whether the pending
        // preview of the first task should be kept.
        dialogs.answerMessage(shell::MsgAnswer::No); // drop it
        chooseTask(QString::fromLatin1(c.second));
        c.secondOptions();
        click(w.cmdApply);
        click(w.cmdOK);
        // A single row shows that the dropped first task left nothing in the batch.
        ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
        expectPreviewIsTheList(c.second);
        // Starting a new list asks about the confirmed row, so a Yes is queued first. The next
        // pair then starts from an empty list.
        dialogs.answerMessage(shell::MsgAnswer::Yes); // the confirmed row may go
        click(w.cmdEditPreview[0]);                   // new list
    }
    // Anything routed to the error sink during the test ends up in reports.
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// The right edge is first typed inside the photo, then beyond the last crop preview, then beyond
// the photo. Only the last one is cut back, and only to the photo's width of 1920.
TEST_F(EditStateTest, ATypedCropIsBoundedByThePhotoNotByTheLastCropPreview) {
    writePhoto(QStringLiteral("a.jpg"), 1920, 1200);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Crop"));
    CropPanel& crop = *panels().picCrop;
    crop.optCropSelect[1]->click();
    typeOver(crop.txtCropRight, QStringLiteral("960"));
    typeOver(crop.txtCropBot, QStringLiteral("600"));
    click(w.cmdApply);
    // 960 by 600 is half of the 1920 by 1200 photo in each direction.
    ASSERT_EQ(previewSize(), QSize(960, 600));
    EXPECT_TRUE(w.sbPanel(QStringLiteral("resolution"))->text().startsWith("960 x 600 x "))
        << w.sbPanel(QStringLiteral("resolution"))->text().toStdString();
    // 1500 is wider than the 960 preview now shown but inside the photo, so it stands as typed.
    typeOver(crop.txtCropRight, QStringLiteral("1500"));
    click(w.cmdApply);
    EXPECT_EQ(crop.txtCropRight->text(), QStringLiteral("1500"));
    EXPECT_EQ(previewSize(), QSize(1500, 600));
    typeOver(crop.txtCropRight, QStringLiteral("5000"));
    click(w.cmdApply);
    EXPECT_EQ(crop.txtCropRight->text(), QStringLiteral("1920")) << "the photo's own width";

    // Another shape after a preview is another task: previewed, and confirmed as the ellipse.
    crop.cmbCrop->setCurrentIndex(1);
    // Changing the shape after a preview counts as a changed option, so Apply is offered again.
    ASSERT_TRUE(w.cmdApply->isEnabled());
    click(w.cmdOK);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    // The row's p[1] records the combo index that was just set, 1.
    EXPECT_EQ(fncTaskRecordAt(w.lvEditBatch, 0).p[1], QStringLiteral("1"));
    expectPreviewIsTheList("ellipse");
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// Each case confirms Flip, previews Invert, then does something that must drop the pending Invert
// preview. Confirming afterwards must add Invert freshly to whatever list that action left.
TEST_F(EditStateTest, ListChangesAndResetDropAPendingPreviewThatConfirmThenMakesAnew) {
    writePhoto(QStringLiteral("a.jpg"), 120, 80);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    // Only the first pass saves the list here, while it holds Flip alone. That is the list the
    // open case loads back.
    const QString saved = dir.filePath(QStringLiteral("flip.tbf"));
    struct Case {
        const char* name;
        std::function<void()> drop;
        QStringList listAfter;
    };
    const Case cases[] = {
        {"new", [&] { click(w.cmdEditPreview[0]); }, {"Invert"}},
        {"remove",
         [&] {
             w.lvEditPreview->setCurrentIndex(w.lvEditPreviewModel.index(0, 0));
             click(w.cmdEditPreview[3]);
         },
         {"Invert"}},
        {"open",
         [&] {
             dialogs.answerMessage(shell::MsgAnswer::No); // the unsaved list may go unsaved
             dialogs.answerOpen(saved);
             click(w.cmdEditPreview[1]);
         },
         {"Flip", "Invert"}},
        {"reset", [&] { click(w.cmdReset); }, {"Flip", "Invert"}},
        {"row click",
         [&] {
             QTest::mouseClick(
                 w.lvEditPreview->viewport(), Qt::LeftButton, {},
                 w.lvEditPreview->visualRect(w.lvEditPreviewModel.index(0, 0)).center());
         },
         {"Flip", "Invert"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From the second case on, the rows of the previous case are still listed. Clearing them
        // needs the Yes answer to New's question.
        if (w.lvEditBatch.rowCount() > 0) {
            dialogs.answerMessage(shell::MsgAnswer::Yes); // the rows confirmed since may go
            click(w.cmdEditPreview[0]);
        }
        chooseTask(QStringLiteral("Flip"));
        click(w.cmdOK);
        if (!QFile::exists(saved)) {
            dialogs.answerSave(saved);
            click(w.cmdEditPreview[2]);
        }
        chooseTask(QStringLiteral("Invert"));
        click(w.cmdApply);
        // Each drop action works on a list of Flip plus a pending Invert.
        c.drop();
        EXPECT_TRUE(w.cmdApply->isEnabled()) << "the panel's options can be previewed again";
        click(w.cmdOK);
        EXPECT_EQ(names(w.lvEditPreviewModel), c.listAfter);
        // The remove and row click cases leave a row selected. The selection is cleared before the
        // check and before the next case.
        w.lvEditPreview->clearSelection();
        expectPreviewIsTheList(c.name);
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(EditStateTest, AColourPickedFromTheWatermarkAfterAPreviewIsRecorded) {
    writePhoto(QStringLiteral("a.jpg"), 160, 120);
    // A logo of two colours: green on the left, blue on the right.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(20, 200, 60));
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            picture.setPixel(x, y, qRgb(10, 30, 220));
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(picture.save(logo));
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Watermark"));
    WatermarkPanel& p = *panels().picWatermark;
    dialogs.answerOpen(logo);
    QTest::mouseClick(p.cmdSelectMerge, Qt::LeftButton);
    p.cboMergeStyle->setCurrentIndex(2); // Tile
    if (!p.chkWatermarkTransparent->isChecked())
        p.chkWatermarkTransparent->click();
    click(w.cmdApply);
    ASSERT_FALSE(w.cmdApply->isEnabled());

    QTest::mouseClick(p.chkWatermarkTransparentColor, Qt::LeftButton);
    QLabel* thumbnail = p.picWatermarkImage;
    const QPoint onBlue(thumbnail->width() * 3 / 4, thumbnail->height() / 2);
    QTest::mouseMove(thumbnail, onBlue);
    QTest::mouseRelease(thumbnail, Qt::LeftButton, {}, onBlue);
    // The colour is read back from the thumbnail's own pixmap at the picked point. It is scaled
    // and may blend, so the check only asks for blue above 150.
    const QRgb shown = thumbnail->pixmap().toImage().pixel(onBlue);
    ASSERT_GT(qBlue(shown), 150) << "picked on the blue half";
    EXPECT_EQ(p.picWatermarkTransparentColor->fncColour(),
              modConvert::fncToOleColor(QColor(shown)));
    EXPECT_TRUE(w.cmdApply->isEnabled()) << "a picked colour is a changed option";
    click(w.cmdOK);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    // The row stores the colour as its signed 32-bit value in decimal. That is why the expected
    // value is cast through qint32.
    EXPECT_EQ(fncTaskRecordAt(w.lvEditBatch, 0).p[4],
              QString::number(qint32(modConvert::fncToOleColor(QColor(shown)))));
    expectPreviewIsTheList("picked colour");
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(EditStateTest, ThePhotoSteppedToIsWhatThePreviewsStartFrom) {
    // Different seeds make the two photos differ at the same size. A preview of the wrong photo
    // would then fail the pixel compare.
    writePhoto(QStringLiteral("a.jpg"), 160, 120, 1);
    writePhoto(QStringLiteral("b.jpg"), 160, 120, 2);
    frmMain& w = start();
    const QString first = w.browse()->fncShownFile();
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Flip"));
    click(w.cmdOK);
    chooseTask(QStringLiteral("Rotate"));
    click(w.cmdApply); // pending when the photo changes

    click(w.cmdPreviewNext);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.browse()->fncPreviewSettled() && w.browse()->fncShownFile() != first; }));
    EXPECT_EQ(w.fncViewState(), frmMain::ViewState::Edit);
    // Only the confirmed Flip is in the list. The rotation still pending when the photo changed
    // must not show.
    expectPreviewIsTheList("stepped to");

    // A rotation and its undoing give the new photo with the list, not the last photo.
    typeOver(panels().picRotate->txtDegrees, QStringLiteral("90"));
    click(w.cmdApply);
    // A 90 degree turn of the 160 by 120 photo gives 120 by 160.
    EXPECT_EQ(previewSize(), QSize(120, 160));
    typeOver(panels().picRotate->txtDegrees, QStringLiteral("0"));
    click(w.cmdApply);
    // Undoing the rotation with 0 degrees must give the new photo with Flip, not the photo that
    // was shown before the step.
    EXPECT_TRUE(w.ibMainBox.Picture() == modProcessTasks::gConfirmedImage);
    EXPECT_TRUE(w.ibMainBox.Picture() == engineReplay(w));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(EditStateTest, APickerWithoutItsPointSaysWhyPreviewIsOff) {
    writePhoto(QStringLiteral("a.jpg"), 160, 120);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    struct Case {
        const char* item;
        std::function<LocationPicker&()> picker;
        std::function<void()> choosePoint;
    };
    // Each index picks a placement that the test expects to need a point picked on the picture.
    // Until one is picked, Apply is off.
    const Case cases[] = {
        {"Text", [&]() -> LocationPicker& { return panels().picText->location; },
         [&] { panels().picText->cboPosition->setCurrentIndex(9); }},
        {"Watermark", [&]() -> LocationPicker& { return panels().picWatermark->location; },
         [&] { panels().picWatermark->cboMergeStyle->setCurrentIndex(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        chooseTask(QString::fromLatin1(c.item));
        c.choosePoint();
        LocationPicker& picker = c.picker();
        EXPECT_FALSE(w.cmdApply->isEnabled());
        EXPECT_TRUE(picker.lblSelectLocation->isVisible());
        EXPECT_TRUE(picker.lblSelectLocation->text().startsWith("No point picked yet"));
        QTest::mouseClick(picker.chkSelectLocation, Qt::LeftButton);
        QTest::mouseMove(w.ibMain, QPoint(30, 20));
        QTest::mouseClick(w.ibMain, Qt::LeftButton, {}, QPoint(30, 20));
        // The label reports the clicked point on ibMain, here (30, 20), as "X-30; Y-20".
        EXPECT_EQ(picker.lblSelectLocation->text(), QStringLiteral("X-30; Y-20"));
    }
}

TEST_F(EditStateTest, StepsClickedWhileTheListRunsShowTheLastPhotoAndReportNothing) {
    // Each photo has its own width, so the preview size tells which file is shown.
    const int widths[] = {160, 170, 180, 190};
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths << writePhoto(QStringLiteral("%1.jpg").arg(i), widths[i], 120, unsigned(i + 1));
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    // Eight rows make the list take a while on every photo stepped to. That gives the posted
    // clicks time to land mid-run.
    for (int i = 0; i < 4; ++i)
        for (const char* task : {"Flip", "Invert"}) {
            chooseTask(QString::fromLatin1(task));
            click(w.cmdOK);
        }
    ASSERT_EQ(w.lvEditBatch.rowCount(), 8);

    // Further clicks are posted as a real press and release, so they arrive the way the user's
    // do: while the list runs on the photo just decoded, or (fast) while it is still decoding.
    struct Case {
        const char* name;
        QPushButton* button;
        bool fast;
        int finalRow;
    };
    // The cases run in order, each starting on the photo where the last one stopped. Three next
    // steps from row 0 reach row 3, and three previous steps from row 3 return to row 0.
    const Case cases[] = {
        {"next while the list runs", w.cmdPreviewNext, false, 3},
        {"previous while the list runs", w.cmdPreviewPrevious, false, 0},
        {"next while decoding", w.cmdPreviewNext, true, 3},
        {"previous while decoding", w.cmdPreviewPrevious, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One real click plus two posted ones gives three steps per case.
        int postsLeft = 2;
        // posted stays true from posting until the click arrives. This keeps the slow mode from
        // posting again off a picture change in between.
        bool posted = false;
        const auto post = [&] {
            const QPoint at = c.button->rect().center();
            // The press carries the left button, and the release carries no buttons left held.
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    c.button, new QMouseEvent(type, at, c.button->mapToGlobal(at), Qt::LeftButton,
                                              type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                               : Qt::NoButton,
                                              {}));
            posted = true;
            --postsLeft;
        };
        // In fast mode the next click is posted as soon as one is handled, while the new photo is
        // still decoding.
        const QMetaObject::Connection onClicked =
            QObject::connect(c.button, &QPushButton::clicked, [&] {
                posted = false;
                if (c.fast && postsLeft > 0)
                    post();
            });
        // In slow mode the next click waits until the box shows a picture again, which is while
        // the list runs on it.
        const QMetaObject::Connection onPicture =
            QObject::connect(&w.ibMainBox, &ImageBox::changed, [&] {
                if (!c.fast && !posted && postsLeft > 0 && w.ibMainBox.HasImage())
                    post();
            });
        click(c.button);
        // The wait ends only when no click is left to post or in flight, and the last photo is
        // shown and settled.
        const bool settled = QTest::qWaitFor([&] {
            return postsLeft == 0 && !posted && w.browse()->fncPreviewSettled() &&
                   w.browse()->fncShownFile() == paths[c.finalRow];
        });
        // Both connections capture this iteration's locals by reference. They must be cut before
        // the loop moves on and those locals go away.
        QObject::disconnect(onClicked);
        QObject::disconnect(onPicture);
        ASSERT_TRUE(settled) << w.browse()->fncShownFile().toStdString();
        EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
        // The reports are cleared so that each case is judged only on its own steps.
        reports.clear();
        EXPECT_EQ(previewSize(), QSize(widths[c.finalRow], 120));
        const QString resolution = w.sbPanel(QStringLiteral("resolution"))->text();
        EXPECT_TRUE(
            resolution.toLower().startsWith(QStringLiteral("%1 x 120").arg(widths[c.finalRow])))
            << resolution.toStdString();
        EXPECT_EQ(w.sbPanel(QStringLiteral("filename"))->text(),
                  QFileInfo(paths[c.finalRow]).fileName());
        expectPreviewIsTheList(c.name);
    }
}

// The status bar tells the size of the picture on screen: the list's result for every photo
// stepped to in the edit view, and the photo's own size again once the list's row is removed.
TEST_F(EditStateTest, TheStatusBarTellsTheSizeOfThePictureOnScreen) {
    // Three photos of one size with different seeds. Each one stepped to must come out at the
    // list's size.
    writePhoto(QStringLiteral("a.jpg"), 946, 765, 1);
    writePhoto(QStringLiteral("b.jpg"), 946, 765, 2);
    writePhoto(QStringLiteral("c.jpg"), 946, 765, 3);
    frmMain& w = start();
    // "width x height", without the depth and the file's size that follow it.
    const auto shownSize = [&] {
        // For a text such as "946 x 765 x 24 ...", this yields "946 x 765". section keeps only the
        // first word after the height.
        const QStringList parts =
            w.sbPanel(QStringLiteral("resolution"))->text().split(QStringLiteral(" x "));
        // With fewer than two parts this returns an empty string, so the check fails on a readable
        // value instead of indexing out of range.
        return parts.size() < 2 ? QString()
                                : parts[0] + QStringLiteral(" x ") + parts[1].section(' ', 0, 0);
    };
    EXPECT_EQ(shownSize(), QStringLiteral("946 x 765"));
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Resize"));
    ResizePanel& resize = *panels().picResize;
    resize.optResize[0]->click();
    if (resize.chkResizeRatio->isChecked())
        resize.chkResizeRatio->click();
    // Both sizes differ from the photo's 946 by 765, so the status bar shows which picture it
    // describes.
    typeOver(resize.txtResizeWidth, QStringLiteral("968"));
    typeOver(resize.txtResizeHeight, QStringLiteral("787"));
    click(w.cmdApply);
    click(w.cmdOK);
    ASSERT_EQ(previewSize(), QSize(968, 787));
    EXPECT_EQ(shownSize(), QStringLiteral("968 x 787"));
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        const QString before = w.browse()->fncShownFile();
        click(w.cmdPreviewNext);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return w.browse()->fncPreviewSettled() && w.browse()->fncShownFile() != before;
        }));
        // The newly shown photo has the list run on it before it shows, so it too must be 968 by
        // 787.
        ASSERT_EQ(previewSize(), QSize(968, 787));
        EXPECT_EQ(shownSize(), QStringLiteral("968 x 787"));
    }
    w.lvEditPreview->setCurrentIndex(w.lvEditPreviewModel.index(0, 0));
    // Removing a confirmed row asks first, so the Yes is queued before the remove click.
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    click(w.cmdEditPreview[3]);
    // With the list empty, the photo's own size is back on screen and in the status bar.
    ASSERT_EQ(previewSize(), QSize(946, 765));
    EXPECT_EQ(shownSize(), QStringLiteral("946 x 765"));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}
