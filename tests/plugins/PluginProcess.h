#pragma once
// Helpers for tests that run the built plug-in programs as real processes: packages made from the
// built templates and generated JPEGs, screenshots, and a few questions to the X server.
#include "PackageFile.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace pluginprocess {

// A built program of build/bin, where the tests themselves run from.
QString builtProgram(const QString& name);

// A JPEG of the given size in four coloured quadrants: top-left, top-right, bottom-left,
// bottom-right.
QByteArray quadrantJpeg(QSize size, const std::array<QColor, 4>& colours);

// Writes a package from a built template and the images into the folder; returns its path.
QString makePackage(const QTemporaryDir& dir, const QString& fileName, const QString& templateName,
                    const QList<QByteArray>& jpegs,
                    const std::optional<package::SlideShowOptions>& options = std::nullopt);

// Stores screensaver settings for the program (a package's name) that keep rockets away for the
// first seconds, show the picture at once on black and play no music.
void subStoreQuietSettings(const QString& programName);

// Starts the program with the arguments; the process inherits the test's environment, with its
// temporary folder moved to tempFolder when one is given.
std::unique_ptr<QProcess> start(const QString& program, const QStringList& arguments,
                                const QString& tempFolder = {});

QImage grabScreen();
// True when the colour is within the tolerance of the expected one in every channel.
bool near(QRgb actual, QColor expected, int tolerance = 24);

// The top-level X11 window that a process mapped, found through its _NET_WM_PID.
std::optional<quint32> fncWindowOfProcess(qint64 pid);
// Sends a key press and release of the key code to the window.
void subSendKey(quint32 window, quint8 keycode);
// Sends two clicks of the left button at (x, y) of the window, as a double-click. A program sees
// them only when it takes the core pointer events: start it with QT_XCB_NO_XI2 set.
void subSendDoubleClick(quint32 window, int x, int y);
// The geometries of a window's children, relative to it.
QList<QRect> fncChildGeometries(quint32 window);

} // namespace pluginprocess
