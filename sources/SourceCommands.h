#pragma once
// Plugs the image sources into the main window's commands: "Capture.." (the capture window,
// modal and owned by the main window) and "Acquire from twain devices" (the acquisition window,
// modal without an owner). The program calls it once after making the window.
class frmMain;

void subPlugSourceCommands(frmMain& window);
