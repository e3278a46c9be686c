#pragma once
// Clearing the screen before a capture of the desktop.
//
// Where the window manager knows the "showing desktop" request of the desktop standards (EWMH),
// it is asked to show the desktop, and it moves every window out of the way. Elsewhere (no window
// manager, or one without that request) the program hides its own windows, which is what it can
// clear. subRestoreAll undoes either, whichever controller cleared the desktop: the capture window
// that cleared it may be gone by the time the capture ends. The window-system calls are virtual
// so a test can stand in for the window manager.

class DesktopController {
  public:
    virtual ~DesktopController() = default;

    // Returns true when the window manager was asked to show the desktop, false when the
    // program's own windows were hidden instead.
    bool fncMinimiseAll();
    // Hides every window of the program that is shown (the main window, and any other open
    // window, such as the interactive save), for a grab of what lies behind the program.
    void subHideProgram();
    // Ends the window manager's "showing desktop" and maps again the program's windows it took
    // away, or shows again every window of the program that was hidden. Nothing when nothing was
    // cleared.
    void subRestoreAll();

  protected:
    // Whether the window manager supports the request, and asking it to enter or leave the mode.
    virtual bool fncSupportsShowingDesktop();
    virtual void subRequestShowingDesktop(bool showing);
    // The program's own visible top-level windows: hiding them (remembered for subRestoreAll),
    // and mapping again those Qt still takes for shown after the window manager unmapped them.
    virtual void subHideOwnWindows();
    virtual void subMapOwnWindows();
};
