// The image box's edits: each member runs one pixel operation of q_imageops on the image, with
// the box's settings (back colour, resampling, merge and text settings) as its parameters. Edits
// that keep the image's size change it where it lies (a copy is made only when someone else
// shares it), so a label or a tone change on a large photo costs no copy of the photo.
#include "Colour.h"
#include "Filters.h"
#include "Geometry.h"
#include "ImageBox.h"
#include "Merge.h"
#include "RedEye.h"
#include "Text.h"

namespace {

QRgb rgbOf(modConvert::OleColor color) {
    return modConvert::fncResolveOleColor(color).rgba();
}

ImageBoxErrorCode codeOf(imageops::OpError error) {
    switch (error) {
    case imageops::OpError::None:
        return ImageBoxErrorCode::None;
    case imageops::OpError::NoImage:
        return ImageBoxErrorCode::NoImage;
    case imageops::OpError::InvalidArgument:
        return ImageBoxErrorCode::InvalidArgument;
    case imageops::OpError::TooLarge:
    case imageops::OpError::OutOfMemory:
        return ImageBoxErrorCode::ImageTooLarge;
    }
    return ImageBoxErrorCode::UnexpectedFailure;
}

imageops::Resampling resamplingOf(bool smooth) {
    return smooth ? imageops::Resampling::Smooth : imageops::Resampling::Nearest;
}

imageops::TextStyle textStyleOf(const ImageBox& box) {
    imageops::TextStyle style;
    style.fontName = box.TextFont.Name;
    style.pointSize = box.TextFont.Size;
    style.bold = box.TextFont.Bold;
    style.italic = box.TextFont.Italic;
    style.underline = box.TextFont.Underline;
    style.color = rgbOf(box.TextColor);
    style.backColor = rgbOf(box.TextBackColor);
    style.transparent = box.TextTransparent;
    style.antiAlias = box.TextAntiAlias;
    style.angle = box.TextAngle;
    style.layout = box.TextLayout == int(TextLayoutCode::Centre)  ? imageops::TextLayout::Centre
                   : box.TextLayout == int(TextLayoutCode::Right) ? imageops::TextLayout::Right
                                                                  : imageops::TextLayout::Left;
    return style;
}

} // namespace

bool ImageBox::commitEdit(const imageops::ImageResult& result) {
    if (!result.ok())
        return fail(codeOf(result.kind), result.error);
    return setEditedImage(result.image);
}

void ImageBox::ResetEditSettings(BoxSettings which) {
    // The values of the members' initialisers in ImageBox.h.
    if (which & BoxSetting::BackColor)
        BackColor = 0x00FFFFFF;
    if (which & BoxSetting::Resample)
        Resample = true;
    if (which & BoxSetting::MergeTransparent)
        MergeTransparent = false;
    if (which & BoxSetting::MergeTransparentColor)
        MergeTransparentColor = 0;
    if (which & BoxSetting::MergeTransparency)
        MergeTransparency = 0.0;
    if (which & BoxSetting::MergeStyle)
        MergeStyle = int(MergeStyleCode::Centred);
    if (which & BoxSetting::MergeLeft)
        MergeLeft = 0;
    if (which & BoxSetting::MergeTop)
        MergeTop = 0;
    if (which & BoxSetting::TextFont)
        TextFont = TextFontSpec{};
    if (which & BoxSetting::TextColor)
        TextColor = 0;
    if (which & BoxSetting::TextBackColor)
        TextBackColor = 0x00FFFFFF;
    if (which & BoxSetting::TextTransparent)
        TextTransparent = true;
    if (which & BoxSetting::TextAntiAlias)
        TextAntiAlias = true;
    if (which & BoxSetting::TextAngle)
        TextAngle = 0.0F;
    if (which & BoxSetting::TextLayout)
        TextLayout = int(TextLayoutCode::Left);
}

bool ImageBox::Flip(int direction) {
    return requireImage() && commitEdit(imageops::flipInPlace(
                                 m_image, direction == 0 ? imageops::FlipAxis::Horizontal
                                                         : imageops::FlipAxis::Vertical));
}

bool ImageBox::Rotate(float degrees) {
    return requireImage() &&
           commitEdit(imageops::rotate(m_image, degrees, rgbOf(BackColor), resamplingOf(Resample)));
}

bool ImageBox::ResizeResampled(int width, int height) {
    return requireImage() &&
           commitEdit(imageops::resize(m_image, width, height, resamplingOf(Resample)));
}

bool ImageBox::ResizeTo(int width, int height) {
    return requireImage() &&
           commitEdit(imageops::resize(m_image, width, height, imageops::Resampling::Smooth));
}

bool ImageBox::ScalePercent(float percent) {
    return requireImage() &&
           commitEdit(imageops::scalePercent(m_image, percent, imageops::Resampling::Smooth));
}

bool ImageBox::Blur(int n) {
    return requireImage() && commitEdit(imageops::blur(m_image, n));
}

bool ImageBox::Sharpen(int n) {
    return requireImage() && commitEdit(imageops::sharpenInPlace(m_image, n));
}

bool ImageBox::AdjustContrast(int amount, bool red, bool green, bool blue) {
    return requireImage() &&
           commitEdit(imageops::adjustContrastInPlace(m_image, amount, {red, green, blue}));
}

bool ImageBox::AdjustBrightness(int amount, bool red, bool green, bool blue) {
    return requireImage() &&
           commitEdit(imageops::adjustBrightnessInPlace(m_image, amount, {red, green, blue}));
}

bool ImageBox::Invert() {
    return requireImage() && commitEdit(imageops::invertInPlace(m_image));
}

bool ImageBox::CropRect(int left, int top, int right, int bottom) {
    return requireImage() && commitEdit(imageops::cropRect(m_image, left, top, right, bottom));
}

bool ImageBox::CropEllipse(int left, int top, int right, int bottom) {
    return requireImage() &&
           commitEdit(imageops::cropEllipse(m_image, left, top, right, bottom, rgbOf(BackColor)));
}

void ImageBox::AfterCrop() {
    Q_EMIT changed();
}

bool ImageBox::SetCanvasRect(int left, int top, int right, int bottom) {
    // A growing canvas (a border, a frame) extends the photo's own memory where the box alone
    // holds it: a copy would hold the photo twice. A picture shared with someone else (the
    // confirmed image, a caller's copy) keeps its pixels: the canvas is then a new image.
    return requireImage() &&
           commitEdit(imageops::canvasInPlace(m_image, left, top, right, bottom, rgbOf(BackColor)));
}

bool ImageBox::FixRedEye() {
    return requireImage() && commitEdit(imageops::fixRedEye(m_image, RedEyeRegion));
}

bool ImageBox::MergeFile(const QString& path) {
    if (!requireImage())
        return false;
    ImageBox picture;
    if (!picture.LoadFile(path))
        return fail(static_cast<ImageBoxErrorCode>(picture.LastError().number),
                    picture.LastError().description);
    return MergeBitmap(picture.image());
}

bool ImageBox::MergeBitmap(const QImage& bitmap) {
    if (!requireImage())
        return false;
    if (MergeStyle < int(MergeStyleCode::Centred) || MergeStyle > int(MergeStyleCode::Wrapped))
        return fail(ImageBoxErrorCode::InvalidArgument,
                    tr("The merge style %1 is none of 0 (centred), 1 (at a point), 2 (tiled) and 3 "
                       "(wrapped).")
                        .arg(MergeStyle));
    imageops::MergeOptions options;
    options.style = static_cast<imageops::MergeStyle>(MergeStyle);
    options.point = QPoint(MergeLeft, MergeTop);
    options.transparency = MergeTransparency;
    if (MergeTransparent)
        options.transparentColor = rgbOf(MergeTransparentColor);
    if (bitmap.isNull())
        return fail(ImageBoxErrorCode::InvalidArgument, tr("There is no picture to merge."));
    // Blended in place: a frame or a shadow lays hundreds of small pieces, and a copy of the whole
    // photo for each of them cost far more than the pieces. A picture shared with someone else
    // (the confirmed image, a caller's copy) is copied once first, so they keep theirs.
    if (const imageops::ImageResult owned = imageops::makeOwnWorkingImage(m_image); !owned.ok())
        return commitEdit(owned);
    imageops::mergeInto(m_image, bitmap, options);
    clearError();
    Q_EMIT changed();
    return true;
}

int ImageBox::TextWidth(const QString& text) const {
    return imageops::textSize(text, textStyleOf(*this)).width();
}

int ImageBox::TextHeight(const QString& text) const {
    return imageops::textSize(text, textStyleOf(*this)).height();
}

bool ImageBox::DrawText(int x, int y, const QString& text) {
    return requireImage() &&
           commitEdit(imageops::drawTextInPlace(m_image, QPoint(x, y), text, textStyleOf(*this)));
}
