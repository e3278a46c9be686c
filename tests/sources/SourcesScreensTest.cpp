// Renders the image sources' windows for a look: the capture window, the region window with a
// rectangle selected, the device dialog and the acquisition window after a scan.
#include "../mainwindow/MainWindowFixture.h"
#include "AcquireOptionsDialog.h"
#include "ImageBoxView.h"
#include "ModalDriver.h"
#include "SaneTestDevice.h"
#include "TestSupport.h"
#include "fCaptureRectangle.h"
#include "frmCapture.h"
#include "frmTwain.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>

namespace {

void save(QWidget& widget, const char* name) {
    const QString path = QDir(testsupport::screensDir()).filePath(QString::fromLatin1(name));
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

} // namespace

TEST_F(MainWindowTest, RendersTheCaptureAndRegionWindows) {
    frmMain& w = start();
    frmCapture* capture = frmCapture::fncLoad(w);
    capture->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(capture));
    save(*capture, "capture.png");
    capture->hide();

    const QSize screen = QGuiApplication::primaryScreen()->size();
    fCaptureRectangle* region =
        fCaptureRectangle::ShowPicture(w, testsupport::makePhoto(screen.width(), screen.height()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(region));
    QTest::mousePress(region->ImageBox1, Qt::LeftButton, {}, QPoint(180, 140));
    QTest::mouseMove(region->ImageBox1, QPoint(420, 330));
    QTest::mouseRelease(region->ImageBox1, Qt::LeftButton, {}, QPoint(420, 330));
    save(*region, "capture-region.png");
    delete region;
    delete capture;
}

TEST_F(MainWindowTest, RendersTheAcquisitionWindowAfterAScan) {
    testsupport::subUseSaneTestDevice();
    frmMain& w = start();
    frmTwain t(w);
    t.optAcquire[1]->click();
    // A folder of the test's own: another run of the suite on the machine scans into its own.
    const QTemporaryDir folder;
    t.txtFolder->setText(folder.path());
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    shell::subWhenModal<AcquireOptionsDialog>([](AcquireOptionsDialog* d) {
        d->cboSource->setCurrentText("Flatbed");
        save(*d, "acquire-device.png");
        d->cmdScan->click();
    });
    t.cmdAcquire->click();
    ASSERT_TRUE(QTest::qWaitFor([&t] { return !t.fncBusy(); }, 60000));
    EXPECT_EQ(t.ibBox.TwainImageNumber(), 1);
    t.resize(760, 440);
    QCoreApplication::processEvents();
    save(t, "acquire.png");
}
