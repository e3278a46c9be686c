#include "DesktopController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem > 0 ? it.data->root : xcb_window_t(0);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// What the last clearing did, for the restore that follows it.
struct ClearedDesktop {
    bool askedWindowManager = false;
    QList<QPointer<QWidget>> hidden; // the program's windows hidden in its place
};

ClearedDesktop& cleared() {
    static ClearedDesktop record;
    return record;
}

bool isViewable(xcb_connection_t* c, xcb_window_t window) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The root window's _NET_SHOWING_DESKTOP, or -1 when it cannot be read.
int showingDesktop(xcb_connection_t* c) {
    const xcb_atom_t showing = atom(c, "_NET_SHOWING_DESKTOP");
    if (showing == XCB_ATOM_NONE)
        return -1;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, rootWindow(c), showing, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return -1;
    return int(*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())));
}

bool ownWindowsViewable(xcb_connection_t* c) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowHandle() &&
            !isViewable(c, xcb_window_t(window->winId())))
            return false;
    return true;
}

// The window manager leaves "showing desktop" and maps the windows it hid in its own time. A map
// request of ours sent before it has done so may be hidden again with the rest, so the program
// waits, within a bound, until the manager is through and then maps only what it left unmapped.
void waitForWindowManager(xcb_connection_t* c) {
    constexpr int kBoundMs = 2000;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kBoundMs) {
        if (showingDesktop(c) != 1 && ownWindowsViewable(c))
            return;
        QThread::msleep(10);
    }
}

} // namespace

bool DesktopController::fncMinimiseAll() {
    if (fncSupportsShowingDesktop()) {
        subRequestShowingDesktop(true);
        cleared().askedWindowManager = true;
        return true;
    }
    subHideOwnWindows();
    return false;
}

void DesktopController::subHideProgram() {
    subHideOwnWindows();
}

void DesktopController::subRestoreAll() {
    ClearedDesktop& record = cleared();
    if (record.askedWindowManager) {
        subRequestShowingDesktop(false);
        subMapOwnWindows();
    }
    for (const QPointer<QWidget>& window : record.hidden)
        if (window)
            window->show();
    record = {};
}

bool DesktopController::fncSupportsShowingDesktop() {
    xcb_connection_t* c = x11Connection();
    if (!c)
        return false;
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    const xcb_atom_t showing = atom(c, "_NET_SHOWING_DESKTOP");
    if (supported == XCB_ATOM_NONE || showing == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, rootWindow(c), supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
        &free);
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, showing) != atoms + count;
}

void DesktopController::subRequestShowingDesktop(bool showing) {
    xcb_connection_t* c = x11Connection();
    if (!c)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = rootWindow(c);
    event.type = atom(c, "_NET_SHOWING_DESKTOP");
    event.data.data32[0] = showing ? 1 : 0;
    xcb_send_event(c, 0, event.window,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

void DesktopController::subHideOwnWindows() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) {
            cleared().hidden << window;
            window->hide();
        }
}

void DesktopController::subMapOwnWindows() {
    xcb_connection_t* c = x11Connection();
    if (!c)
        return;
    waitForWindowManager(c);
    // The window manager unmapped them behind Qt's back: Qt still takes them for shown, so only a
    // hide and a show make Qt ask for the map again.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->windowHandle() ||
            isViewable(c, xcb_window_t(window->winId())))
            continue;
        const Qt::WindowStates state = window->windowState() & ~Qt::WindowMinimized;
        window->hide();
        window->setWindowState(state);
        window->show();
    }
}
