#pragma once
// The drawing rules of picture buttons, apart from any widget.
//
// A picture button shows a small picture at the left of its face and its caption pushed to the
// right with leading spaces. The picture is combined with the face by a bitwise AND of the colour
// channels: a white picture pixel leaves the face as it is, a black one shows black.
#include <QImage>
#include <QString>
#include <functional>

namespace ButtonPictureImage {

constexpr int kPictureLeft = 5;  // the picture's left edge on the face
constexpr int kRightReserve = 7; // the picture never reaches closer to the right edge than this

// The caption with leading spaces added one at a time until its measured width reaches the
// button's width less a margin (5 with an access key "&", else 11), at most `buttonWidth` spaces.
QString fncPaddedCaption(const QString& caption, int buttonWidth,
                         const std::function<int(const QString&)>& textWidth);

// The picture's top: half the face height less half the picture height, halves to even.
int fncPictureTop(int faceHeight, int pictureHeight);

// The picture of a disabled button: grey, and faded toward white as a disabled caption is, so
// white stays white and black becomes a middle grey.
QImage fncDisabledPicture(const QImage& picture);

// ANDs `picture` into `face` with its top-left at (kPictureLeft, fncPictureTop), limited to the
// picture's size, to the face width less kRightReserve, and clipped by the face (a picture
// taller than the face loses rows at both ends). Alpha is kept. Both images are in device pixels
// of a screen with `ratio` device pixels per logical one, which scales the two margins.
void subCombinePicture(QImage& face, const QImage& picture, qreal ratio = 1.0);

} // namespace ButtonPictureImage
