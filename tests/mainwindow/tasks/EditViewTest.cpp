// The edit view through the program's own window: the chooser, the panels, Preview and Confirm,
// the task basket's tool bars and its files, and the batch applying what the preview showed.
#include "EditViewFixture.h"
#include "ImageBoxView.h"
#include "JpegFixtures.h"
#include "ListBatch.h"
#include "MainWindowOutputs.h"
#include "MainWindowWidgets.h"
#include "TaskListRows.h"
#include "frmHolders.h"
#include "modINI.h"
#include "modProcessTasks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using testsupport::runProgram;

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A camera-sized photo with what makes resamplers differ most: foliage-like noise a few pixels
// across, saturated shapes with sharp edges, stripes repeating every 4 to 9 pixels (mostly near
// the finest), thin lines at many angles and a little text.
QImage sharpPhoto(int width, int height) {
    QImage photo(width, height, QImage::Format_RGB32);
    QRandomGenerator noise(17);
    constexpr int kCell = 4;
    const int across = width / kCell + 2, down = height / kCell + 2;
    std::vector<QRgb> leaves(std::size_t(across) * down);
    for (QRgb& leaf : leaves)
        leaf = qRgb(40 + int(noise.bounded(20)), 110 + int(noise.bounded(24)),
                    30 + int(noise.bounded(16)));
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        const QRgb* cells = &leaves[std::size_t(y / kCell) * across];
        for (int x = 0; x < width; ++x)
            line[x] = cells[x / kCell];
    }
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto anyColour = [&] {
        return QColor::fromHsv(int(noise.bounded(360)), 200 + int(noise.bounded(56)),
                               80 + int(noise.bounded(176)));
    };
    const auto anyPoint = [&] { return QPointF(noise.bounded(width), noise.bounded(height)); };
    for (int i = 0; i < 120; ++i) { // sharp-edged saturated shapes
        painter.setPen(Qt::NoPen);
        painter.setBrush(anyColour());
        const QRectF shape(anyPoint(), QSizeF(40 + noise.bounded(400), 40 + noise.bounded(300)));
        if (i % 2)
            painter.drawEllipse(shape);
        else
            painter.drawRect(shape);
    }
    constexpr int kPeriods[] = {4, 4, 4, 4, 4, 5, 5, 9};
    for (int i = 0; i < 120; ++i) { // stripes repeating every 4 to 9 pixels, across and down
        const int period = kPeriods[i % 8];
        const QPointF corner = anyPoint();
        const QColor ink = anyColour();
        for (int k = 0; k < 300 / period; ++k) {
            const double at = k * period;
            painter.fillRect(i % 2 ? QRectF(corner.x() + at, corner.y(), period / 2.0, 300)
                                   : QRectF(corner.x(), corner.y() + at, 300, period / 2.0),
                             ink);
        }
    }
    for (int i = 0; i < 150; ++i) { // thin lines at every angle
        painter.setPen(QPen(anyColour(), 1 + i % 3));
        const QPointF from = anyPoint();
        const double angle = i * 0.0157 * 7, length = 80 + noise.bounded(600);
        painter.drawLine(from, from + length * QPointF(std::cos(angle), std::sin(angle)));
    }
    QFont font = painter.font();
    for (int i = 0; i < 12; ++i) { // a little text
        font.setPixelSize(14 + 4 * i);
        painter.setFont(font);
        painter.setPen(i % 2 ? Qt::white : Qt::black);
        painter.drawText(anyPoint(), QStringLiteral("Harbour 1987 - the quick brown fox"));
    }
    return photo;
}

} // namespace

TEST_F(EditViewTest, RotatedTaskIsPreviewedConfirmedSavedReopenedAndWrittenByTheBatch) {
    writePhoto(QStringLiteral("a.jpg"), 200, 100, 1);
    writePhoto(QStringLiteral("b.jpg"), 200, 100, 2);
    frmMain& w = start();
    subPlugOutputCommands(w);
    ASSERT_EQ(previewSize(), QSize(200, 100));

    click(w.CmdPreviewEdit);
    ASSERT_EQ(w.fncViewState(), frmMain::ViewState::Edit);
    EXPECT_TRUE(w.eb->isVisible());
    // The lower button's tip says what it does: with no task chosen it leaves the editor...
    EXPECT_EQ(w.cmdOK->text(), QStringLiteral("Finish"));
    EXPECT_TRUE(w.cmdOK->toolTip().startsWith(QStringLiteral("Leave the editor")));
    EXPECT_TRUE(w.cmdOK->isEnabled());
    EXPECT_FALSE(w.cmdApply->isEnabled());
    EXPECT_EQ(
        panels().picNothing->lblNothing->text(),
        QStringLiteral("Select a task from above, or click finish button to exit edit mode."));

    chooseTask(QStringLiteral("Rotate"));
    ASSERT_TRUE(panels().picRotate->isVisible());
    // ...with one chosen it adds that task to the list.
    EXPECT_EQ(w.cmdOK->text(), QStringLiteral("Confirm"));
    EXPECT_EQ(w.cmdOK->toolTip(), QStringLiteral("Add the task to the task basket"));
    typeOver(panels().picRotate->txtDegrees, QStringLiteral("90"));
    click(w.cmdApply);
    EXPECT_EQ(previewSize(), QSize(100, 200));
    EXPECT_FALSE(w.cmdApply->isEnabled());
    EXPECT_TRUE(w.cmdReset->isEnabled());

    click(w.cmdOK);
    EXPECT_EQ(names(w.lvEditModel), QStringList{"Rotate"});
    EXPECT_EQ(names(w.lvEditPreviewModel), QStringList{"Rotate"});
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    const TaskRecord rotate = fncTaskRecordAt(w.lvEditBatch, 0);
    EXPECT_EQ(rotate.functionID, "2");
    EXPECT_EQ(rotate.taskKey, "rotate");
    EXPECT_EQ(rotate.p[1], "90");
    EXPECT_EQ(w.cmdOK->text(), QStringLiteral("Finish"));
    EXPECT_TRUE(w.cmdOK->toolTip().startsWith(QStringLiteral("Leave the editor")));
    EXPECT_EQ(modINI::gSetup.TaskOptionSettings.Rotate.Degrees, 90) << "remembered on Confirm";

    // Save: the name gets its extension; the line holds the record's nineteen quoted fields.
    dialogs.answerSave(dir.filePath(QStringLiteral("turn")));
    click(w.cmdEditPreview[2]);
    const QString list = dir.filePath(QStringLiteral("turn.tbf"));
    QByteArray expected = "\"2\",\"rotate\",\"False\",\"90\",\"-2147483634\"";
    for (int i = 0; i < 14; ++i)
        expected += ",\"\"";
    EXPECT_EQ(readFile(list), expected + "\r\n");

    click(w.cmdEditPreview[0]); // new
    EXPECT_EQ(w.lvEditBatch.rowCount(), 0);
    EXPECT_EQ(w.lvEditModel.rowCount(), 0);
    EXPECT_EQ(previewSize(), QSize(200, 100));

    dialogs.answerOpen(list);
    click(w.cmdEditPreview[1]);
    EXPECT_EQ(names(w.lvEditPreviewModel), QStringList{"Rotate"});
    EXPECT_EQ(fncTaskRecordAt(w.lvEditBatch, 0), rotate);
    EXPECT_EQ(previewSize(), QSize(100, 200)) << "the opened list is replayed";

    click(w.cmdOK); // Finish
    EXPECT_EQ(w.fncViewState(), frmMain::ViewState::Explorer);
    EXPECT_FALSE(w.eb->isVisible());
    EXPECT_EQ(w.CmdPreviewEdit->text().trimmed(), QStringLiteral("Edit"));

    // The batch applies the opened list to both photos of the basket.
    w.lvFolder->selectAll();
    QTest::mouseClick(w.cmdAddToQueue, Qt::LeftButton);
    ASSERT_EQ(w.lvPagesModel.rowCount(), 2);
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // The batch ends with its summary.
    ASSERT_TRUE(fncRunListBatch(w, dialogs, out));
    EXPECT_TRUE(dialogs.messageTexts().contains(
        QStringLiteral("Saved 2, skipped 0, failed 0.\nSaved into ") + out))
        << dialogs.messageTexts().join("; ").toStdString();
    const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 2);
    for (const QString& name : written) {
        const QString info =
            runProgram(QStringLiteral("file"), {QStringLiteral("-b"), out + "/" + name});
        EXPECT_TRUE(info.startsWith(QStringLiteral("JPEG image data"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral(", 100x200,"))) << info.toStdString();
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(EditViewTest, RetainRatioIsRecordedAndEveryBasketPhotoKeepsItsOwnShape) {
    writePhoto(QStringLiteral("a-wide.jpg"), 320, 180, 1);
    writePhoto(QStringLiteral("b-tall.jpg"), 180, 320, 2);
    QFile tagged(photos + QStringLiteral("/c-tagged.jpg")); // stored 320 x 180, upright 180 x 320
    ASSERT_TRUE(tagged.open(QIODevice::WriteOnly));
    tagged.write(testsupport::orientedJpeg(testsupport::makePhoto(180, 320, 3), 6));
    tagged.close();
    writePhoto(QStringLiteral("d-three-two.jpg"), 300, 200, 4);
    frmMain& w = start();
    subPlugOutputCommands(w);
    ASSERT_EQ(previewSize(), QSize(320, 180));

    click(w.CmdPreviewEdit);
    ResizePanel* resize = chooseResizeToSize(true);
    typeOver(resize->txtResizeWidth, QStringLiteral("160"));
    EXPECT_EQ(resize->txtResizeHeight->text(), QStringLiteral("90"));
    click(w.cmdApply);
    EXPECT_EQ(previewSize(), QSize(160, 90)) << "the photo shown gets the sizes shown";
    click(w.cmdOK);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    const TaskRecord fit = fncTaskRecordAt(w.lvEditBatch, 0);
    EXPECT_EQ((QStringList{fit.p[0], fit.p[1], fit.p[2], fit.p[3]}),
              (QStringList{"True", "160", "90", "1"}));

    // Saved and opened again, the row still keeps each photo's ratio.
    dialogs.answerSave(dir.filePath(QStringLiteral("fit")));
    click(w.cmdEditPreview[2]);
    click(w.cmdEditPreview[0]); // new
    ASSERT_EQ(w.lvEditBatch.rowCount(), 0);
    dialogs.answerOpen(dir.filePath(QStringLiteral("fit.tbf")));
    click(w.cmdEditPreview[1]);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    EXPECT_EQ(fncTaskRecordAt(w.lvEditBatch, 0), fit);
    EXPECT_TRUE(modProcessTasks::fncResizeRetainsRatio(fncTaskRecordAt(w.lvEditBatch, 0).p[3]));
    ASSERT_EQ(w.cmdOK->text(), QStringLiteral("Finish"));
    click(w.cmdOK);

    w.lvFolder->selectAll();
    QTest::mouseClick(w.cmdAddToQueue, Qt::LeftButton);
    ASSERT_EQ(w.lvPagesModel.rowCount(), 4);
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ASSERT_TRUE(fncRunListBatch(w, dialogs, out));
    const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 4) << dialogs.messageTexts().join("; ").toStdString();
    const char* sizes[] = {", 160x90,", ", 51x90,", ", 51x90,", ", 135x90,"};
    for (int i = 0; i < 4; ++i) {
        const QString info =
            runProgram(QStringLiteral("file"), {QStringLiteral("-b"), out + "/" + written[i]});
        EXPECT_TRUE(info.contains(QLatin1String(sizes[i])))
            << written[i].toStdString() << ": " << info.toStdString();
    }
    // The panel shown again has the box ticked.
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Resize"));
    EXPECT_TRUE(resize->chkResizeRatio->isChecked());
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

struct FirstShrink {
    QSize photo;
    QSize resized;
};

class FirstShrinkTest : public EditViewTest, public ::testing::WithParamInterface<FirstShrink> {};

TEST_P(FirstShrinkTest, TheBatchWritesWhatThePreviewShowsAfterAStrongFirstShrink) {
    // A first shrink is done partly by a reduced decode in the batch; it must not be told from
    // the preview by more than the batch's own JPEG encoding tells them apart.
    const FirstShrink shrink = GetParam();
    QImageWriter camera(photos + QStringLiteral("/camera.jpg")); // chroma halved both ways
    camera.setQuality(92);
    ASSERT_TRUE(camera.write(sharpPhoto(shrink.photo.width(), shrink.photo.height())));
    frmMain& w = start();
    subPlugOutputCommands(w);

    // The edit view works on the whole photo, whatever picture the click showed first.
    click(w.CmdPreviewEdit);
    ASSERT_EQ(previewSize(), shrink.photo);
    ResizePanel* resize = chooseResizeToSize(false);
    typeOver(resize->txtResizeWidth, QString::number(shrink.resized.width()));
    typeOver(resize->txtResizeHeight, QString::number(shrink.resized.height()));
    click(w.cmdApply);
    const QImage preview = w.ibMainBox.Picture();
    ASSERT_EQ(preview.size(), shrink.resized);
    // The status bar tells the picture shown, the panel still measures from the photo.
    const QString resolution = w.sbPanel(QStringLiteral("resolution"))->text();
    EXPECT_TRUE(resolution.startsWith(QStringLiteral("%1 x %2 x 24")
                                          .arg(QString::number(shrink.resized.width()),
                                               QString::number(shrink.resized.height()))))
        << resolution.toStdString();
    EXPECT_EQ(resize->mResizeBase, shrink.photo);
    click(w.cmdOK);
    click(w.cmdOK); // Finish

    w.lvFolder->selectAll();
    QTest::mouseClick(w.cmdAddToQueue, Qt::LeftButton);
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ASSERT_TRUE(fncRunListBatch(w, dialogs, out));
    const QString writtenPath = out + QStringLiteral("/camera.jpg");
    const QString info = runProgram(QStringLiteral("file"), {QStringLiteral("-b"), writtenPath});
    EXPECT_TRUE(info.startsWith(QStringLiteral("JPEG image data"))) << info.toStdString();
    const QImage written(writtenPath);
    ASSERT_EQ(written.size(), preview.size());

    ImageBox again;
    ASSERT_TRUE(again.setBitmapHandle(preview));
    again.JpegQuality = modINI::gSetup.BatchSaveSettings.JPEGQuality;
    const QString reencoded = dir.filePath(QStringLiteral("reencoded.jpg"));
    ASSERT_TRUE(again.SaveFile(reencoded));
    const double encoding = rmsePercent(QImage(reencoded), preview);
    const double batch = rmsePercent(written, preview);
    EXPECT_LE(batch, encoding + 0.3) << "re-encoded " << encoding << " %, batch " << batch << " %";

    // The list's other previews show that picture too: "Optimized" in the browse view, and the
    // replay of the list when the edit view opens on the original.
    w.mnuPreviewType[1]->trigger();
    EXPECT_TRUE(w.ibMainBox.Picture() == preview) << "the browse view's Optimized preview";
    w.mnuPreviewType[0]->trigger();
    click(w.CmdPreviewEdit);
    EXPECT_TRUE(w.ibMainBox.Picture() == preview) << "the edit view's replay";
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(CameraSizes, FirstShrinkTest,
                         ::testing::Values(FirstShrink{{4000, 3000}, {1440, 1080}},
                                           FirstShrink{{3000, 2000}, {1080, 720}}),
                         [](const ::testing::TestParamInfo<FirstShrink>& info) {
                             const auto side = [](QSize s) {
                                 return std::to_string(s.width()) + "x" +
                                        std::to_string(s.height());
                             };
                             return "From" + side(info.param.photo) + "To" +
                                    side(info.param.resized);
                         });

TEST_F(EditViewTest, EveryPreviewShowsWhatTheEngineMakesOfTheConfirmedRecord) {
    writePhoto(QStringLiteral("a.jpg"), 160, 120);
    const QString logo =
        writeSolidPicture(QStringLiteral("logo.png"), QSize(24, 16), QColor(20, 200, 60));
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    TaskPanelSet& p = panels();
    struct Case {
        const char* item;
        std::function<void()> options;
        QSize size; // the preview's size afterwards
    };
    const Case cases[] = {
        {"Flip", [&] { p.picFlip->optFlip[1]->click(); }, {160, 120}},
        {"Rotate",
         [&] {
             typeOver(p.picRotate->txtDegrees, QStringLiteral("30"));
             p.picRotate->chkRotateResample->click();
         },
         {199, 184}},
        {"Resize",
         [&] {
             p.picResize->optResize[0]->click();
             if (p.picResize->chkResizeRatio->isChecked())
                 p.picResize->chkResizeRatio->click();
             typeOver(p.picResize->txtResizeWidth, QStringLiteral("150"));
             typeOver(p.picResize->txtResizeHeight, QStringLiteral("100"));
         },
         {150, 100}},
        {"Blur", [&] { p.picBlur->slider->setValue(3); }, {150, 100}},
        {"Contrast",
         [&] {
             p.picContrast->slider->setValue(70);
             p.picContrast->channels[2]->click();
         },
         {150, 100}},
        {"Brightness", [&] { p.picBrightness->slider->setValue(35); }, {150, 100}},
        {"Sharpen", [&] { p.picSharpen->slider->setValue(5); }, {150, 100}},
        {"Crop",
         [&] {
             typeOver(p.picCrop->txtCropLeft, QStringLiteral("10"));
             typeOver(p.picCrop->txtCropTop, QStringLiteral("5"));
             typeOver(p.picCrop->txtCropRight, QStringLiteral("130"));
             typeOver(p.picCrop->txtCropBot, QStringLiteral("95"));
             p.picCrop->cmbCrop->setCurrentIndex(1);
         },
         {120, 90}},
        {"Invert", [] {}, {120, 90}},
        {"Canvas",
         [&] {
             dialogs.answerColor(QColor(200, 30, 40));
             QTest::mouseClick(p.picCanvas->FrameBackColor->picCropBackColor, Qt::LeftButton);
             for (int i = 0; i < 4; ++i)
                 typeOver(p.picCanvas->txtCanvasCustom[i], QString::number(10 * (i + 1)));
         },
         {170, 140}},
        {"Frame",
         [&] {
             p.picFrame->OptFrameStyle[0]->click();
             p.picFrame->OptFrameImage->button(4)->click();
         },
         {}},
        {"Mask",
         [&] {
             p.picMask->OptMask->button(2)->click();
             p.picMask->sldMask->setValue(30);
         },
         {}},
        {"Shadow", [&] { p.picShadow->OptShadow->button(3)->click(); }, {}},
        {"Text",
         [&] {
             p.picText->txtDraw->setPlainText(QStringLiteral("Trip 2004"));
             p.picText->cboPosition->setCurrentIndex(8);
             p.picText->OptTextOrientation[0]->click();
             p.picText->OptTextAlignment[2]->click();
         },
         {}},
        {"Watermark",
         [&] {
             dialogs.answerOpen(logo);
             QTest::mouseClick(p.picWatermark->cmdSelectMerge, Qt::LeftButton);
             p.picWatermark->cboMergeStyle->setCurrentIndex(2); // Tile
         },
         {}},
        {"Watermark",
         [&] {
             p.picWatermark->cboMergeStyle->setCurrentIndex(0); // Single, at a clicked point
             QTest::mouseClick(p.picWatermark->location.chkSelectLocation, Qt::LeftButton);
             QTest::mouseMove(w.ibMain, QPoint(30, 20));
             QTest::mouseClick(w.ibMain, Qt::LeftButton, {}, QPoint(30, 20));
         },
         {}},
    };
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        chooseTask(QString::fromLatin1(c.item));
        c.options();
        click(w.cmdApply);
        const QImage preview = w.ibMainBox.Picture();
        if (!c.size.isEmpty()) {
            EXPECT_EQ(preview.size(), c.size);
        }
        click(w.cmdOK);
        ASSERT_EQ(w.lvEditBatch.rowCount(), ++rows);
        const QImage replayed = engineReplay(w);
        EXPECT_TRUE(replayed == preview)
            << testsupport::dumpImage(preview, "preview").toStdString() << " "
            << testsupport::dumpImage(replayed, "engine").toStdString();
        EXPECT_TRUE(modProcessTasks::gConfirmedImage == preview);
    }
    const TaskRecord crop = fncTaskRecordAt(w.lvEditBatch, 7);
    EXPECT_EQ((QStringList{crop.p[0], crop.p[1], crop.p[2], crop.p[3], crop.p[4], crop.p[5]}),
              (QStringList{"True", "1", "10", "5", "130", "95"}));
    EXPECT_EQ(fncTaskRecordAt(w.lvEditBatch, 9).p[0],
              QString::number(modConvert::fncToOleColor(QColor(200, 30, 40))));
    EXPECT_EQ(fncTaskRecordAt(w.lvEditBatch, 9).p[1], "20") << "left is box 1";
    EXPECT_EQ(fncTaskRecordAt(w.lvEditBatch, 12).p[0], "3") << "the shadow's option, not its art";
    const TaskRecord text = fncTaskRecordAt(w.lvEditBatch, 13);
    EXPECT_EQ((QStringList{text.p[4], text.p[12], text.p[13], text.p[14]}),
              (QStringList{"2", "0", "8", "Trip 2004"}));
    const TaskRecord tile = fncTaskRecordAt(w.lvEditBatch, 14);
    EXPECT_EQ((QStringList{tile.p[2], tile.p[3]}), (QStringList{"2", logo}));
    const TaskRecord single = fncTaskRecordAt(w.lvEditBatch, 15);
    EXPECT_EQ((QStringList{single.p[2], single.p[5], single.p[6]}), (QStringList{"1", "20", "30"}))
        << "shown at its own size: the clicked point is the image point";
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(EditViewTest, ConfirmPreviewsFirstAndPendingPreviewsAreAskedAbout) {
    writePhoto(QStringLiteral("a.jpg"), 120, 80);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    const QImage original = w.ibMainBox.Picture();

    // Confirm without a preview runs it first: never a record without parameters.
    chooseTask(QStringLiteral("Flip"));
    click(w.cmdOK);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    EXPECT_EQ(fncTaskRecordAt(w.lvEditBatch, 0).p[0], "0");
    EXPECT_FALSE(w.ibMainBox.Picture() == original);
    const QImage flipped = w.ibMainBox.Picture();

    // Another task after an unconfirmed preview: Cancel keeps it, No drops it, Yes confirms it.
    chooseTask(QStringLiteral("Invert"));
    click(w.cmdApply);
    const QImage inverted = w.ibMainBox.Picture();
    dialogs.answerMessage(shell::MsgAnswer::Cancel);
    chooseTask(QStringLiteral("Blur"));
    EXPECT_EQ(modProcessTasks::gTaskID, int(TaskType::Invert));
    EXPECT_TRUE(w.ibMainBox.Picture() == inverted);
    dialogs.answerMessage(shell::MsgAnswer::No);
    chooseTask(QStringLiteral("Blur"));
    EXPECT_EQ(modProcessTasks::gTaskID, int(TaskType::Blur));
    EXPECT_TRUE(w.ibMainBox.Picture() == flipped);
    EXPECT_EQ(w.lvEditBatch.rowCount(), 1);
    click(w.cmdApply);
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    chooseTask(QStringLiteral("Sharpen"));
    EXPECT_EQ(names(w.lvEditModel), (QStringList{"Flip", "Blur"}));
    EXPECT_TRUE(panels().picSharpen->isVisible());
    EXPECT_EQ(dialogs.messageTexts().size(), 3);
    EXPECT_TRUE(dialogs.messageTexts().first().startsWith("The image has been modified!"));

    // Leaving the edit view with a preview on screen asks the same question.
    click(w.cmdApply);
    dialogs.answerMessage(shell::MsgAnswer::Cancel);
    click(w.CmdPreviewEdit);
    EXPECT_EQ(w.fncViewState(), frmMain::ViewState::Edit);
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    click(w.CmdPreviewEdit);
    EXPECT_EQ(w.fncViewState(), frmMain::ViewState::Explorer);
    EXPECT_EQ(names(w.lvEditModel), (QStringList{"Flip", "Blur", "Sharpen"}));
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(EditViewTest, LeavingTheEditViewHidesAllOfItAlsoAfterAResize) {
    writePhoto(QStringLiteral("a.jpg"), 120, 80);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Text"));
    const QList<QWidget*> parts{w.eb,    w.picDialog,     w.picEditPreview, w.cmdApply,
                                w.cmdOK, w.lvEditPreview, panels().picText};
    for (QWidget* part : parts)
        EXPECT_TRUE(part->isVisible()) << part->objectName().toStdString();
    click(w.CmdPreviewEdit);
    for (QSize size : {QSize(1024, 768), QSize(900, 640), QSize(1200, 900)}) {
        w.resize(size);
        QCoreApplication::processEvents();
        for (QWidget* part : parts)
            EXPECT_FALSE(part->isVisible()) << part->objectName().toStdString();
        for (QWidget* panel : w.picTaskPanels)
            EXPECT_FALSE(panel->isVisible()) << panel->objectName().toStdString();
    }
}

TEST_F(EditViewTest, BasketRemoveRowClickOriginalImageAndTheFileQuestions) {
    writePhoto(QStringLiteral("a.jpg"), 120, 80);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    for (const char* item : {"Flip", "Invert", "Canvas"}) {
        chooseTask(QString::fromLatin1(item));
        click(w.cmdOK);
    }
    ASSERT_EQ(w.lvEditBatch.rowCount(), 3);
    const QSize framed = previewSize();

    // A click on a row shows the image after that row; the confirmed image stays.
    QTest::mouseClick(w.lvEditPreview->viewport(), Qt::LeftButton, {},
                      w.lvEditPreview->visualRect(w.lvEditPreviewModel.index(0, 0)).center());
    EXPECT_EQ(previewSize(), QSize(120, 80));
    EXPECT_EQ(modProcessTasks::gConfirmedImage.size(), framed);
    // A key that takes the list to another row shows the image after that row, as a click does.
    QTest::keyClick(w.lvEditPreview, Qt::Key_End);
    EXPECT_EQ(previewSize(), framed);
    QTest::keyClick(w.lvEditPreview, Qt::Key_Up);
    EXPECT_EQ(previewSize(), QSize(120, 80));
    EXPECT_EQ(modProcessTasks::gConfirmedImage.size(), framed);

    // Removing the middle row keeps the others in order and replays all of them.
    w.lvEditPreview->setCurrentIndex(w.lvEditPreviewModel.index(1, 0));
    click(w.cmdEditPreview[3]);
    EXPECT_EQ(names(w.lvEditPreviewModel), (QStringList{"Flip", "Canvas"}));
    EXPECT_EQ(names(w.lvEditModel), (QStringList{"Flip", "Canvas"}));
    EXPECT_EQ(fncTaskRecordAt(w.lvEditBatch, 1).taskKey, "canvas");
    EXPECT_TRUE(w.ibMainBox.Picture() == engineReplay(w));
    EXPECT_TRUE(modProcessTasks::gConfirmedImage == w.ibMainBox.Picture());

    // Saving over an existing list asks first, also when the extension was added to the name.
    const QString list = dir.filePath(QStringLiteral("kept.tbf"));
    QFile existing(list);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    dialogs.answerSave(dir.filePath(QStringLiteral("kept")));
    dialogs.answerMessage(shell::MsgAnswer::No);
    dialogs.cancelSave(); // asked for another name
    click(w.cmdEditPreview[2]);
    EXPECT_EQ(readFile(list), QByteArray("keep me"));
    dialogs.answerSave(dir.filePath(QStringLiteral("kept")));
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    click(w.cmdEditPreview[2]);
    EXPECT_TRUE(readFile(list).startsWith("\"1\",\"flip\""));

    // A file that holds no task changes none of the lists.
    const QString damaged = dir.filePath(QStringLiteral("damaged.tbf"));
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\"not\",\"a task\"\r\n");
    bad.close();
    dialogs.answerOpen(damaged);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    click(w.cmdEditPreview[1]);
    EXPECT_EQ(w.lvEditBatch.rowCount(), 2);
    EXPECT_TRUE(dialogs.messageTexts().last().startsWith("Error opening task basket!"));

    // Original image empties the basket after its question.
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    click(w.cmdOriginalImage);
    EXPECT_EQ(w.lvEditBatch.rowCount(), 0);
    EXPECT_EQ(previewSize(), QSize(120, 80));
    EXPECT_FALSE(w.cmdOriginalImage->isEnabled());
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(EditViewTest, TheStatusBarTellsTheSizeOfThePictureLeftWhenTheBasketLosesARow) {
    writePhoto(QStringLiteral("tall.jpg"), 120, 160);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    const auto sizeTold = [&] {
        return w.sbPanel(QStringLiteral("resolution"))
            ->text()
            .section(QStringLiteral("     "), 0, 0);
    };
    const auto selectRow = [&] {
        QTest::mouseClick(w.lvEditPreview->viewport(), Qt::LeftButton, {},
                          w.lvEditPreview->visualRect(w.lvEditPreviewModel.index(0, 0)).center());
    };
    const struct {
        const char* road;
        std::function<void()> remove;
    } roads[] = {
        {"the Delete key",
         [&] {
             selectRow();
             QTest::keyClick(w.lvEditPreview, Qt::Key_Delete);
         }},
        {"the tool bar",
         [&] {
             selectRow();
             click(w.cmdEditPreview[3]);
         }},
        {"Original image",
         [&] {
             dialogs.answerMessage(shell::MsgAnswer::Yes);
             click(w.cmdOriginalImage);
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        chooseTask(QStringLiteral("Crop"));
        CropPanel& crop = *panels().picCrop;
        crop.optCropSelect[1]->click(); // typed in
        typeOver(crop.txtCropRight, QStringLiteral("100"));
        typeOver(crop.txtCropBot, QStringLiteral("70"));
        click(w.cmdOK);
        ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
        EXPECT_EQ(sizeTold(), QStringLiteral("100 x 70 x 24"));
        r.remove();
        EXPECT_EQ(w.lvEditBatch.rowCount(), 0);
        EXPECT_EQ(previewSize(), QSize(120, 160));
        EXPECT_EQ(sizeTold(), QStringLiteral("120 x 160 x 24"));
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(EditViewTest, RedEyeCorrectionBecomesPartOfTheConfirmedImageWithoutARow) {
    // Red pupils in a grey face.
    ImageBox box;
    QImage face(120, 80, QImage::Format_RGB32);
    face.fill(QColor(180, 170, 160));
    for (int y = 30; y < 40; ++y)
        for (int x = 40; x < 50; ++x)
            face.setPixel(x, y, qRgb(220, 20, 30));
    ASSERT_TRUE(box.setBitmapHandle(face));
    ASSERT_TRUE(box.SaveFile(photos + QStringLiteral("/face.png")));
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    w.ibMainBox.setAutoZoom(false);
    w.ibMainBox.setZoom(100);
    w.subResize();
    chooseTask(QStringLiteral("RedEye"));
    EXPECT_FALSE(w.cmdApply->isEnabled());
    click(panels().picRedEye->chkRedEye);
    QTest::mousePress(w.ibMain, Qt::LeftButton, {}, QPoint(35, 25));
    QTest::mouseMove(w.ibMain, QPoint(55, 45));
    QTest::mouseRelease(w.ibMain, Qt::LeftButton, {}, QPoint(55, 45));
    EXPECT_FALSE(panels().picRedEye->chkRedEye->isChecked());
    click(w.cmdApply);
    const QRgb pupil = w.ibMainBox.Picture().pixel(45, 35);
    EXPECT_LT(qRed(pupil), 150);
    click(w.cmdOK);
    EXPECT_EQ(w.lvEditBatch.rowCount(), 0);
    EXPECT_EQ(modProcessTasks::gConfirmedImage.pixel(45, 35), pupil);
}
