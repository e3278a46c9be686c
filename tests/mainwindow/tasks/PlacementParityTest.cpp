// Text and watermarks placed in the edit view land where the preview put them also in the batch's
// files: the same window, the confirmed list, a real batch, the written JPEG decoded again.
#include "EditViewFixture.h"
#include "ImageBoxView.h"
#include "JpegFixtures.h"
#include "ListBatch.h"
#include "MainWindowOutputs.h"
#include "TaskListRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <functional>
#include <sys/stat.h>

namespace {

// The smallest rectangle holding every pixel that `wanted` picks.
QRect boundsOf(const QImage& image, const std::function<bool(QRgb)>& wanted) {
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (wanted(image.pixel(x, y)))
                found |= QRect(x, y, 1, 1);
    return found;
}

bool dark(QRgb c) {
    return qGray(c) < 110;
}

bool red(QRgb c) {
    return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90;
}

void writeWhite(const QString& path, QSize size) {
    QImage white(size, QImage::Format_RGB32);
    white.fill(Qt::white);
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(white));
    box.JpegQuality = 95;
    ASSERT_TRUE(box.SaveFile(path));
}

class PlacementParityTest : public EditViewTest {
  protected:
    // Shows the only photo of the folder, puts it into the basket and opens the edit view.
    frmMain& startWithBasket() {
        frmMain& w = start();
        subPlugOutputCommands(w);
        w.lvFolder->selectAll();
        QTest::mouseClick(w.cmdAddToQueue, Qt::LeftButton);
        EXPECT_EQ(w.lvPagesModel.rowCount(), w.lvFolderModel.rowCount());
        click(w.CmdPreviewEdit);
        return w;
    }

    // Leaves the edit view, runs the JPEG batch with the confirmed list into a fresh folder and
    // gives the one file it wrote, decoded; the edit view is open again with the list emptied.
    QImage runBatch(const QString& name) {
        frmMain& w = *window;
        click(w.cmdOK); // Finish
        EXPECT_EQ(w.fncViewState(), frmMain::ViewState::Explorer);
        const QString out = dir.filePath(name);
        QDir().mkpath(out);
        EXPECT_TRUE(fncRunListBatch(w, dialogs, out));
        const QStringList written = QDir(out).entryList(QDir::Files);
        EXPECT_EQ(written.size(), 1) << dialogs.messageTexts().join("; ").toStdString();
        click(w.CmdPreviewEdit);
        dialogs.answerMessage(shell::MsgAnswer::Yes); // the unsaved list may go
        click(w.cmdEditPreview[0]);                   // a new, empty list
        return written.isEmpty() ? QImage() : QImage(out + QLatin1Char('/') + written.first());
    }

    // White words of 28 points on an opaque dark box: the box shows the text's line, which the
    // glyphs' own ink stops short of by the font's leading and descent.
    void setBoxedText(TextPanel& text, const QString& words) {
        text.txtDraw->setPlainText(words);
        text.comboFontSize->setCurrentText(QStringLiteral("28"));
        dialogs.answerColor(Qt::white);
        QTest::mouseClick(text.cmdTextColor, Qt::LeftButton);
        if (text.chkTransparent->isChecked())
            text.chkTransparent->click();
        dialogs.answerColor(QColor(40, 40, 90));
        QTest::mouseClick(text.cmdTextBackground, Qt::LeftButton);
    }

    // The size of the line a text record draws, measured in its font.
    static QSize lineOf(const TaskRecord& record) {
        ImageBox measure;
        measure.TextFont.Name = record.p[5];
        measure.TextFont.Size = record.p[6].toInt();
        return {measure.TextWidth(record.p[14]), measure.TextHeight(record.p[14])};
    }

    // Keeps the two pictures of a failed case for a look.
    static void dumpPair(const QImage& preview, const QImage& output, int index) {
        const QString tag = QStringLiteral("-%1").arg(index);
        ADD_FAILURE() << testsupport::dumpImage(preview, "preview" + tag).toStdString() << " "
                      << testsupport::dumpImage(output, "output" + tag).toStdString();
    }

    // A real click with the pointer moving there first, as the user's hand does.
    void clickPreview(QPoint at) {
        QTest::mouseMove(window->ibMain, at);
        QTest::mouseClick(window->ibMain, Qt::LeftButton, {}, at);
    }

    // Chooses the watermark task with the picture `logo`, opaque, placed once at the point of
    // the preview clicked.
    WatermarkPanel& placeWatermark(const QString& logo, QPoint click) {
        chooseTask(QStringLiteral("Watermark"));
        WatermarkPanel& p = *panels().picWatermark;
        dialogs.answerOpen(logo);
        QTest::mouseClick(p.cmdSelectMerge, Qt::LeftButton);
        p.cboMergeStyle->setCurrentIndex(0); // Single
        if (p.chkWatermarkTransparent->isChecked())
            p.chkWatermarkTransparent->click();
        p.sldWatermarkTransparency->setValue(0);
        QTest::mouseClick(p.location.chkSelectLocation, Qt::LeftButton);
        clickPreview(click);
        return p;
    }
};

} // namespace

TEST_F(PlacementParityTest, TextOnTheGridAndAtAPickedPointLandsAlikeInPreviewAndBatch) {
    writeWhite(photos + QStringLiteral("/white.jpg"), QSize(400, 300));
    frmMain& w = startWithBasket();
    ASSERT_EQ(QSize(w.ibMainBox.ViewWidth(), w.ibMainBox.ViewHeight()), QSize(400, 300))
        << "shown at its own size";
    TextPanel& text = *panels().picText;
    const QString words = QStringLiteral("HQgy");
    struct Case {
        const char* name;
        std::function<void()> options;
        // Where the text's box must stand, given its width and height.
        std::function<QRect(QSize)> box;
    };
    const Case cases[] = {
        {"bottom right, right-aligned",
         [&] {
             text.cboPosition->setCurrentIndex(8);
             text.OptTextOrientation[0]->click();
             text.OptTextAlignment[2]->click();
         },
         [](QSize t) { return QRect(400 - t.width(), 300 - t.height(), t.width(), t.height()); }},
        {"bottom right, vertical",
         [&] {
             text.cboPosition->setCurrentIndex(8);
             text.OptTextOrientation[1]->click();
         },
         [](QSize t) { return QRect(400 - t.height(), 300 - t.width(), t.height(), t.width()); }},
        {"picked point",
         [&] {
             text.cboPosition->setCurrentIndex(9);
             QTest::mouseClick(text.location.chkSelectLocation, Qt::LeftButton);
             clickPreview(QPoint(120, 200));
             EXPECT_EQ(text.location.lblSelectLocation->text(), QStringLiteral("X-120; Y-200"));
         },
         // From the point, the line's middle on it: half the text's height in pixels.
         [](QSize t) {
             return QRect(120, modConvert::fncRoundClamped(200 - t.height() / 2.0), t.width(),
                          t.height());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooseTask(QStringLiteral("Text"));
        setBoxedText(text, words);
        c.options();
        click(w.cmdApply);
        const QImage preview = w.ibMainBox.Picture();
        click(w.cmdOK);
        ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
        const TaskRecord record = fncTaskRecordAt(w.lvEditBatch, 0);
        const QSize line = lineOf(record);
        EXPECT_GT(line.height(), 28) << "a 28-point line is taller than 28 pixels";
        const QRect expected = c.box(line);

        const QImage output = runBatch(QStringLiteral("out-%1").arg(&c - cases));
        ASSERT_EQ(output.size(), QSize(400, 300));
        EXPECT_EQ(boundsOf(preview, dark), expected);
        const QRect written = boundsOf(output, dark);
        for (auto edge : {&QRect::left, &QRect::top, &QRect::right, &QRect::bottom})
            EXPECT_NEAR((written.*edge)(), (expected.*edge)(), 1);
        // The words themselves are drawn in that box.
        EXPECT_FALSE(
            boundsOf(preview.copy(expected), [](QRgb p) { return qGray(p) > 200; }).isEmpty());
        if (HasFailure())
            dumpPair(preview, output, int(&c - cases));
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(PlacementParityTest, WatermarkPlacedByAClickLandsAlikeInPreviewAndBatch) {
    const QSize mark(40, 30);
    const QString logo = writeSolidPicture(QStringLiteral("logo.png"), mark, QColor(230, 20, 30));
    struct Case {
        const char* name;
        QSize photo;
        QPoint click; // on the preview as shown
        bool scaled;
    };
    const Case cases[] = {
        {"fitted, larger than the view", {2000, 1500}, {150, 100}, true},
        {"at its own size", {300, 200}, {150, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (window) {
            if (window->tasks()->basket().fncHasUnsavedRows())
                dialogs.answerMessage(shell::MsgAnswer::No); // closing drops the list
            dialogs.answerMessage(shell::MsgAnswer::No);     // and the photos added to the basket
            window->close();
            window.reset();
        }
        QDir(photos).removeRecursively();
        QDir().mkpath(photos);
        writeWhite(photos + QStringLiteral("/white.jpg"), c.photo);
        frmMain& w = startWithBasket();
        const QSize view(w.ibMainBox.ViewWidth(), w.ibMainBox.ViewHeight());
        ASSERT_EQ(previewSize(), c.photo) << "the preview holds the whole photo";
        ASSERT_EQ(view != c.photo, c.scaled) << view.width() << " x " << view.height();
        const QPoint expected(
            modConvert::fncRoundClamped(double(c.photo.width()) / view.width() * c.click.x()),
            modConvert::fncRoundClamped(double(c.photo.height()) / view.height() * c.click.y()));

        WatermarkPanel& p = placeWatermark(logo, c.click);
        EXPECT_FALSE(p.location.chkSelectLocation->isChecked()) << "the release ends the picking";
        click(w.cmdApply);
        EXPECT_EQ(boundsOf(w.ibMainBox.Picture(), red), QRect(expected, mark));
        // Previewed again with other options: the same point, not converted a second time.
        p.sldWatermarkTransparency->setValue(10);
        click(w.cmdApply);
        const QImage preview = w.ibMainBox.Picture();
        click(w.cmdOK);
        ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
        const TaskRecord record = fncTaskRecordAt(w.lvEditBatch, 0);
        EXPECT_EQ((QStringList{record.p[2], record.p[6], record.p[5]}),
                  (QStringList{"1", QString::number(expected.x()), QString::number(expected.y())}))
            << "style Single at the image point";

        const QImage output = runBatch(QStringLiteral("out-%1").arg(&c - cases));
        ASSERT_EQ(output.size(), c.photo);
        EXPECT_EQ(boundsOf(preview, red), QRect(expected, mark));
        const QRect written = boundsOf(output, red);
        EXPECT_NEAR(written.left(), expected.x(), 1);
        EXPECT_NEAR(written.top(), expected.y(), 1);
        EXPECT_NEAR(written.width(), mark.width(), 2);
        EXPECT_NEAR(written.height(), mark.height(), 2);
        if (HasFailure())
            dumpPair(preview, output, int(&c - cases));
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// A list made on one photo, run over a panorama and a portrait stored turned: the text and the
// logo placed with the mouse stand at the same share of each photo as where they were picked.
TEST_F(PlacementParityTest, MarksPlacedByAClickKeepTheirShareOfAPanoramaAndAPortrait) {
    writeWhite(photos + QStringLiteral("/a-design.jpg"), QSize(1668, 1270));
    writeWhite(photos + QStringLiteral("/b-panorama.jpg"), QSize(1600, 400));
    QImage upright(300, 400, QImage::Format_RGB32);
    upright.fill(Qt::white);
    QFile portrait(photos + QStringLiteral("/c-portrait.jpg"));
    ASSERT_TRUE(portrait.open(QIODevice::WriteOnly));
    portrait.write(testsupport::orientedJpeg(upright, 6));
    portrait.close();
    const QString logo =
        writeSolidPicture(QStringLiteral("logo.png"), QSize(120, 40), QColor(230, 20, 30));

    frmMain& w = startWithBasket();
    ASSERT_EQ(w.lvPagesModel.rowCount(), 3);
    ASSERT_EQ(previewSize(), QSize(1668, 1270)) << "the list is made on the design photo";
    const QSize view(w.ibMainBox.ViewWidth(), w.ibMainBox.ViewHeight());
    ASSERT_NE(view, previewSize()) << "shown fitted";
    const auto shown = [&](double x, double y) {
        return QPoint(qRound(x * view.width()), qRound(y * view.height()));
    };

    chooseTask(QStringLiteral("Text"));
    TextPanel& text = *panels().picText;
    setBoxedText(text, QStringLiteral("HQgy"));
    text.cboPosition->setCurrentIndex(9);
    QTest::mouseClick(text.location.chkSelectLocation, Qt::LeftButton);
    clickPreview(shown(0.2, 0.85));
    click(w.cmdOK);
    placeWatermark(logo, shown(0.68, 0.1));
    click(w.cmdOK);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 2);
    const TaskRecord textRow = fncTaskRecordAt(w.lvEditBatch, 0);
    const TaskRecord logoRow = fncTaskRecordAt(w.lvEditBatch, 1);
    EXPECT_EQ(textRow.p[1], QStringLiteral("1668x1270"));
    EXPECT_EQ(logoRow.p[8], QStringLiteral("1668x1270"));
    // The shares where they were picked: the text's left end and the middle of its line, the
    // logo's corner.
    const QSize line = lineOf(textRow);
    const QPointF textShare(textRow.p[15].toDouble() / 1668,
                            (textRow.p[16].toDouble() + line.height() / 2.0) / 1270);
    const QPointF logoShare(logoRow.p[6].toDouble() / 1668, logoRow.p[5].toDouble() / 1270);

    click(w.cmdOK); // Finish
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ASSERT_TRUE(fncRunListBatch(w, dialogs, out));
    for (const char* name : {"a-design.jpg", "b-panorama.jpg", "c-portrait.jpg"}) {
        SCOPED_TRACE(name);
        const QImage output(out + QLatin1Char('/') + QLatin1String(name));
        ASSERT_FALSE(output.isNull());
        // The text's dark blue box, told apart from the red logo.
        const QRect words = boundsOf(output, [](QRgb c) { return dark(c) && qRed(c) < 120; });
        EXPECT_NEAR(words.left(), textShare.x() * output.width(), 1.5);
        EXPECT_NEAR((words.top() + words.bottom() + 1) / 2.0, textShare.y() * output.height(), 1.5);
        EXPECT_NEAR(words.height(), line.height(), 2) << "the line keeps its size";
        const QRect mark = boundsOf(output, red);
        EXPECT_NEAR(mark.left(), logoShare.x() * output.width(), 1.5);
        EXPECT_NEAR(mark.top(), logoShare.y() * output.height(), 1.5);
    }
    EXPECT_EQ(QImage(out + QStringLiteral("/c-portrait.jpg")).size(), QSize(300, 400));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(PlacementParityTest, WatermarkWithoutAReadableRegularFileIsNeverConfirmed) {
    writePhoto(QStringLiteral("a.jpg"), 160, 120);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    const QImage confirmed = w.ibMainBox.Picture();
    WatermarkPanel& p = *panels().picWatermark;
    const QString moved = QStringLiteral("The last watermark image/logo file has either moved, "
                                         "renamed or deleted.\r\nPlease select an image/logo "
                                         "from disk.");
    struct Case {
        const char* name;
        std::function<void(const QString& chosen)> spoil; // nullptr: no image chosen at all
        QString message;
        bool spoiledBeforeChoosing = false;
    };
    const auto pipeInstead = [](const QString& path) {
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    };
    const Case cases[] = {
        {"no image chosen", nullptr,
         QStringLiteral("Please select an image/logo for watermarking the image.")},
        {"deleted", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, moved},
        {"a folder in its place",
         [](const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QDir().mkpath(path));
         },
         moved},
        {"a pipe in its place", pipeInstead, moved},
        {"a pipe chosen in the dialog", pipeInstead, moved, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooseTask(QStringLiteral("Watermark"));
        if (c.spoil) {
            const QString chosen = writeSolidPicture(QStringLiteral("logo-%1.png").arg(&c - cases),
                                                     QSize(24, 16), QColor(20, 200, 60));
            if (c.spoiledBeforeChoosing)
                c.spoil(chosen);
            dialogs.answerOpen(chosen);
            QTest::mouseClick(p.cmdSelectMerge, Qt::LeftButton);
            if (!c.spoiledBeforeChoosing)
                c.spoil(chosen);
        }
        p.cboMergeStyle->setCurrentIndex(2); // Tile: no point to pick
        const qsizetype asked = dialogs.messageTexts().size();
        dialogs.answerMessage(shell::MsgAnswer::OK);
        click(w.cmdOK);
        ASSERT_EQ(dialogs.messageTexts().size(), asked + 1);
        EXPECT_EQ(dialogs.messageTexts().last(), c.message);
        EXPECT_EQ(w.lvEditBatch.rowCount(), 0);
        EXPECT_EQ(w.lvEditModel.rowCount(), 0);
        EXPECT_TRUE(w.ibMainBox.Picture() == confirmed) << "nothing merged";
        EXPECT_EQ(w.cmdOK->text(), QStringLiteral("Confirm")) << "the panel stays for another try";
    }
    // Another image chosen, the task is confirmed.
    const QString logo =
        writeSolidPicture(QStringLiteral("logo.png"), QSize(24, 16), QColor(20, 200, 60));
    dialogs.answerOpen(logo);
    QTest::mouseClick(p.cmdSelectMerge, Qt::LeftButton);
    click(w.cmdOK);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    EXPECT_EQ(fncTaskRecordAt(w.lvEditBatch, 0).p[3], logo);
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(PlacementParityTest, TextAtAPointPickedOnAFittedPreviewLandsAlikeInPreviewAndBatch) {
    const QSize photo(1600, 1200);
    writeWhite(photos + QStringLiteral("/white.jpg"), photo);
    frmMain& w = startWithBasket();
    const QSize view(w.ibMainBox.ViewWidth(), w.ibMainBox.ViewHeight());
    ASSERT_EQ(previewSize(), photo);
    ASSERT_LT(view.width(), photo.width()) << "fitted";
    const QPoint at(200, 150);
    const QPoint point(
        modConvert::fncRoundClamped(double(photo.width()) / view.width() * at.x()),
        modConvert::fncRoundClamped(double(photo.height()) / view.height() * at.y()));

    chooseTask(QStringLiteral("Text"));
    TextPanel& text = *panels().picText;
    setBoxedText(text, QStringLiteral("Harbour"));
    text.cboPosition->setCurrentIndex(9);
    QTest::mouseClick(text.location.chkSelectLocation, Qt::LeftButton);
    clickPreview(at);
    click(w.cmdApply);
    const QImage preview = w.ibMainBox.Picture();
    click(w.cmdOK);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    const QSize line = lineOf(fncTaskRecordAt(w.lvEditBatch, 0));
    // From the image point, the line's middle on it.
    const QRect expected(point.x(), modConvert::fncRoundClamped(point.y() - line.height() / 2.0),
                         line.width(), line.height());
    const QImage output = runBatch(QStringLiteral("out"));
    ASSERT_EQ(output.size(), photo);
    EXPECT_EQ(boundsOf(preview, dark), expected);
    const QRect written = boundsOf(output, dark);
    for (auto edge : {&QRect::left, &QRect::top, &QRect::right, &QRect::bottom})
        EXPECT_NEAR((written.*edge)(), (expected.*edge)(), 1);
    if (HasFailure())
        dumpPair(preview, output, 0);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}
