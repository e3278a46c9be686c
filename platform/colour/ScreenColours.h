#pragma once
// ScreenColours: a picture as the screen shows it. A photo whose file carries a colour profile
// holds its numbers in that profile's colours (a wide-gamut one looks dull taken as sRGB); what
// is shown is converted from it to sRGB, the colours a screen is taken to show. What the batch
// writes keeps the file's own numbers and profile: only shown pictures come here.
//
// Converting costs about as much as a smooth scaling of the same pixels: callers convert the
// picture at the size it is shown, off the window's thread.
#include <QByteArray>
#include <QImage>

namespace screencolours {

// Whether pictures meant in `profile` change on the way to the screen: false for none, for an
// sRGB profile, and for one that cannot be used (not of RGB pixels, or damaged: unreadable, a
// matrix that cannot be inverted, or curves, matrix or tables that turn every colour into one).
// A picture with a damaged profile is shown by its numbers, as one without a profile; a CMYK
// picture's decoder has already turned it into sRGB through its profile (InkColours.h).
bool changesColours(const QByteArray& profile);

// The picture converted from `profile` to sRGB, alpha kept; the picture as it is when the profile
// changes no colours.
QImage toScreen(const QImage& picture, const QByteArray& profile);

} // namespace screencolours
