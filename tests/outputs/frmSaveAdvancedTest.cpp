// The interactive save window driven through its real controls: every format saved and read back
// by a second reader, the size figure against the file, the name rule, failures, the settings it
// keeps, the quality box, and the two views' zoom, scroll bars and panning.
#include "frmSaveAdvanced.h"

#include "JpegFixtures.h"
#include "SaveAdvancedModel.h"
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "modINI.h"

#include <QAction>
#include <QCheckBox>
#include <QColorSpace>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A photo-like picture: a colour ramp with a flat white patch to make transparent.
QImage samplePicture(int width = 160, int height = 120) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) % 256));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class SaveAdvancedFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
        ASSERT_TRUE(folder.isValid());
    }
    static setup::InteractiveSaveSettings& record() {
        return modINI::gSetup.InteractiveSaveSettings;
    }
    // The encoding runs off the GUI thread: its result is in once the window says so.
    static void settle(frmSaveAdvanced& dialog) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.fncEncoding(); }, 60000));
    }
    static void chooseFormat(frmSaveAdvanced& dialog, const char* text) {
        dialog.cboFormat->setCurrentIndex(modSaveAdvanced::fncFormatPosition(text));
        settle(dialog);
    }
    static void chooseDepth(frmSaveAdvanced& dialog, const char* entry) {
        const int position = dialog.cboColorFormat->findText(QString::fromLatin1(entry));
        ASSERT_GE(position, 0) << entry;
        dialog.cboColorFormat->setCurrentIndex(position);
        emit dialog.cboColorFormat->activated(position);
        settle(dialog);
    }
    // "Save Optimized" with the name the user types; the file is written beside the window.
    QString save(frmSaveAdvanced& dialog, const QString& typed) {
        settle(dialog);
        dialogs.answerSave(typed);
        QTest::mouseClick(dialog.cmdSave, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.fncSaving(); }, 60000));
        return typed;
    }

    QTemporaryDir folder;
    shell::ScriptedDialogService dialogs;
};

TEST(SaveAdvancedModel, FiguresAndCodes) {
    using namespace modSaveAdvanced;
    const std::pair<std::int64_t, const char*> sizes[] = {{1536, "2 KB"},
                                                          {2560, "2 KB"},
                                                          {511, "0 KB"},
                                                          {3584, "4 KB"},
                                                          {std::int64_t(5) << 30, "5120 MB"},
                                                          {40 * 1024 * 1024, "40 MB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(fncSizeText(bytes), QString::fromLatin1(text)) << bytes;
    EXPECT_EQ(fncZoomText(12.5), "12%");
    EXPECT_EQ(fncZoomText(13.5), "14%");
    EXPECT_EQ(fncColorFormatCode("gif", 4), 5); // "Monochrome"
    EXPECT_EQ(fncColorFormatCode("wbmp", 3), 6);
    EXPECT_EQ(fncColorFormatCode("jpg", 1), 2);
    EXPECT_EQ(fncColorFormatCode("png", 1), 1);
    EXPECT_EQ(fncNameWithExtension("photo", "jpg"), "photo.jpg");
    EXPECT_EQ(fncNameWithExtension("photo.jpg", "jpg"), "photo.jpg");
    EXPECT_EQ(fncNameWithExtension("PHOTO.JPG", "jpg"), "PHOTO.JPG");
    EXPECT_EQ(fncNameWithExtension("photo.gif", "jpg"), "photo.gif.jpg");
}

TEST_F(SaveAdvancedFixture, OpensOnTheDefaults) {
    frmSaveAdvanced dialog(samplePicture());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Save with interactive preview");
    EXPECT_EQ(dialog.cboFormat->currentText(), "JPG");
    EXPECT_EQ(dialog.cboColorFormat->currentText(), "24 bit (true color)");
    EXPECT_TRUE(dialog.optJPGEncoding[0]->isChecked());
    EXPECT_EQ(dialog.sldJPGQuality->value(), 80);
    EXPECT_EQ(dialog.txtJPGQuality->text(), "80");
    EXPECT_TRUE(dialog.picFrameJPG->isVisible());
    EXPECT_FALSE(dialog.picFrameGIF->isVisible());
    EXPECT_EQ(dialog.cmdZoom->text(), "   Best Fit");
    EXPECT_TRUE(dialog.mnuPreview[0]->isChecked());
    EXPECT_EQ(dialog.width(), 9500 / 15);
    settle(dialog);
    EXPECT_EQ(dialog.sbPanels["resolution"]->text(), "160 x 120");
    EXPECT_EQ(dialog.sbPanels["format"]->text(), "JPG");
    EXPECT_TRUE(dialog.sbPanels["size"]->text().startsWith("Optimized size - "));
}

// Every format saved with its options and read back by another program.
TEST_F(SaveAdvancedFixture, EveryFormatSavesWhatTheSecondReaderSees) {
    struct Case {
        const char* format;
        std::function<void(frmSaveAdvanced&)> options;
        QString program;
        QStringList arguments; // the file's path is appended
        QString expected;      // found in the reader's output
    };
    const Case cases[] = {
        {"bmp", [](frmSaveAdvanced& d) { chooseDepth(d, "16 Colors"); }, "file", {}, "x 4"},
        {"gif",
         [](frmSaveAdvanced& d) {
             d.optGIFCompression[1]->click();
             d.chkGIFTransparent->click();
         },
         "identify",
         {"-format", "%[channels] %C\\n"},
         "a LZW"},
        {"gif",
         [](frmSaveAdvanced& d) { d.optGIFCompression[0]->click(); },
         "identify",
         {"-format", "%m\\n"},
         "GIF"},
        {"jpg",
         [](frmSaveAdvanced& d) {
             d.optJPGEncoding[1]->click();
             d.sldJPGQuality->setValue(55);
         },
         "file",
         {},
         "progressive"},
        {"jpg",
         [](frmSaveAdvanced& d) { chooseDepth(d, "256 Grayscale"); },
         "file",
         {},
         "components 1"},
        {"pcx", {}, "file", {}, "PCX"},
        {"png",
         [](frmSaveAdvanced& d) { d.chkPNGTransparent->click(); },
         "identify",
         {"-format", "%A\\n"},
         "True"},
        {"wbmp", {}, "identify", {"-format", "%m %z\\n"}, "WBMP 1"},
        {"psd", {}, "file", {}, "Photoshop"},
        {"tif",
         [](frmSaveAdvanced& d) {
             d.cboTIFFCompression->setCurrentIndex(1);
             emit d.cboTIFFCompression->activated(1);
         },
         "tiffinfo",
         {},
         "PackBits"},
        {"tif",
         [](frmSaveAdvanced& d) {
             chooseDepth(d, "Monochrome B/W");
             d.cboTIFFCompression->setCurrentIndex(2);
             emit d.cboTIFFCompression->activated(2);
         },
         "tiffinfo",
         {},
         "CCITT Group 4"},
        {"pdf", {}, "pdfinfo", {}, "Pages:           1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.expected.toStdString());
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
        frmSaveAdvanced dialog(samplePicture());
        dialog.show();
        chooseFormat(dialog, c.format);
        if (c.options)
            c.options(dialog);
        const QString name = folder.filePath(QStringLiteral("photo%1").arg(++n));
        save(dialog, name);
        const QString path = name + "." + c.format;
        ASSERT_TRUE(QFileInfo::exists(path)) << dialogs.messageTexts().join("; ").toStdString()
                                             << dialog.lblSize->toolTip().toStdString();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messageTexts().join("; ").toStdString()
                                                << dialog.lblSize->toolTip().toStdString();
        EXPECT_EQ(dialog.lblSize->text(), modSaveAdvanced::fncSizeText(QFileInfo(path).size()));
        EXPECT_TRUE(dialog.ibOptimizedBox.HasImage());
        EXPECT_EQ(dialog.sbPanels["format"]->text(), QString::fromLatin1(c.format).toUpper());
        EXPECT_EQ(dialogs.saves.last().title, "Save Optimized image");
        EXPECT_TRUE(run(c.program, c.arguments + QStringList{path}).contains(c.expected))
            << run(c.program, c.arguments + QStringList{path}).toStdString();
    }
}

TEST_F(SaveAdvancedFixture, TheNameKeepsItsOwnExtensionAndFailuresAreReported) {
    frmSaveAdvanced dialog(samplePicture());
    dialog.show();
    save(dialog, folder.filePath("photo.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("photo.jpg")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("photo.jpg.jpg")));

    // A folder the program may not write into (a path through a file where root may write all).
    QString blocked = folder.filePath("locked");
    QDir().mkpath(blocked);
    QFile::setPermissions(blocked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (geteuid() == 0) {
        QFile plain(folder.filePath("plain"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        blocked = plain.fileName();
    }
    dialogs.answerMessage(shell::MsgAnswer::OK);
    save(dialog, blocked + "/photo");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains("could not be saved"));
    EXPECT_TRUE(dialog.isVisible()); // the window stays for another try
    QFile::setPermissions(folder.filePath("locked"),
                          QFileDevice::WriteOwner | QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A disk that fills up: the system's reason is told and no cut file is left.
    {
        const testsupport::FileSizeLimit limit(1024);
        dialogs.answerMessage(shell::MsgAnswer::OK);
        save(dialog, folder.filePath("full.jpg"));
    }
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[1].text.contains("File too large"))
        << dialogs.messages[1].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("full.jpg")));
    // Cancelled: nothing saved, nothing shown.
    dialogs.cancelSave();
    QTest::mouseClick(dialog.cmdSave, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages.size(), 2);
}

// An existing file is replaced only after a Yes, also when the typed name becomes the existing
// file's only with the extension added.
TEST_F(SaveAdvancedFixture, AnExistingFileIsReplacedOnlyAfterTheUserSaidYes) {
    const QString existing = folder.filePath("photo.jpg");
    const auto contents = [&] {
        QFile f(existing);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own photo");
    }
    frmSaveAdvanced dialog(samplePicture());
    dialog.show();
    for (const QString& typed : {folder.filePath("photo"), existing}) {
        SCOPED_TRACE(typed.toStdString());
        dialogs.answerMessage(shell::MsgAnswer::No); // then the name question again: cancelled
        save(dialog, typed);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].text.contains("already exists"));
        EXPECT_EQ(dialogs.saves.size(), 2);
        EXPECT_EQ(contents(), QByteArray("the user's own photo"));
        dialogs.messages.clear();
        dialogs.saves.clear();
    }
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    save(dialog, folder.filePath("photo"));
    EXPECT_EQ(contents(), dialog.EncodedBytes());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("photo.jpg.jpg")));
}

// What "Save Optimized" writes keeps the photo's EXIF, IPTC, XMP and colour profile where the
// format holds them, as a batch output does.
TEST_F(SaveAdvancedFixture, TheSavedFileKeepsThePhotosMetadata) {
    ImageBox camera;
    ASSERT_TRUE(camera.setBitmapHandle(samplePicture()));
    ASSERT_TRUE(camera.ExifSetTag("Model", "Field Camera 7"));
    const QString plain = folder.filePath("plain.jpg");
    ASSERT_TRUE(camera.SaveFile(plain));
    QFile plainFile(plain);
    ASSERT_TRUE(plainFile.open(QIODevice::ReadOnly));
    const QByteArray icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    testsupport::JpegExtras extras;
    extras.xmpPacket = testsupport::keywordsXmpPacket(false);
    const QString photo = folder.filePath("photo.jpg");
    {
        QFile out(photo);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(testsupport::withJpegExtras(
            testsupport::storedAsOtherProgramsLeaveIt(
                plainFile.readAll(), icc, testsupport::iptcDataset(2, 120, "Harbour at dawn")),
            extras));
    }
    ImageBox source;
    ASSERT_TRUE(source.LoadFile(photo)) << source.LastError().description.toStdString();

    frmSaveAdvanced dialog(source);
    dialog.show();
    for (const char* format : {"jpg", "tif", "png"}) {
        SCOPED_TRACE(format);
        chooseFormat(dialog, format);
        const QString path = folder.filePath(QStringLiteral("kept.") + format);
        save(dialog, path);
        const QString tags = run("exiv2", {"-pa", path});
        EXPECT_TRUE(tags.contains("Field Camera 7")) << tags.toStdString();
        EXPECT_TRUE(tags.contains("Harbour at dawn")) << tags.toStdString();
        EXPECT_TRUE(run("exiv2", {"-pX", path}).contains("<rdf:li>holiday</rdf:li>"));
        if (QLatin1String(format) == QLatin1String("jpg")) {
            // As stored: no offset the photo never stated, the JFIF density beside the EXIF one.
            EXPECT_EQ(run("exiftool", {"-s3", "-IPTC:TimeCreated", "-IPTC:DigitalCreationTime",
                                       "-JFIF:XResolution", "-JFIF:ResolutionUnit", path}),
                      "15:44:44\n15:44:44\n350\ninches\n");
        }
        if (QLatin1String(format) == QLatin1String("tif"))
            continue; // the image box writes no profile into a TIFF, in a batch neither
        QProcess profile;
        profile.start("exiv2", {"-pC", path});
        ASSERT_TRUE(profile.waitForFinished(30000));
        EXPECT_TRUE(profile.readAllStandardOutput() == icc) << "the colour profile, byte for byte";
    }
    // Saved in grey, the photo's RGB profile fits no pixel of it and is left out.
    chooseFormat(dialog, "jpg");
    chooseDepth(dialog, "256 Grayscale");
    const QString grey = save(dialog, folder.filePath("grey.jpg"));
    EXPECT_EQ(run("exiftool", {"-s3", "-ColorComponents", "-ICC_Profile:ColorSpaceData", grey}),
              "1\n");
    EXPECT_TRUE(run("exiv2", {"-pa", grey}).contains("Field Camera 7"));
}

// A PDF cannot be read back; the right view shows the picture as it went into the file, with its
// colours reduced, never the unreduced original.
TEST_F(SaveAdvancedFixture, ThePdfViewShowsThePictureAsReduced) {
    frmSaveAdvanced dialog(samplePicture());
    dialog.show();
    chooseFormat(dialog, "pdf");
    chooseDepth(dialog, "16 Colors");
    const QImage shown = dialog.ibOptimizedBox.image();
    ASSERT_EQ(shown.size(), QSize(160, 120));
    QSet<QRgb> colours;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            colours.insert(shown.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
    EXPECT_FALSE(dialog.EncodedBytes().isEmpty());
}

// Options changed while an encoding runs: the window answers, and only the last choice's result
// is taken (one encoder runs at a time, so an older result always arrives first and is dropped).
TEST_F(SaveAdvancedFixture, AResultTheUserMovedPastIsDropped) {
    frmSaveAdvanced dialog(samplePicture(1600, 1200));
    dialog.show();
    settle(dialog);
    dialog.cboFormat->setCurrentIndex(modSaveAdvanced::fncFormatPosition("png"));
    EXPECT_TRUE(dialog.fncEncoding());
    EXPECT_FALSE(dialog.cmdSave->isEnabled()); // nothing to write until the bytes are in
    EXPECT_TRUE(dialog.pbEncoding->isVisible());
    dialog.cboFormat->setCurrentIndex(modSaveAdvanced::fncFormatPosition("bmp"));
    settle(dialog);
    EXPECT_TRUE(dialog.cmdSave->isEnabled());
    EXPECT_FALSE(dialog.pbEncoding->isVisible());
    EXPECT_TRUE(dialog.EncodedBytes().startsWith("BM"));
    EXPECT_EQ(dialog.sbPanels["format"]->text(), "BMP");
}

// A large file is written beside the window, which answers meanwhile: Save is offered again
// once the file is there, and a failure is told even when the window was closed meanwhile.
TEST_F(SaveAdvancedFixture, SaveWritesBesideTheWindowAndTellsAFailureAfterItClosed) {
    frmSaveAdvanced dialog(samplePicture(1600, 1200));
    dialog.show();
    chooseFormat(dialog, "bmp");
    const QString path = folder.filePath("large.bmp");
    dialogs.answerSave(path);
    QTest::mouseClick(dialog.cmdSave, Qt::LeftButton);
    EXPECT_TRUE(dialog.fncSaving()) << "the click returns before the file is written";
    EXPECT_FALSE(dialog.cmdSave->isEnabled());
    QTest::mouseClick(dialog.cmdSave, Qt::LeftButton); // not taken while the save is under way
    EXPECT_EQ(dialogs.saves.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.fncSaving(); }, 60000));
    EXPECT_TRUE(dialog.cmdSave->isEnabled());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), dialog.EncodedBytes());

    auto* closing = new frmSaveAdvanced(samplePicture(1600, 1200));
    closing->show();
    chooseFormat(*closing, "bmp");
    dialogs.answerSave(folder.filePath("missing/large"));
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QTest::mouseClick(closing->cmdSave, Qt::LeftButton);
    closing->close(); // deletes itself
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.isEmpty(); }, 60000));
    EXPECT_TRUE(dialogs.messages[0].text.contains("could not be saved"))
        << dialogs.messages[0].text.toStdString();
}

TEST_F(SaveAdvancedFixture, ATransparentColourLeftAtItsSystemDefaultIsResolved) {
    frmSaveAdvanced dialog(samplePicture());
    dialog.show();
    chooseFormat(dialog, "gif");
    EXPECT_TRUE(modConvert::fncIsSystemColor(dialog.GifTransparentColor));
    dialog.chkGIFTransparent->click();
    settle(dialog);
    EXPECT_FALSE(dialog.EncodedBytes().isEmpty()) << dialog.lblSize->toolTip().toStdString();
    // A colour chosen in the dialog is used; a cancelled one leaves it and still computes.
    dialogs.answerColor(QColor(255, 255, 255));
    QTest::mouseClick(dialog.cmdGIFTransparentColor, Qt::LeftButton);
    EXPECT_EQ(dialog.GifTransparentColor, 0x00FFFFFFu);
    save(dialog, folder.filePath("clear"));
    EXPECT_EQ(run("identify",
                  {"-format", "%[fx:p{5,5}.a] %[fx:p{100,100}.a]", folder.filePath("clear.gif")}),
              "0 1");
    // Stored without compression the same picture takes more room than with LZW.
    const qint64 lzw = dialog.EncodedBytes().size();
    dialog.optGIFCompression[0]->click();
    settle(dialog);
    EXPECT_GT(dialog.EncodedBytes().size(), lzw);
}

TEST_F(SaveAdvancedFixture, SettingsSurviveExitButNotTheCloseBox) {
    {
        frmSaveAdvanced dialog(samplePicture());
        dialog.show();
        chooseFormat(dialog, "pcx");
        chooseDepth(dialog, "16 Grayscale");
        chooseFormat(dialog, "png");
        QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    }
    EXPECT_EQ(record().FormatIndex, 4);
    EXPECT_EQ(record().BMPColorFormat, 4);
    EXPECT_EQ(record().GIF.LZW, 1); // untouched formats are written back unchanged
    {
        frmSaveAdvanced dialog(samplePicture());
        dialog.show();
        EXPECT_EQ(dialog.cboFormat->currentText(), "PNG");
        chooseFormat(dialog, "bmp");
        EXPECT_EQ(dialog.cboColorFormat->currentText(), "16 Grayscale");
        chooseFormat(dialog, "wbmp");
        EXPECT_FALSE(dialog.picColorDepth->isVisible());
        chooseFormat(dialog, "jpg");
        dialog.sldJPGQuality->setValue(33);
        dialog.close();
    }
    EXPECT_EQ(record().JPG.Quality, 80);
}

TEST_F(SaveAdvancedFixture, TheQualityBoxClampsAndFallsBackToTheStoredQuality) {
    frmSaveAdvanced dialog(samplePicture());
    dialog.show();
    const auto focus = [](QWidget* box) {
        box->activateWindow();
        box->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    dialog.sldJPGQuality->setValue(50);
    settle(dialog);
    const QByteArray at50 = dialog.EncodedBytes();
    focus(dialog.txtJPGQuality);
    dialog.txtJPGQuality->selectAll();
    QTest::keyClick(dialog.txtJPGQuality, Qt::Key_Backspace);
    EXPECT_EQ(dialog.txtJPGQuality->text(), "80"); // the stored quality, not the slider's
    dialog.txtJPGQuality->selectAll();
    QTest::keyClicks(dialog.txtJPGQuality, "0x");
    EXPECT_EQ(dialog.txtJPGQuality->text(), "0");
    focus(dialog.cboFormat);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.sldJPGQuality->value() == 1; }));
    EXPECT_EQ(dialog.txtJPGQualityD->value(), 1);
    settle(dialog);
    EXPECT_LT(dialog.EncodedBytes().size(), at50.size());
    dialog.txtJPGQualityD->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(dialog.sldJPGQuality->value(), 2);
}

TEST_F(SaveAdvancedFixture, BothViewsZoomTogetherAndPanByTheSameAmount) {
    frmSaveAdvanced dialog(samplePicture(1200, 200)); // wider than the views, not taller
    dialog.show();
    for (QScrollBar* bar :
         {dialog.hsOriginal, dialog.vsOriginal, dialog.hsOptimized, dialog.vsOptimized})
        EXPECT_FALSE(bar->isEnabled());
    dialog.mnuPreview[1]->trigger();
    EXPECT_EQ(dialog.cmdZoom->text(), "   Actual Size");
    EXPECT_TRUE(dialog.mnuPreview[1]->isChecked());
    EXPECT_FALSE(dialog.mnuPreview[0]->isChecked());
    EXPECT_EQ(record().PreviewZoom, 1);
    EXPECT_EQ(dialog.sbPanels["zoom"]->text(), "100%");
    EXPECT_TRUE(dialog.hsOriginal->isEnabled());
    EXPECT_TRUE(dialog.hsOptimized->isEnabled());
    EXPECT_FALSE(dialog.vsOriginal->isEnabled());

    // The left bar alone moves the left view only.
    dialog.hsOriginal->setValue(30);
    EXPECT_EQ(dialog.ibOriginal->x(), -30);
    EXPECT_EQ(dialog.ibOptimized->x(), 0);
    // Dragging over the right view moves both by the same amount.
    QTest::mousePress(dialog.ibOptimized, Qt::LeftButton, {}, QPoint(200, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 60),
                     dialog.ibOptimized->mapToGlobal(QPointF(150, 60)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.ibOptimized, &move);
    QTest::mouseRelease(dialog.ibOptimized, Qt::LeftButton, {}, QPoint(150, 60));
    EXPECT_EQ(dialog.hsOriginal->value(), 80);
    EXPECT_EQ(dialog.hsOptimized->value(), 50);
    EXPECT_EQ(dialog.ibOriginal->x() - dialog.ibOptimized->x(), -30);

    frmSaveAdvanced again(samplePicture(1200, 200));
    EXPECT_EQ(again.cmdZoom->text(), "   Actual Size");
}

TEST_F(SaveAdvancedFixture, PickingTakesTheColourUnderTheMouseAndComputesOnRelease) {
    frmSaveAdvanced dialog(samplePicture());
    dialog.show();
    chooseFormat(dialog, "png");
    dialog.chkPNGpickColor->click();
    const double scale = dialog.ibOptimizedBox.Zoom() / 100.0;
    const QPoint white(int(5 * scale), int(5 * scale));
    QTest::mousePress(dialog.ibOriginal, Qt::LeftButton, {}, white);
    QTest::mouseRelease(dialog.ibOriginal, Qt::LeftButton, {}, white);
    EXPECT_FALSE(dialog.chkPNGpickColor->isChecked());
    EXPECT_EQ(dialog.PngTransparentColor, 0x00FFFFFFu);
    dialog.chkPNGTransparent->click();
    settle(dialog);
    // The picked white is clear in what was encoded; the ramp is not.
    EXPECT_EQ(qAlpha(dialog.ibOptimizedBox.image().pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(dialog.ibOptimizedBox.image().pixel(100, 100)), 255);
}

} // namespace
