#pragma once
// The interactive save window's button pictures, drawn here so that they show on every desktop,
// with or without an icon theme.
#include <QIcon>

namespace saveadvancedpictures {

// An eyedropper: picking a colour from the picture.
QIcon fncEyedropper();
// A magnifying glass: the zoom menu.
QIcon fncMagnifier();

} // namespace saveadvancedpictures
