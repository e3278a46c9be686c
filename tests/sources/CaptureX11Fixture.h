#pragma once
// The capture tests' fixture on a real X server: the root window painted a known colour, the main
// window small in the bottom right corner with the sources plugged in, and the capture window
// opened with the main window's button.
#include "../mainwindow/MainWindowFixture.h"
#include "ImageBoxView.h"
#include "MainWindowCommands.h"
#include "ModalDriver.h"
#include "RectSelection.h"
#include "SourceCommands.h"
#include "TestSupport.h"
#include "fCaptureRectangle.h"
#include "frmCapture.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>

namespace capturetest {

constexpr QRgb kRoot = qRgb(0x33, 0x66, 0xcc);

class CaptureX11Test : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_EQ(QProcess::execute("xsetroot", {"-solid", "#3366cc"}), 0);
        ASSERT_TRUE(folder.isValid());
        screen = QGuiApplication::primaryScreen()->geometry();
    }
    void TearDown() override {
        if (auto* region = fCaptureRectangle::fncLoaded())
            delete region;
        if (auto* capture = frmCapture::fncLoaded())
            delete capture;
        MainWindowTest::TearDown();
    }

    // The main window, small and in the bottom right corner, with the sources plugged in.
    frmMain& startSmall() {
        frmMain& w = start();
        subPlugSourceCommands(w);
        modINI::gSetup.CaptureSettings.Folder = folder.path();
        modINI::gSetup.CaptureSettings.GenericName = QStringLiteral("Captured");
        w.setGeometry(screen.width() - 520, screen.height() - 420, 500, 400);
        return w;
    }

    // Opens "Capture.." with the main window's button and lets `user` act in it.
    void withCaptureWindow(const std::function<void(frmCapture&)>& user) {
        shell::subWhenModal<frmCapture>([user](frmCapture* c) { user(*c); });
        window->cmdBatch[batchcommands::Capture]->click();
    }

    // "Select Region" in capture mode `mode`: the region window once it is on the screen, or
    // nullptr when it never came.
    fCaptureRectangle* openRegionWindow(int mode) {
        withCaptureWindow([mode](frmCapture& c) {
            c.optCapture[mode]->click();
            c.CmdCustom->click();
        });
        fCaptureRectangle* region = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                region = fCaptureRectangle::fncLoaded();
                return region && region->isVisible();
            },
            10000);
        return shown && QTest::qWaitForWindowExposed(region) ? region : nullptr;
    }

    QImage basketPicture(int row) const {
        ImageBox reader;
        reader.LoadFile(window->lvPagesModel.index(row, 4).data().toString());
        return reader.image().convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir folder;
    QRect screen;
};

// Every sampled pixel of `area` of the picture is the root colour.
inline bool allRoot(const QImage& picture, const QRect& wanted) {
    const QRect area = wanted & picture.rect();
    for (int y = area.top(); y <= area.bottom(); y += 7)
        for (int x = area.left(); x <= area.right(); x += 7)
            if (picture.pixel(x, y) != kRoot)
                return false;
    return true;
}

} // namespace capturetest
