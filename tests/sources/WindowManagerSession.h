#pragma once
// A real window manager (Openbox, which speaks the desktop standards, EWMH) on the test's X
// display for as long as the object lives. start() returns once it manages the display; the
// destructor stops it and clears what it left on the root window, so later tests find a display
// without a window manager again.
#include <QProcess>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace testsupport {

class WindowManagerSession {
  public:
    WindowManagerSession() : mConnection(xcb_connect(nullptr, nullptr)) {}
    ~WindowManagerSession() {
        if (mProcess.state() != QProcess::NotRunning) {
            mProcess.terminate();
            mProcess.waitForFinished(10000);
        }
        for (const char* name :
             {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_SHOWING_DESKTOP"})
            xcb_delete_property(mConnection, root(), atom(name));
        xcb_flush(mConnection);
        xcb_disconnect(mConnection);
    }
    WindowManagerSession(const WindowManagerSession&) = delete;
    WindowManagerSession& operator=(const WindowManagerSession&) = delete;

    // Starts Openbox with its own defaults and waits until it has announced itself.
    bool start() {
        mProcess.setProgram(QStringLiteral("openbox"));
        mProcess.setArguments({QStringLiteral("--sm-disable")});
        mProcess.start();
        if (!mProcess.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([this] { return cardinal("_NET_SUPPORTING_WM_CHECK") != 0; }, 10000);
    }

    // A CARDINAL or WINDOW property of the root window (0 when it is not set).
    uint32_t cardinal(const char* name) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(mConnection,
                                   xcb_get_property(mConnection, 0, root(), atom(name),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
                                   nullptr),
            &free);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return 0;
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    }

    // Whether the window is on the screen as the X server sees it (mapped, with every ancestor
    // mapped), whatever Qt believes.
    bool isViewable(const QWidget& window) { return isViewable(xcb_window_t(window.winId())); }
    bool isViewable(xcb_window_t window) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> reply(
            xcb_get_window_attributes_reply(
                mConnection, xcb_get_window_attributes(mConnection, window), nullptr),
            &free);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // A window of another program (this session's own client of the X server) asked onto the
    // screen at `area`; it goes when the session ends.
    xcb_window_t openOtherProgramsWindow(const QRect& area) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
        const xcb_window_t window = xcb_generate_id(mConnection);
        const uint32_t background = screen->white_pixel;
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, window, screen->root,
                          int16_t(area.x()), int16_t(area.y()), uint16_t(area.width()),
                          uint16_t(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL, &background);
        xcb_map_window(mConnection, window);
        xcb_flush(mConnection);
        return window;
    }

  private:
    xcb_window_t root() const {
        return xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
    }
    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(
                mConnection, xcb_intern_atom(mConnection, 0, uint16_t(std::strlen(name)), name),
                nullptr),
            &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t* mConnection;
    QProcess mProcess;
};

} // namespace testsupport
