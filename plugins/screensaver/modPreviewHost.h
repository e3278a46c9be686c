#pragma once
// The host window of a preview, asked of the X server directly: its size, and whether it still
// exists (the preview ends with it).
#include <QSize>
#include <QtGlobal>

namespace modPreviewHost {

// The client size of the window; empty when it does not exist or there is no X server.
QSize fncClientSize(qint64 window);
bool fncWindowExists(qint64 window);
// Whether the display of the environment accepts a connection; asked before the application
// object exists, which would end the program when there is none.
bool fncHasXServer();

} // namespace modPreviewHost
