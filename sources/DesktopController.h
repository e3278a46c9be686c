#pragma once
// Clearing the screen before a capture of the desktop.
//
// Where the window manager knows the "showing desktop" request of the desktop standards (EWMH),
// it is asked to show the desktop, and it moves every window out of the way. Elsewhere (no window
// manager, or one without that request) the program hides its own windows, which is what it can
// clear. The window-system calls are virtual so a test can stand in for the window manager.

class DesktopController {
  public:
    virtual ~DesktopController() = default;

    // Returns true when the window manager was asked to show the desktop, false when the
    // program's own windows were hidden instead.
    bool fncMinimiseAll();

  protected:
    // Whether the window manager supports the request, and sending it.
    virtual bool fncSupportsShowingDesktop();
    virtual void subRequestShowingDesktop();
    // The program's own visible top-level windows, and hiding them.
    virtual void subHideOwnWindows();
};
