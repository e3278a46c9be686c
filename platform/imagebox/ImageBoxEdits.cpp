// The image box's edits: each member runs one pixel operation of q_imageops on the image.
#include "ImageBox.h"

namespace {
const char* const kNotImplemented = "This edit is not implemented yet.";
}

bool ImageBox::Flip(int) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::Rotate(float) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::ResizeResampled(int, int) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::ResizeTo(int, int) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::ScalePercent(float) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::Blur(int) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::Sharpen(int) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::AdjustContrast(int, bool, bool, bool) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::AdjustBrightness(int, bool, bool, bool) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::Invert() {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::CropRect(int, int, int, int) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::CropEllipse(int, int, int, int) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
void ImageBox::AfterCrop() {
    Q_EMIT changed();
}
bool ImageBox::SetCanvasRect(int, int, int, int) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::FixRedEye() {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::MergeFile(const QString&) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
bool ImageBox::MergeBitmap(const QImage&) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
int ImageBox::TextWidth(const QString&) const {
    return 0;
}
int ImageBox::TextHeight(const QString&) const {
    return 0;
}
bool ImageBox::DrawText(int, int, const QString&) {
    return fail(ImageBoxErrorCode::NotImplemented, tr(kNotImplemented));
}
