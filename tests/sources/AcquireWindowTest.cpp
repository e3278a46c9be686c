// The acquisition window "Acquire" opened from the main window, scanning from SANE's test device
// through the program's own device dialog: a feeder into one multi-page TIFF and PDF, single-page
// files that a second acquisition keeps, black-and-white pages in CCITT Group 4 and a colour page
// after them without it, pages queued into the basket, a page that cannot be written, and one no
// decoder reads back.
#include "../mainwindow/MainWindowFixture.h"
#include "AcquireOptionsDialog.h"
#include "ImageBox.h"
#include "MainWindowCommands.h"
#include "ModalDriver.h"
#include "SaneTestDevice.h"
#include "ScanSessionTestAccess.h"
#include "SourceCommands.h"
#include "TestSupport.h"
#include "frmMainBrowse.h"
#include "frmTwain.h"
#include "modAppPaths.h"
#include "modSourceBasket.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int tiffPages(const QString& path) {
    return int(run("tiffinfo", {path}).count("TIFF Directory at offset"));
}

int pdfPages(const QString& path) {
    const auto match = QRegularExpression("Pages:\\s+(\\d+)").match(run("pdfinfo", {path}));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Scan {
    QString source = QString::fromLatin1(testsupport::kFeederSource);
    QString mode = QStringLiteral("Colour");
    int stopAfter = 0; // the user presses Cancel when this page has arrived (0: never)
    int dpi = 0;       // the resolution chosen in the dialog (0: the device's)
};

class AcquireWindowTest : public MainWindowTest {
  protected:
    static void SetUpTestSuite() { testsupport::subUseSaneTestDevice(); }

    void SetUp() override {
        MainWindowTest::SetUp();
        frmMain& w = start();
        subPlugSourceCommands(w);
        ASSERT_TRUE(w.cmdBatch[batchcommands::Acquire]->isEnabled());
        ASSERT_TRUE(folder.isValid());
    }

    // Opens "Acquire" with the main window's button; `user` plays the user, then Exit is pressed.
    void withAcquireWindow(const std::function<void(frmTwain&)>& user) {
        bool exited = false;
        shell::subWhenModal<frmTwain>([&](frmTwain* t) {
            user(*t);
            t->cmdExit->click();
            exited = true;
        });
        window->cmdBatch[batchcommands::Acquire]->click();
        EXPECT_TRUE(exited);
    }

    // Sets the window's file options as the user would.
    static void chooseDisk(frmTwain& t, int fileMode, const QString& format,
                           const QString& folder) {
        t.optAcquire[1]->click();
        t.optFile[fileMode]->click();
        (fileMode == 0 ? t.cboSinglepage : t.cboMultipage)->setCurrentText(format);
        t.txtFileName->setText(QStringLiteral("Twain"));
        t.txtFolder->setText(folder);
    }

    // Presses "Acquire" and answers the device dialog: source, mode, Scan, and Cancel after a page.
    static void scan(frmTwain& t, const Scan& s) {
        shell::subWhenModal<AcquireOptionsDialog>([&t, s](AcquireOptionsDialog* d) {
            d->cboSource->setCurrentText(s.source);
            d->cboMode->setCurrentText(s.mode);
            if (s.dpi > 0)
                d->cboResolution->setCurrentIndex(d->cboResolution->findData(s.dpi));
            if (s.stopAfter > 0)
                QObject::connect(&t.ibBox, &ImageBox::ImageAcquired, d, [&t, d, s] {
                    if (t.ibBox.TwainImageNumber() == s.stopAfter)
                        d->cmdCancel->click();
                });
            d->cmdScan->click();
        });
        t.cmdAcquire->click();
        ASSERT_TRUE(QTest::qWaitFor([&t] { return !t.fncBusy(); }, 60000));
    }

    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
};

} // namespace

TEST_F(AcquireWindowTest, FeederPagesBecomeOneMultiPageTiffAndPdf) {
    withAcquireWindow([&](frmTwain& t) {
        chooseDisk(t, 1, "TIF", folder.path());
        scan(t, {}); // the feeder until it is empty
        chooseDisk(t, 1, "PDF", folder.path());
        scan(t, {.stopAfter = 3});
        EXPECT_EQ(t.lblSize->text(), QStringLiteral("157 x 196"));
    });
    EXPECT_EQ(tiffPages(file("Twain.tif")), testsupport::kFeederSheets);
    EXPECT_EQ(pdfPages(file("Twain.pdf")), 3);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    // The options were stored for the next opening.
    EXPECT_EQ(modINI::gSetup.TwainSettings.AcquireMode, 1);
    EXPECT_EQ(modINI::gSetup.TwainSettings.FileMode, 1);
    EXPECT_EQ(modINI::gSetup.TwainSettings.MultiPageFormat, 1);
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// A page prints at the size it was scanned at: its file carries the scanning resolution.
TEST_F(AcquireWindowTest, PagesCarryTheResolutionTheyWereScannedAt) {
    withAcquireWindow([&](frmTwain& t) {
        chooseDisk(t, 0, "TIF", folder.path());
        scan(t, {.source = "Flatbed", .dpi = 50});
        scan(t, {.source = "Flatbed", .dpi = 100});
        chooseDisk(t, 1, "PDF", folder.path());
        scan(t, {.source = "Flatbed", .dpi = 100});
    });
    for (const auto& [name, dpi] : {std::pair{"Twain1.tif", 50}, std::pair{"Twain2.tif", 100}}) {
        const QString info = run("tiffinfo", {file(name)});
        EXPECT_TRUE(info.contains(QStringLiteral("Resolution: %1, %1 pixels/inch").arg(dpi)))
            << name << info.toStdString();
    }
    // 100 dpi: the page's width in points is its pixels at 72 points to the inch.
    ImageBox page;
    ASSERT_TRUE(page.LoadFile(file("Twain2.tif")));
    const QString size = run("pdfinfo", {file("Twain.pdf")});
    const auto match = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)").match(size);
    ASSERT_TRUE(match.hasMatch()) << size.toStdString();
    EXPECT_NEAR(match.captured(1).toDouble(), page.ImageWidth() * 72.0 / 100, 0.5);
    EXPECT_NEAR(match.captured(2).toDouble(), page.ImageHeight() * 72.0 / 100, 0.5);
}

TEST_F(AcquireWindowTest, ASecondAcquisitionKeepsTheSinglePageFilesOfTheFirst) {
    QList<QByteArray> first;
    withAcquireWindow([&](frmTwain& t) {
        chooseDisk(t, 0, "JPG", QStringLiteral("/elsewhere"));
        dialogs.answerFolder(folder.path()); // chosen with Browse: no trailing separator
        t.cmdBrowse->click();
        EXPECT_EQ(t.txtFolder->text(), folder.path());
        ASSERT_FALSE(t.chkOverwrite->isChecked());
        scan(t, {.stopAfter = 3});
        for (int n = 1; n <= 3; ++n)
            first << contents(file(QStringLiteral("Twain%1.jpg").arg(n)));
        scan(t, {.source = "Flatbed", .mode = "Grey"});
    });
    for (int n = 1; n <= 3; ++n) {
        EXPECT_FALSE(first[n - 1].isEmpty());
        EXPECT_EQ(contents(file(QStringLiteral("Twain%1.jpg").arg(n))), first[n - 1]) << n;
    }
    QImage fourth(file("Twain4.jpg"));
    ASSERT_FALSE(fourth.isNull());
    EXPECT_EQ(fourth.size(), QSize(157, 196));
    EXPECT_TRUE(fourth.isGrayscale());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(AcquireWindowTest, BlackAndWhitePagesAreStoredInGroup4AndAColourPageAfterThemIsNot) {
    withAcquireWindow([&](frmTwain& t) {
        chooseDisk(t, 1, "TIF", folder.path());
        scan(t, {.mode = "Black and white", .stopAfter = 2});
        scan(t, {.source = "Flatbed", .mode = "Colour"});
    });
    const QString lineart = run("tiffinfo", {file("Twain.tif")});
    EXPECT_EQ(lineart.count("CCITT Group 4"), 2) << lineart.toStdString();
    // The earlier file is kept; the colour acquisition starts a file of its own.
    const QString colour = run("tiffinfo", {file("Twain_2.tif")});
    EXPECT_EQ(colour.count("TIFF Directory at offset"), 1);
    EXPECT_FALSE(colour.contains("CCITT")) << colour.toStdString();
    EXPECT_TRUE(colour.contains("Samples/Pixel: 3")) << colour.toStdString();
}

TEST_F(AcquireWindowTest, QueuedPagesBecomeBasketRowsWithThumbnails) {
    withAcquireWindow([&](frmTwain& t) {
        t.optAcquire[0]->click();
        EXPECT_FALSE(t.picSave->isVisible());
        scan(t, {.stopAfter = 2});
        // The fit menu switches the view between the whole page and its actual size.
        t.mnuFit[1]->trigger();
        EXPECT_FALSE(t.ibBox.AutoZoom());
        EXPECT_TRUE(t.cmdfit->text().endsWith(QStringLiteral("Actual Size")));
        t.mnuFit[1]->trigger(); // already chosen: nothing changes
        EXPECT_TRUE(t.mnuFit[1]->isChecked());
        EXPECT_FALSE(t.mnuFit[0]->isChecked());
        t.mnuFit[0]->trigger();
        EXPECT_TRUE(t.ibBox.AutoZoom());
    });
    const QStandardItemModel& rows = window->lvPagesModel;
    ASSERT_EQ(rows.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QString path = rows.index(row, 4).data().toString();
        EXPECT_EQ(QFileInfo(path).absolutePath(),
                  QDir(modAppPaths::fncAcquiredFolder()).absolutePath());
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QString::number(row + 1) + "_"));
        EXPECT_EQ(rows.index(row, 1).data().toString(), QStringLiteral("157 x 196"));
        const QImage thumbnail = rows.item(row, 0)->data(Qt::DecorationRole).value<QImage>();
        EXPECT_EQ(thumbnail.size(), window->browse()->basket().thumbSize);
        EXPECT_FALSE(thumbnail.allGray()); // the colour pattern, not a blank box
    }
    // The last page is the current image, once decoded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->browse()->fncPreviewSettled(); },
                                testsupport::kWorkerWaitMs));
    EXPECT_EQ(window->browse()->fncShownFile(), rows.index(1, 4).data().toString());
    EXPECT_EQ(window->ibMainBox.ImageWidth(), 157);
}

// Cancel during a feeder scan into the basket stops before the next page, whether the click comes
// while the scanner is slow to send that page, or while the window is still busy with a page and
// the scanner has sent the following ones already: the pages before the click are in the basket,
// none after it, and the window is free again at once (a second on a loaded machine).
TEST_F(AcquireWindowTest, CancelDuringAFeederScanStopsBeforeTheNextPage) {
    const struct {
        const char* when;
        bool slowScanner; // each page trickles in over most of a second
        int cancelAt;     // the user clicks Cancel once this page has arrived
    } cases[] = {{"while the scanner sends the next page", true, 3},
                 {"while the window is busy with a page", false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        window->browse()->basket().subClearRows();
        QElapsedTimer sinceClick;
        withAcquireWindow([&](frmTwain& t) {
            t.optAcquire[0]->click();
            shell::subWhenModal<AcquireOptionsDialog>([&](AcquireOptionsDialog* d) {
                d->cboSource->setCurrentText(QString::fromLatin1(testsupport::kFeederSource));
                using Access = scanner::ScanSessionTestAccess;
                ASSERT_TRUE(c.slowScanner ? Access::slowDown(d->session(), 16384, 150000)
                                          : Access::fullSpeed(d->session()));
                QPushButton* cancel = d->cmdCancel;
                QObject::connect(&t.ibBox, &ImageBox::ImageAcquired, d, [&, d, cancel] {
                    if (t.ibBox.TwainImageNumber() != c.cancelAt)
                        return;
                    const auto click = [&sinceClick, cancel] {
                        sinceClick.start();
                        QTest::mouseClick(cancel, Qt::LeftButton);
                    };
                    if (c.slowScanner) {
                        // The user reads "Page 3 received", then clicks.
                        QTimer::singleShot(200, cancel, click);
                        return;
                    }
                    // The window takes its time over this page while the scanner sends the
                    // next ones; the click comes before it is done.
                    QElapsedTimer busy;
                    busy.start();
                    while (Access::pagesWaiting(d->session()) < 2 && busy.elapsed() < 20000)
                        QThread::msleep(10);
                    ASSERT_GE(Access::pagesWaiting(d->session()), 2);
                    const QPoint centre = cancel->rect().center();
                    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                        QCoreApplication::postEvent(
                            cancel, new QMouseEvent(type, centre, cancel->mapToGlobal(centre),
                                                    Qt::LeftButton, Qt::LeftButton, {}));
                    sinceClick.start();
                });
                d->cmdScan->click();
            });
            t.cmdAcquire->click();
            ASSERT_TRUE(QTest::qWaitFor([&t] { return !t.fncBusy(); }, 60000));
            EXPECT_LT(sinceClick.elapsed(), 2000);
        });
        EXPECT_EQ(window->lvPagesModel.rowCount(), c.cancelAt);
    }
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(AcquireWindowTest, APageThatCannotBeWrittenStopsTheAcquisition) {
    QFile blocker(file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    int pages = 0;
    withAcquireWindow([&](frmTwain& t) {
        chooseDisk(t, 0, "PNG", file("blocker/scans"));
        QObject::connect(&t.ibBox, &ImageBox::ImageAcquired, &t, [&] { ++pages; });
        scan(t, {});
    });
    EXPECT_LT(pages, testsupport::kFeederSheets);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith("Page 1 could not be saved"));
}

// Capture and scanning hand the file they wrote to the basket by one road. A page larger than any
// reader takes (the writer has no such bound; a large-format scan at a high resolution is one)
// is named with the reason instead of vanishing; here a TIFF that claims such a page.
TEST_F(AcquireWindowTest, AWrittenPageNoDecoderReadsBackIsNamedWithTheReason) {
    const QString page = file("1_0042.tif");
    {
        QByteArray tiff("II*\0\x08\0\0\0", 8);
        const auto put16 = [&](quint16 v) { tiff.append(reinterpret_cast<const char*>(&v), 2); };
        const auto put32 = [&](quint32 v) { tiff.append(reinterpret_cast<const char*>(&v), 4); };
        const struct {
            quint16 tag, type;
            quint32 value;
        } entries[] = {{256, 4, 30000}, {257, 4, 20000}, {258, 3, 8},
                       {259, 3, 1},     {262, 3, 2},     {273, 4, 200},
                       {277, 3, 3},     {278, 4, 20000}, {279, 4, 1800000000u}};
        put16(quint16(std::size(entries)));
        for (const auto& e : entries) {
            put16(qToLittleEndian(e.tag));
            put16(qToLittleEndian(e.type));
            put32(qToLittleEndian(quint32(1)));
            put32(qToLittleEndian(e.value)); // a SHORT fills the first two bytes, as it should
        }
        put32(0);
        tiff.append(QByteArray(64, '\0'));
        QFile out(page);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(tiff);
    }
    dialogs.answerMessage(shell::MsgAnswer::OK);
    EXPECT_FALSE(modSourceBasket::fncAddFileToBasket(*window, page, "FrmTwain.subAddItemToBasket"));
    EXPECT_EQ(window->lvPagesModel.rowCount(), 0);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_EQ(dialogs.messageTexts()[0],
              "This photo cannot be read and was not added to the basket:\n" + page +
                  ": The image would be 30000 x 20000 pixels; at most 65535 pixels a side and 400 "
                  "megapixels are allowed.");
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}
