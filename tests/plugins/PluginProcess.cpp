/*
 * Builds the pieces that tests need to run the built programs as separate processes and check them
 * from outside. A package comes from quadrantJpeg, which paints four colour blocks and encodes
 * them as JPEG bytes, and makePackage, which reads a built template from the test executable's
 * folder and writes it out with those images; subStoreQuietSettings fills the program's settings
 * store before it starts. start launches a program, grabScreen and near check screen pixels, and
 * the X11 helpers find a process's window, send it synthetic input or list its children's
 * geometries. All X11 calls use the connection that Qt's own xcb platform holds, so they need the
 * test application to run on X11.
 */
#include "PluginProcess.h"

#include "SettingsStore.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace pluginprocess {

namespace {

// Borrows the connection owned by the running QGuiApplication rather than opening one, so nothing
// here disconnects it; the result is null when the application runs on a platform other than X11.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The xcb reply structs are allocated with malloc and must be released with free. Holding each one
// here frees it when the scope ends, also on the early returns and continues below. A null reply
// from a failed request needs no check, because free(nullptr) does nothing.
template <typename Reply> struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
};

// Interns with only_if_exists set to 1, so an atom that no client has created yet is not made. The
// server then answers XCB_ATOM_NONE, and a failed request gives the same value.
xcb_atom_t atom(const char* name) {
    xcb_connection_t* c = connection();
    Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr)};
    return reply.reply ? reply.reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Gives only the direct children, in the order the server lists them. The list is empty when the
// query fails, for example for a window id that does not exist.
QList<xcb_window_t> children(xcb_window_t window) {
    xcb_connection_t* c = connection();
    Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr)};
    QList<xcb_window_t> list;
    if (!tree.reply)
        return list;
    const xcb_window_t* ids = xcb_query_tree_children(tree.reply);
    // The length is read from the reply on each pass and counts the ids that the reply carries
    // after its fixed part.
    for (int i = 0; i < xcb_query_tree_children_length(tree.reply); ++i)
        list.append(ids[i]);
    return list;
}

} // namespace

// Only builds the path; whether the file exists is left to the caller, as makePackage's open
// shows.
QString builtProgram(const QString& name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// The half sizes round down, so the right and bottom blocks take the odd pixel. For example, at
// 401×301 the left blocks are 200 wide and the right ones 201.
QByteArray quadrantJpeg(QSize size, const std::array<QColor, 4>& colours) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, colours[0]);
    painter.fillRect(w, 0, size.width() - w, h, colours[1]);
    painter.fillRect(0, h, w, size.height() - h, colours[2]);
    painter.fillRect(w, h, size.width() - w, size.height() - h, colours[3]);
    // The painter has to finish with the image before the image is encoded; otherwise the save
    // would run while the image is still being painted.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Saves at quality 95. JPEG is lossy, so tests compare the decoded colours through near()
    // rather than exactly.
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// Reads the whole built template into memory and names the images photo1.jpg, photo2.jpg and so
// on, in list order. It returns an empty string when the template cannot be opened or
// writePackageFile reports failure, which is why callers test isEmpty().
QString makePackage(const QTemporaryDir& dir, const QString& fileName, const QString& templateName,
                    const QList<QByteArray>& jpegs,
                    const std::optional<package::SlideShowOptions>& options) {
    QFile program(builtProgram(templateName));
    if (!program.open(QIODevice::ReadOnly))
        return {};
    QList<package::PackageImage> images;
    for (qsizetype i = 0; i < jpegs.size(); ++i)
        images.append({QStringLiteral("photo%1.jpg").arg(i + 1), jpegs.at(i)});
    const QString path = dir.filePath(fileName);
    return package::writePackageFile(path, program.readAll(), images, options) ? path : QString();
}

// The store is opened under the name the program itself uses. In the run tests this is the package
// file name without its extension, such as "Garden" for Garden.scr. The values are written as
// decimal text before the program starts, so it reads them at launch.
void subStoreQuietSettings(const QString& programName) {
    auto store = shell::fncOpenSettingsStore(programName);
    store->setValue(QStringLiteral("SETTINGS/TailLength"), QStringLiteral("255"));
    store->setValue(QStringLiteral("SETTINGS/LaunchRate"), QStringLiteral("5000"));
    store->setValue(QStringLiteral("SETTINGS/PlayMusic"), QStringLiteral("0"));
    store->setValue(QStringLiteral("SETTINGS/BgColor"), QStringLiteral("0"));
}

// The environment is copied and changed only when tempFolder is given; this lets a test see
// whether the child writes temporary files. ForwardedChannels sends the child's output to the
// test's own stdout and stderr, so readAllStandardError on these processes returns nothing. The
// unique_ptr ends the child at scope exit, because destroying a running QProcess kills it.
std::unique_ptr<QProcess> start(const QString& program, const QStringList& arguments,
                                const QString& tempFolder) {
    auto process = std::make_unique<QProcess>();
    if (!tempFolder.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), tempFolder);
        process->setProcessEnvironment(environment);
    }
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, arguments);
    process->waitForStarted();
    return process;
}

// Window id 0 grabs the whole primary screen. The conversion to RGB32 makes pixel() return QRgb
// values that near() can compare, whatever format the platform's pixmap has.
QImage grabScreen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// Compares each channel by absolute difference and ignores alpha. For example, actual (200,40,30)
// against expected (220,30,30) gives differences 20, 10 and 0, all within 24, so the result is
// true.
bool near(QRgb actual, QColor expected, int tolerance) {
    return std::abs(qRed(actual) - expected.red()) <= tolerance &&
           std::abs(qGreen(actual) - expected.green()) <= tolerance &&
           std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

// Searches only the root's direct children. It reads _NET_WM_PID as one 32-bit CARDINAL and
// returns the first window whose value equals the low 32 bits of pid and whose map state is
// viewable. A window that exists but is not yet shown does not count, so callers poll with
// qWaitFor until it is mapped.
std::optional<quint32> fncWindowOfProcess(qint64 pid) {
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (const xcb_window_t window : children(root)) {
        Freed<xcb_get_property_reply_t> property{xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr)};
        // The length is in bytes, so 4 means exactly one 32-bit value. A property that is absent
        // or of another type comes back with no data and is skipped.
        if (!property.reply || xcb_get_property_value_length(property.reply) != 4)
            continue;
        Freed<xcb_get_window_attributes_reply_t> attributes{
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr)};
        const auto value = *static_cast<const quint32*>(xcb_get_property_value(property.reply));
        if (value == quint32(pid) && attributes.reply &&
            attributes.reply->map_state == XCB_MAP_STATE_VIEWABLE)
            return window;
    }
    return std::nullopt;
}

// Sends a press and then a release through SendEvent, with propagate set. The mask matches each
// event's type, so the server delivers the event to clients that selected that mask on the window
// or, through propagation, on an ancestor. The keycode is a server keycode, whose meaning depends
// on the keymap. The flush is needed because xcb buffers requests and nothing here waits for a
// reply.
void subSendKey(quint32 window, quint8 keycode) {
    xcb_connection_t* c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        // Zero-initialised, so the modifier state and the pointer coordinates in the key event are
        // 0.
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = keycode;
        event.time = XCB_CURRENT_TIME;
        event.root = root;
        event.event = window;
        event.child = XCB_NONE;
        event.same_screen = 1;
        xcb_send_event(c, 1, window,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                             : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

// Sends two press/release pairs of button 1 at the same point. On a release, state carries
// Button1Mask, because the button was down just before.
void subSendDoubleClick(quint32 window, int x, int y) {
    xcb_connection_t* c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (int click = 0; click < 2; ++click)
        for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
            xcb_button_press_event_t event{};
            event.response_type = type;
            event.detail = 1;
            event.time = XCB_CURRENT_TIME;
            event.root = root;
            event.event = window;
            event.child = XCB_NONE;
            event.event_x = int16_t(x);
            event.event_y = int16_t(y);
            event.root_x = int16_t(x);
            event.root_y = int16_t(y);
            event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
            event.same_screen = 1;
            xcb_send_event(c, 1, window,
                           type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS
                                                    : XCB_EVENT_MASK_BUTTON_RELEASE,
                           reinterpret_cast<const char*>(&event));
        }
    xcb_flush(c);
}

// The rectangles are in the parent's coordinates and follow the order the server lists the
// children. The list is empty when there is no connection or the window does not exist, and a
// child whose geometry query fails is left out.
QList<QRect> fncChildGeometries(quint32 window) {
    xcb_connection_t* c = connection();
    QList<QRect> geometries;
    if (!c)
        return geometries;
    for (const xcb_window_t child : children(window)) {
        Freed<xcb_get_geometry_reply_t> geometry{
            xcb_get_geometry_reply(c, xcb_get_geometry(c, child), nullptr)};
        if (geometry.reply)
            geometries.append(QRect(geometry.reply->x, geometry.reply->y, geometry.reply->width,
                                    geometry.reply->height));
    }
    return geometries;
}

} // namespace pluginprocess
