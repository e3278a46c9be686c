#pragma once
// ArtworkColours: frames, watermarks and text drawn on a photo in the photo's own colours. The
// artwork is made in sRGB; a photo whose file carries a profile holds its numbers in that
// profile's colours, so the artwork is converted into them before it is drawn and looks the same
// on every photo. A photo that is shown by its numbers (no profile, sRGB's, or one that cannot be
// used: screencolours::changesColours) takes the artwork as it is.
#include <QByteArray>
#include <QImage>
#include <QRgb>

namespace artworkcolours {

// The sRGB colour as the numbers of `profile`, alpha kept.
QRgb toPhoto(QRgb colour, const QByteArray& profile);

// The artwork, meant in `from` (sRGB when empty or unusable), as the numbers of `profile`; alpha
// and format kept.
QImage toPhoto(const QImage& artwork, const QByteArray& profile, const QByteArray& from = {});

} // namespace artworkcolours
