#pragma once
// Picture buttons: a command button that shows a small picture at the left of its face, beside
// its caption pushed to the right.
//
// The picture comes from a hidden picture label of the same window (its pixmap over white); the
// button does not own it. The button keeps its own look and behaviour in every state (pressed,
// disabled, focus, hover): its style paints it as usual and the picture is ANDed on top, so white
// picture pixels leave the face unchanged and black ones show black. A window installs its
// picture buttons when it loads and removes them before it closes.
class QLabel;
class QPushButton;

namespace modButtonPicture {

// Prepares `picture` (the button's font, its picture's size, hidden, white background), pads the
// button's caption with leading spaces until it fills the button, and makes the button paint the
// picture. Installing again on an installed button only replaces the picture and pads anew.
void subSetButtonPicture(QPushButton* button, QLabel* picture);

// The button paints as a plain button again; its caption keeps the added spaces. Nothing happens
// for a button that has no picture.
void subRemoveButtonPicture(QPushButton* button);

// Whether the button currently paints a picture.
bool fncHasButtonPicture(const QPushButton* button);

} // namespace modButtonPicture
