// Values of the settings file that the window cannot apply are repaired as it loads them.
#include "MainWindowFixture.h"

TEST_F(MainWindowTest, ThumbnailSizesBeyondTheDialogsRangeAreClampedOnLoad) {
    SetupRecord setup = defaults();
    setup.FolderViewSettings.ThumbWidth = 32767;
    setup.FolderViewSettings.ThumbHeight = 120;
    setup.BasketViewSettings.ThumbWidth = 32767;
    setup.BasketViewSettings.ThumbHeight = 32767;
    writeSettings(setup);
    frmMain& w = start();
    EXPECT_EQ(w.gFolderThumbWidth, 300);
    EXPECT_EQ(w.gFolderThumbHeight, 120);
    EXPECT_EQ(w.gBasketThumbWidth, 300);
    EXPECT_EQ(w.gBasketThumbHeight, 300);
}
