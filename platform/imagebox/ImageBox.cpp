// The image box's state: image, view geometry, snapshots, the drawing overlay and errors.
#include "ImageBox.h"

#include "metadata/ImageMetadata.h"
#include "ImageResult.h"

#include <algorithm>
#include <cmath>

ImageBox::ImageBox(QObject* parent) : QObject(parent), m_meta(std::make_unique<MetadataStore>()) {
    // The IPTC readers look up our own XMP namespace: it must be known before a picture that was
    // never read from a file (scanned, pasted, new) shows its fields.
    imagemetadata::initialise();
}

ImageBox::~ImageBox() = default;

QByteArray ImageBox::colourProfile() const {
    return m_meta->iccProfile.isEmpty() ? m_shownProfile : m_meta->iccProfile;
}

void ImageBox::setShownColourProfile(const QByteArray& profile) {
    m_shownProfile = profile;
    Q_EMIT changed();
}

bool ImageBox::fail(ImageBoxErrorCode code, const QString& description) {
    m_lastError = {static_cast<long>(code), description};
    return false;
}

bool ImageBox::requireImage() {
    if (HasImage())
        return true;
    return fail(ImageBoxErrorCode::NoImage, tr("The image box holds no image."));
}

bool ImageBox::setEditedImage(QImage image) {
    if (image.isNull())
        return fail(ImageBoxErrorCode::UnexpectedFailure, tr("The edit produced no image."));
    const QString tooLarge = imageops::checkImageSize(image.width(), image.height());
    if (!tooLarge.isEmpty())
        return fail(ImageBoxErrorCode::ImageTooLarge, tooLarge);
    m_image = imageops::toWorkingFormat(std::move(image));
    clearError();
    Q_EMIT changed();
    return true;
}

void ImageBox::ClearImage() {
    ++m_pictureHandovers;
    m_image = QImage();
    m_meta->clear();
    m_loadFailed = false;
    m_bitsPerPixel = 0;
    Q_EMIT changed();
}

bool ImageBox::setBitmapHandle(const QImage& bitmap) {
    if (bitmap.isNull())
        return fail(ImageBoxErrorCode::InvalidArgument, tr("No bitmap was given."));
    const QString tooLarge = imageops::checkImageSize(bitmap.width(), bitmap.height());
    if (!tooLarge.isEmpty())
        return fail(ImageBoxErrorCode::ImageTooLarge, tooLarge);
    ++m_pictureHandovers;
    m_image = imageops::toWorkingFormat(bitmap);
    m_meta->clear();
    m_shownProfile.clear();
    m_bitsPerPixel = bitmap.hasAlphaChannel() ? 32 : 24;
    m_loadFailed = false;
    clearError();
    Q_EMIT changed();
    return true;
}

ImageSnapshot ImageBox::ImageData(int format) const {
    if (format != 7)
        return {};
    return {m_image};
}

bool ImageBox::LoadImageData(int format, const ImageSnapshot& data) {
    if (format != 7)
        return fail(ImageBoxErrorCode::InvalidArgument,
                    tr("Unknown image data format %1.").arg(format));
    if (data.isNull())
        return fail(ImageBoxErrorCode::InvalidArgument, tr("The image snapshot is empty."));
    ++m_pictureHandovers;
    return setEditedImage(data.image);
}

// ---- View geometry ---------------------------------------------------------------------------

void ImageBox::setBoxSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == m_boxWidth && height == m_boxHeight)
        return;
    m_boxWidth = width;
    m_boxHeight = height;
    Q_EMIT changed();
}

void ImageBox::setAutoZoom(bool on) {
    if (on == m_autoZoom)
        return;
    m_autoZoom = on;
    Q_EMIT changed();
}

void ImageBox::setZoom(double percent) {
    if (!std::isfinite(percent) || percent <= 0.0)
        return;
    m_zoom = std::clamp(percent, 1.0, 3200.0);
    Q_EMIT changed();
}

double ImageBox::viewScale() const {
    if (!HasImage())
        return 1.0;
    if (!m_autoZoom)
        return m_zoom / 100.0;
    if (m_boxWidth <= 0 || m_boxHeight <= 0)
        return 1.0;
    const double fit =
        std::min(double(m_boxWidth) / m_image.width(), double(m_boxHeight) / m_image.height());
    return std::min(1.0, fit);
}

double ImageBox::Zoom() const {
    return m_autoZoom ? viewScale() * 100.0 : m_zoom;
}

int ImageBox::ViewWidth() const {
    if (!HasImage())
        return 0;
    return std::max(1, int(std::lround(m_image.width() * viewScale())));
}

int ImageBox::ViewHeight() const {
    if (!HasImage())
        return 0;
    return std::max(1, int(std::lround(m_image.height() * viewScale())));
}

void ImageBox::Redraw() {
    Q_EMIT changed();
}

ImageBox::OleColor ImageBox::PixelColor(int x, int y) const {
    if (!HasImage())
        return 0;
    x = std::clamp(x, 0, m_image.width() - 1);
    y = std::clamp(y, 0, m_image.height() - 1);
    return modConvert::fncToOleColor(m_image.pixelColor(x, y));
}

// ---- Overlay and the box's own selection tools ------------------------------------------------

bool ImageBox::DrawRectangle(int x1, int y1, int x2, int y2) {
    const OverlayFigure figure{QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                                     QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1)),
                               DrawMode == 0 ? 0 : 1};
    if (figure.rect.isEmpty()) {
        // A figure without area shows nothing, but drawing it twice must still be neutral.
        return true;
    }
    const auto found = std::find(m_overlay.begin(), m_overlay.end(), figure);
    if (found != m_overlay.end())
        m_overlay.erase(found);
    else
        m_overlay.push_back(figure);
    Q_EMIT overlayChanged(figure.rect);
    return true;
}

void ImageBox::BeginRectSelect() {
    m_selectTool = SelectTool::Rect;
    m_selectionBand = {};
}

void ImageBox::BeginRedEyeSelect() {
    m_selectTool = SelectTool::RedEye;
    m_selectionBand = {};
}

void ImageBox::EndSelect() {
    m_selectTool = SelectTool::None;
    const QRect previous = m_selectionBand;
    m_selectionBand = {};
    if (previous.isValid())
        Q_EMIT overlayChanged(previous);
}

void ImageBox::selectionDragged(const QRect& displayedRect) {
    if (m_selectTool == SelectTool::None)
        return;
    const QRect previous = m_selectionBand;
    m_selectionBand = displayedRect.normalized();
    Q_EMIT overlayChanged(previous.united(m_selectionBand));
}

void ImageBox::selectionFinished(const QRect& displayedRect) {
    if (m_selectTool == SelectTool::None)
        return;
    const QRect shown = displayedRect.normalized();
    SelectedRect = shown;
    if (m_selectTool == SelectTool::RedEye && HasImage()) {
        const double sx = double(m_image.width()) / std::max(1, ViewWidth());
        const double sy = double(m_image.height()) / std::max(1, ViewHeight());
        const QRect inImage(
            QPoint(int(std::floor(shown.left() * sx)), int(std::floor(shown.top() * sy))),
            QPoint(int(std::ceil((shown.right() + 1) * sx)) - 1,
                   int(std::ceil((shown.bottom() + 1) * sy)) - 1));
        RedEyeRegion = inImage.intersected(m_image.rect());
    }
    m_selectTool = SelectTool::None;
    const QRect previous = m_selectionBand;
    m_selectionBand = {};
    Q_EMIT overlayChanged(previous);
}
