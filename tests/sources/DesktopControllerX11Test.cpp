// Clearing the desktop on a real X server: without a window manager the program's own windows
// are hidden; once the root window lists "showing desktop" among the supported requests, the
// request is sent to the root window as the desktop standards describe it.
#include "DesktopController.h"

#include <QTest>
#include <QWidget>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

TEST(DesktopControllerX11, HidesOurWindowsElseAsksTheWindowManager) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    const xcb_atom_t showing = atom(c, "_NET_SHOWING_DESKTOP");
    // The X server outlives this test: the stand-in window manager's property goes with it.
    auto cleanUp = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>(
        c, [](xcb_connection_t* conn) {
            xcb_delete_property(conn, xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root,
                                atom(conn, "_NET_SUPPORTED"));
            xcb_flush(conn);
            xcb_disconnect(conn);
        });

    QWidget ours;
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours));
    DesktopController desktop;
    EXPECT_FALSE(desktop.fncMinimiseAll());
    EXPECT_FALSE(ours.isVisible());

    // A window manager that knows the request, listening on the root window.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, supported, XCB_ATOM_ATOM, 32, 1, &showing);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // both have arrived
    ours.show();
    EXPECT_TRUE(desktop.fncMinimiseAll());
    EXPECT_TRUE(ours.isVisible()); // the window manager moves windows, not the program
    bool asked = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
                    asked = asked || (m->window == root && m->type == showing && m->format == 32 &&
                                      m->data.data32[0] == 1);
                }
                free(event);
            }
            return asked;
        },
        5000));
}
