#pragma once
// Plugs the batch JPEG save with its options dialog, the web album, the batch print and the preview
// print into the main window's commands. The program calls it once after making the window; until
// then those buttons and menu items stay disabled.
class frmMain;

void subPlugOutputCommands(frmMain& window);
