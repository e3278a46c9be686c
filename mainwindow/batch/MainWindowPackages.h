#pragma once
// Plugs the package dialogs into the main window: the batch commands "slideshow" and
// "screensaver" of the whole basket, and the one-image packages of the file in the preview.
class frmMain;

void subPlugPackageCommands(frmMain& window);

// The one-image packages of the file shown in the preview (its "Save Preview As" entries and the
// basket's context menu): a greeting, refused with a message above 800 x 600 pixels, and a
// single-image screensaver. Both do nothing while the preview shows no image or a job runs.
void subSaveAsGreeting(frmMain& window);
void subSaveAsSingleScreensaver(frmMain& window);
