// Renders the three package dialogs to PNG files in build/screens, so they can be looked at.
#include "TestSupport.h"
#include "frmGreetingDemo.h"
#include "frmScreensaverDemo.h"
#include "frmSlideShow.h"
#include "modINI.h"

#include <gtest/gtest.h>

TEST(Screens, PackageDialogs) {
    modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
    modINI::gSetup.SlideShowSettings.BackColor = 0x00804020;
    frmSlideShow slideShow({});
    testsupport::subRenderScreen(slideShow, QStringLiteral("frmSlideShow"));
    frmGreetingDemo greeting({});
    testsupport::subRenderScreen(greeting, QStringLiteral("frmGreetingDemo"));
    frmScreensaverDemo screensaver({});
    testsupport::subRenderScreen(screensaver, QStringLiteral("frmScreensaverDemo"));
}
