/*
 * Asks the X server through xcb. The size comes from a geometry request on Qt's own connection,
 * and a window counts as existing when that request answers with a size.
 */
#include "modPreviewHost.h"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

namespace modPreviewHost {

QSize fncClientSize(qint64 window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || window <= 0)
        return {};
    xcb_connection_t* connection = x11->connection();
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(
        connection, xcb_get_geometry(connection, xcb_drawable_t(window)), nullptr);
    if (!reply)
        return {};
    const QSize size(reply->width, reply->height);
    // The xcb reply is malloc'ed and must be freed by the caller.
    std::free(reply);
    return size;
}

bool fncWindowExists(qint64 window) {
    return !fncClientSize(window).isEmpty();
}

bool fncHasXServer() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    // xcb_connect returns a connection object even on failure, so it is disconnected either way.
    xcb_disconnect(connection);
    return connected;
}

} // namespace modPreviewHost
