// The preview's mouse tools through the program's own window and real mouse events: crop by mouse
// on a preview at the image's own size and on a fitted one, the grab handles and their pointers,
// the eyedropper, the right button's menu, and the crop on photos of every shape on each road a
// task list takes: the engine, the "Optimized" preview, the list's row and the batch.
#include "EditViewFixture.h"
#include "ImageBoxView.h"
#include "JpegFixtures.h"
#include "ListBatch.h"
#include "MainWindowOutputs.h"
#include "TaskListRows.h"
#include "modProcessTasks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <cmath>

namespace {

// The original with every row of the list applied, by the batch's own run.
QImage engineReplay(const frmMain& w, const QImage& original) {
    ImageBox box;
    EXPECT_TRUE(box.setBitmapHandle(original));
    EXPECT_TRUE(modProcessTasks::subProcessPages(nullptr, w.lvEditBatch, box, nullptr, true));
    return box.Picture();
}

// Filled figures of the overlay: two for each grab handle shown.
int handleFigures(const ImageBox& box) {
    int count = 0;
    for (const OverlayFigure& figure : box.Overlay())
        count += figure.mode == 0 ? 1 : 0;
    return count;
}

void drag(QWidget* view, QPoint from, QPoint to) {
    QTest::mouseMove(view, from);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

// p1 to p9 of a crop's parameters.
std::string cropParams(const std::array<QString, kTaskParamCount>& p) {
    return QStringList(p.begin(), p.begin() + 9).join(QLatin1Char(',')).toStdString();
}

} // namespace

class PreviewMouseTest : public EditViewTest {
  protected:
    // Makes the window as high as shows a 2000 x 1600 photo fitted 500 pixels wide.
    void showFittedAtAQuarter(frmMain& w) {
        for (int attempt = 0; attempt < 4 && w.ibMainBox.ViewHeight() != 400; ++attempt) {
            w.resize(w.width(), w.height() + 400 - w.ibMainBox.ViewHeight());
            QCoreApplication::processEvents();
            w.subResize();
        }
        ASSERT_EQ(QSize(w.ibMainBox.ViewWidth(), w.ibMainBox.ViewHeight()), QSize(500, 400));
        ASSERT_EQ(w.ibMain->size(), QSize(500, 400));
    }

    // The edit view on the photo with the crop panel in mouse mode.
    frmMain& startCropByMouse() {
        frmMain& w = start();
        click(w.CmdPreviewEdit);
        chooseTask(QStringLiteral("Crop"));
        panels().picCrop->optCropSelect[0]->click();
        return w;
    }
};

TEST_F(PreviewMouseTest, ASelectionOnAPreviewAtOwnSizeCropsExactlyThatRectangle) {
    writePhoto(QStringLiteral("a.jpg"), 160, 120);
    frmMain& w = startCropByMouse();
    CropPanel& crop = *panels().picCrop;
    ASSERT_FALSE(fncPreviewScaled(w.ibMainBox));
    const QImage original = w.ibMainBox.Picture();
    click(w.cmdApply);
    EXPECT_TRUE(w.ibMainBox.Picture() == original) << "nothing is cropped before a region is drawn";

    click(crop.chkCropMouse);
    drag(w.ibMain, {60, 50}, {10, 20}); // drawn up and to the left
    EXPECT_EQ(crop.lblSelectRegionStart->text(), QStringLiteral("X : 60 ; Y : 50"));
    EXPECT_EQ(crop.lblSelectRegionEnd->text(), QStringLiteral("X : 10 ; Y : 20"));
    EXPECT_FALSE(crop.chkCropMouse->isChecked()) << "the first drag ends the toggle";
    EXPECT_TRUE(w.cmdApply->isEnabled());
    EXPECT_EQ(handleFigures(w.ibMainBox), 16);
    EXPECT_TRUE(w.ibMainBox.Picture() == original) << "the frame is drawn on the display only";
    // The handle at the top-left corner (10, 20) is a ring of inverted pixels.
    EXPECT_EQ(w.ibMain->renderedView().pixel(8, 20), original.pixel(8, 20) ^ 0x00FFFFFFu);

    // The handles follow the corner under the pointer; dragging the top-left corner moves it.
    QTest::mouseMove(w.ibMain, {10, 20});
    EXPECT_EQ(w.ibMain->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(w.ibMain, {35, 35});
    EXPECT_EQ(w.ibMain->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(w.ibMain, {100, 100});
    EXPECT_EQ(w.ibMain->cursor().shape(), Qt::ArrowCursor);
    drag(w.ibMain, {60, 20}, {70, 30}); // the top-right corner: the region is now 10,30 - 70,50
    EXPECT_EQ(w.ibMain->cursor().shape(), Qt::ArrowCursor) << "every release ends on the arrow";

    click(w.cmdApply);
    const QImage preview = w.ibMainBox.Picture();
    EXPECT_TRUE(preview == original.copy(10, 30, 60, 20))
        << testsupport::dumpImage(preview, "preview").toStdString();
    EXPECT_TRUE(w.ibMainBox.Overlay().empty());
    EXPECT_EQ(cropParams(modProcessTasks::gTaskParam), "False,10,30,70,50,,,,");

    // Switching crop by mouse on again while the preview is shown: the image goes back, and the
    // toggle and the tool agree that a new selection can be drawn.
    click(crop.chkCropMouse);
    EXPECT_TRUE(w.ibMainBox.Picture() == original);
    EXPECT_TRUE(crop.chkCropMouse->isChecked());
    EXPECT_EQ(tasks().mouseTools().mode(), MouseMode::RectSelect);
    EXPECT_EQ(tasks().mouseTools().selection().state(), RectSelection::State::Armed);
    drag(w.ibMain, {20, 10}, {120, 90});
    // The labels follow the corners the drag moved.
    EXPECT_EQ(crop.lblSelectRegionStart->text(), QStringLiteral("X : 20 ; Y : 10"));
    EXPECT_EQ(crop.lblSelectRegionEnd->text(), QStringLiteral("X : 120 ; Y : 90"));
    click(w.cmdOK);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    EXPECT_EQ(cropParams(fncTaskRecordAt(w.lvEditBatch, 0).p), "False,20,10,120,90,,,,");
    const QImage replayed = engineReplay(w, original);
    EXPECT_TRUE(replayed == original.copy(20, 10, 100, 80));
    EXPECT_TRUE(modProcessTasks::gConfirmedImage == replayed);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(PreviewMouseTest, ADragOnAFittedPreviewCropsTheSameProportionOfEveryPhoto) {
    writePhoto(QStringLiteral("big.jpg"), 2000, 1600);
    frmMain& w = startCropByMouse();
    showFittedAtAQuarter(w);
    const QImage original = w.ibMainBox.Picture();
    CropPanel& crop = *panels().picCrop;

    click(crop.chkCropMouse);
    const QImage plain = w.ibMain->renderedView();
    drag(w.ibMain, {400, 300}, {100, 50}); // from bottom right to top left
    EXPECT_EQ(crop.lblSelectRegionStart->text(), QStringLiteral("X : 400 ; Y : 300"));
    EXPECT_EQ(crop.lblSelectRegionEnd->text(), QStringLiteral("X : 100 ; Y : 50"));
    EXPECT_FALSE(crop.chkCropMouse->isChecked());
    // What was chosen stays shown with its handles, as at the image's own size, and a handle
    // moves its corner: the region is now 120,60 - 400,300.
    EXPECT_EQ(handleFigures(w.ibMainBox), 16);
    EXPECT_NE(w.ibMain->renderedView(), plain) << "the frame is on the display";
    EXPECT_TRUE(w.ibMainBox.Picture() == original) << "the frame is drawn on the display only";
    drag(w.ibMain, {100, 50}, {120, 60});
    EXPECT_EQ(handleFigures(w.ibMainBox), 16);
    click(w.cmdApply);
    // Displayed 120..400 x 60..300 at a quarter is image 480..1600 x 240..1200.
    const QImage preview = w.ibMainBox.Picture();
    EXPECT_TRUE(preview == original.copy(480, 240, 1120, 960))
        << testsupport::dumpImage(preview, "preview").toStdString();
    click(w.cmdOK);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    const TaskRecord recorded = fncTaskRecordAt(w.lvEditBatch, 0);
    EXPECT_EQ(cropParams(recorded.p), "False,120,60,400,300,500,400,500,400")
        << "with the box's size and the picture's";
    EXPECT_TRUE(engineReplay(w, original) == preview);

    // The same list on a photo small enough to be shown at its own size cuts the same proportion:
    // a fifth of 120..400 x 60..300 of the 500 x 400 box it would fill.
    const QImage small = testsupport::makePhoto(100, 80, 7);
    const QImage cut = engineReplay(w, small);
    EXPECT_TRUE(cut == small.copy(24, 12, 56, 48))
        << testsupport::dumpImage(cut, "small").toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(PreviewMouseTest, TheEyedropperTakesTheImagePixelUnderThePointer) {
    writePhoto(QStringLiteral("big.jpg"), 2000, 1600);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Rotate"));
    showFittedAtAQuarter(w);
    const QImage original = w.ibMainBox.Picture();
    const auto colourAt = [&original](int x, int y) {
        return modConvert::fncToOleColor(original.pixelColor(x, y));
    };
    ASSERT_NE(colourAt(404, 120), colourAt(1000, 800));
    BackColourPicker& picker = *panels().picRotate->FrameBackColor;

    click(picker.chkCropBackColor);
    QTest::mouseMove(w.ibMain, {250, 200}); // the colour follows the pointer
    EXPECT_EQ(picker.picCropBackColor->fncColour(), colourAt(1000, 800));
    // Displayed column 101 of the photo shown at a quarter is image column 404.
    QTest::mouseClick(w.ibMain, Qt::LeftButton, {}, {101, 30});
    EXPECT_EQ(picker.picCropBackColor->fncColour(), colourAt(404, 120));
    EXPECT_EQ(panels().picCanvas->FrameBackColor->picCropBackColor->fncColour(), colourAt(404, 120))
        << "every panel shows the one back colour";
    EXPECT_EQ(w.ibMainBox.BackColor, colourAt(404, 120));
    EXPECT_FALSE(picker.chkCropBackColor->isChecked()) << "one click ends the eyedropper";
    EXPECT_TRUE(w.cmdApply->isEnabled());
    QTest::mouseMove(w.ibMain, {250, 200});
    EXPECT_EQ(picker.picCropBackColor->fncColour(), colourAt(404, 120));
    EXPECT_TRUE(w.ibMainBox.Picture() == original);
}

TEST_F(PreviewMouseTest, MiddleHandlesOnlyOnSidesLongerThanFifteenPixelsAndTheRightButtonsMenu) {
    writePhoto(QStringLiteral("a.jpg"), 160, 120);
    frmMain& w = startCropByMouse();
    CropPanel& crop = *panels().picCrop;
    struct Case {
        QPoint to; // dragged from (10, 10)
        int handles;
    };
    const Case cases[] = {{{25, 40}, 6}, {{26, 40}, 8}, {{40, 25}, 6}, {{25, 25}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x() << ", " << c.to.y());
        click(crop.chkCropMouse);
        EXPECT_TRUE(w.ibMainBox.Overlay().empty()) << "arming clears the earlier selection";
        drag(w.ibMain, {10, 10}, c.to);
        EXPECT_EQ(handleFigures(w.ibMainBox), 2 * c.handles);
    }

    // The right button opens the Preview menu and leaves the selection alone.
    const std::size_t figures = w.ibMainBox.Overlay().size();
    QTest::mousePress(w.ibMain, Qt::RightButton, {}, {12, 12});
    EXPECT_EQ(w.mLastPopup.data(), w.mnuPreviewParent);
    EXPECT_EQ(w.mLastPopupPos, w.ibMain->mapTo(&w, QPoint(12, 12)));
    QTest::mouseRelease(w.ibMain, Qt::RightButton, {}, {12, 12});
    w.mnuPreviewParent->close();
    EXPECT_EQ(w.ibMainBox.Overlay().size(), figures);
    EXPECT_EQ(tasks().mouseTools().selection().state(), RectSelection::State::Selected);
    // Its release still ends the eyedropper, as every release does.
    panels().picCanvas->FrameBackColor->chkCropBackColor->setChecked(true);
    QTest::mousePress(w.ibMain, Qt::RightButton, {}, {12, 12});
    QTest::mouseRelease(w.ibMain, Qt::RightButton, {}, {12, 12});
    w.mnuPreviewParent->close();
    EXPECT_FALSE(panels().picCanvas->FrameBackColor->chkCropBackColor->isChecked());

    // A command of the Preview menu starts without a selection.
    click(crop.chkCropMouse);
    drag(w.ibMain, {10, 10}, {60, 60});
    ASSERT_FALSE(w.ibMainBox.Overlay().empty());
    w.mnuPreviewFit[0]->trigger();
    EXPECT_TRUE(w.ibMainBox.Overlay().empty());
    EXPECT_EQ(tasks().mouseTools().selection().state(), RectSelection::State::Idle);
}

TEST_F(PreviewMouseTest, PickingATextLocationShowsTheIBeamUntilTheRelease) {
    writePhoto(QStringLiteral("a.jpg"), 160, 120);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Text"));
    TextPanel& text = *panels().picText;
    text.cboPosition->setCurrentIndex(9); // "Mouse-Click Position"
    QTest::mouseClick(text.location.chkSelectLocation, Qt::LeftButton);
    QTest::mouseMove(w.ibMain, {30, 20});
    EXPECT_EQ(w.ibMain->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(text.location.lblSelectLocation->text(), QStringLiteral("X-30; Y-20"));
    QTest::mouseClick(w.ibMain, Qt::LeftButton, {}, {40, 25});
    EXPECT_EQ(text.location.lblSelectLocation->text(), QStringLiteral("X-40; Y-25"));
    EXPECT_FALSE(text.location.chkSelectLocation->isChecked());
    EXPECT_EQ(w.ibMain->cursor().shape(), Qt::ArrowCursor);
}

namespace {

// Where a region drawn on a picture shown at `shown` falls on a photo of `photo`: at the same
// fractions of its width and height, rounded as the engine rounds (halves to even).
QRect atFractions(QRect drawn, QSize shown, QSize photo) {
    const auto at = [](int value, int photoSide, int shownSide) {
        return int(std::nearbyint(double(photoSide) / double(shownSide) * value));
    };
    return QRect(QPoint(at(drawn.left(), photo.width(), shown.width()),
                        at(drawn.top(), photo.height(), shown.height())),
                 QPoint(at(drawn.right() + 1, photo.width(), shown.width()) - 1,
                        at(drawn.bottom() + 1, photo.height(), shown.height()) - 1));
}

// The photo as it stands upright, read past the program.
QImage upright(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The mouse-drawn crop cuts every photo at its own fractions on each road the list takes: the
// "Optimized" preview of the browse view, a click on the list's row, and the batch's files. No
// road adds fill: a pad of white beside a strip of the photo is tens of percent off the photo.
TEST_F(PreviewMouseTest, ACropDrawnOnAFittedPreviewKeepsToEveryPhotoOfAnyShape) {
    struct Photo {
        const char* name;
        QSize upright;
        int orientation; // 0: written upright without a tag
    };
    const Photo shapes[] = {
        {"a-landscape", {1500, 1000}, 0}, {"b-portrait", {400, 640}, 0},
        {"c-tagged", {400, 640}, 6},      {"d-square", {640, 640}, 0},
        {"e-panorama", {1280, 320}, 0},
    };
    for (const Photo& photo : shapes) {
        const QString path = photos + QLatin1Char('/') + photo.name + QStringLiteral(".jpg");
        if (photo.orientation == 0) {
            writePhoto(QFileInfo(path).fileName(), photo.upright.width(), photo.upright.height());
            continue;
        }
        QFile tagged(path); // stored turned, upright by its Orientation tag
        ASSERT_TRUE(tagged.open(QIODevice::WriteOnly));
        tagged.write(testsupport::orientedJpeg(
            testsupport::makePhoto(photo.upright.width(), photo.upright.height(), 3),
            photo.orientation));
    }
    frmMain& w = startCropByMouse();
    subPlugOutputCommands(w);
    ASSERT_TRUE(fncPreviewScaled(w.ibMainBox));
    const QSize shown(w.ibMainBox.ViewWidth(), w.ibMainBox.ViewHeight());
    const QRect drawn(QPoint(shown.width() / 5, shown.height() / 4),
                      QPoint(shown.width() * 3 / 4 - 1, shown.height() * 4 / 5 - 1));
    click(panels().picCrop->chkCropMouse);
    drag(w.ibMain, drawn.topLeft(), drawn.bottomRight() + QPoint(1, 1));
    click(w.cmdOK);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    const TaskRecord recorded = fncTaskRecordAt(w.lvEditBatch, 0);
    EXPECT_EQ(QStringList({recorded.p[7], recorded.p[8]}),
              QStringList({QString::number(shown.width()), QString::number(shown.height())}))
        << "the picture's size as shown";
    click(w.cmdOK); // Finish

    // Each road's picture of each photo: the photo's part at the drawn fractions, no more.
    const auto expectCut = [&](const QImage& made, const Photo& photo, const QRect& part,
                               const char* road) {
        SCOPED_TRACE(testing::Message() << photo.name << ", " << road);
        ASSERT_EQ(made.size(), part.size());
        const QImage source = upright(photos + QLatin1Char('/') + photo.name + ".jpg");
        ASSERT_EQ(source.size(), photo.upright);
        const double off = rmsePercent(made, source.copy(part));
        EXPECT_LT(off, 3.0)
            << testsupport::dumpImage(made, QString::fromLatin1(road)).toStdString();
    };
    const auto part = [&](const Photo& photo) { return atFractions(drawn, shown, photo.upright); };
    w.mnuPreviewType[1]->trigger(); // "Optimized"
    for (int row = 0; row < w.lvFolderModel.rowCount(); ++row) {
        const Photo& photo = shapes[row];
        const QRect wanted = part(photo);
        ASSERT_TRUE(QRect(QPoint(0, 0), photo.upright).contains(wanted)) << photo.name;
        w.lvFolder->scrollTo(w.lvFolderModel.index(row, 0));
        QTest::mouseClick(w.lvFolder->viewport(), Qt::LeftButton, {},
                          w.lvFolder->visualRect(w.lvFolderModel.index(row, 0)).center());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return w.browse()->fncPreviewSettled() &&
                   w.browse()->fncShownFile().endsWith(QLatin1String(photo.name) + ".jpg") &&
                   w.ibMainBox.Picture().size() == wanted.size();
        })) << photo.name
            << " shows " << previewSize().width() << " x " << previewSize().height();
        expectCut(w.ibMainBox.Picture(), photo, wanted, "optimized");
        QTest::mouseClick(w.lvEdit->viewport(), Qt::LeftButton, {},
                          w.lvEdit->visualRect(w.lvEditModel.index(0, 0)).center());
        expectCut(w.ibMainBox.Picture(), photo, wanted, "row");
    }

    w.lvFolder->selectAll();
    QTest::mouseClick(w.cmdAddToQueue, Qt::LeftButton);
    ASSERT_EQ(w.lvPagesModel.rowCount(), 5);
    const auto runBatch = [&](const QString& name) {
        const QString out = dir.filePath(name);
        QDir().mkpath(out);
        EXPECT_TRUE(fncRunListBatch(w, dialogs, out));
        return out + QLatin1Char('/');
    };
    const QString out = runBatch(QStringLiteral("out"));
    for (const Photo& photo : shapes)
        expectCut(QImage(out + photo.name + ".jpg"), photo, part(photo), "batch");

    // A list written before the shown size was recorded: each photo is fitted into the box the
    // region was drawn in, and whatever of that falls outside the photo is left out.
    TaskRecord old = recorded;
    old.p[7].clear();
    old.p[8].clear();
    QFile list(dir.filePath(QStringLiteral("old.tbf")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    QStringList fields;
    for (const QString& field : fncTaskRecordFields(old))
        fields << QLatin1Char('"') + field + QLatin1Char('"');
    list.write(fields.join(QLatin1Char(',')).toUtf8() + "\r\n");
    list.close();
    dialogs.answerMessage(shell::MsgAnswer::No); // the drawn list may go unsaved
    dialogs.answerOpen(list.fileName());
    click(w.cmdEditBar[1]);
    ASSERT_EQ(fncTaskRecordAt(w.lvEditBatch, 0), old);
    const QSize box(recorded.p[5].toInt(), recorded.p[6].toInt());
    const QString outOld = runBatch(QStringLiteral("out-old"));
    for (const Photo& photo : shapes) {
        const QRect kept =
            atFractions(drawn, modProcessTasks::fncFittedSize(photo.upright, box), photo.upright)
                .intersected(QRect(QPoint(0, 0), photo.upright));
        expectCut(QImage(outOld + photo.name + ".jpg"), photo, kept, "old row");
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}
