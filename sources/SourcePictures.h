#pragma once
// The pictures of the image sources' picture buttons: the region window's toolbar (start
// selecting, accept, hide the toolbar, cancel) and the acquisition window's fit button. Taken
// from the style's standard pictures, so the program ships no bitmap files for them.
#include <QLabel>

namespace sourcepictures {

// A hidden picture holder for picture button `name` ("picBar0" to "picBar3", "picFit"), a child
// of `parent`.
QLabel* fncPicture(const QString& name, QWidget* parent);

} // namespace sourcepictures
