#include "ImageBoxView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

int buttonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

int shiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

// Inverts the colour of every pixel of the rectangle that lies in the image.
void invertArea(QImage& image, const QRect& area) {
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            line[x] ^= 0x00FFFFFFu;
    }
}

// Inverts the one-pixel outline of the rectangle, each pixel once.
void invertOutline(QImage& image, const QRect& r) {
    invertArea(image, QRect(r.left(), r.top(), r.width(), 1));
    if (r.height() > 1)
        invertArea(image, QRect(r.left(), r.bottom(), r.width(), 1));
    if (r.height() > 2) {
        invertArea(image, QRect(r.left(), r.top() + 1, 1, r.height() - 2));
        if (r.width() > 1)
            invertArea(image, QRect(r.right(), r.top() + 1, 1, r.height() - 2));
    }
}

} // namespace

ImageBoxView::ImageBoxView(QWidget* parent) : QWidget(parent), m_box(new ImageBox(this)) {
    attach();
}

ImageBoxView::ImageBoxView(ImageBox* box, QWidget* parent) : QWidget(parent), m_box(box) {
    attach();
}

void ImageBoxView::attach() {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    connect(m_box, &ImageBox::changed, this, [this] {
        m_scaledValid = false;
        update();
    });
    connect(m_box, &ImageBox::overlayChanged, this,
            [this](const QRect& area) { update(area.adjusted(-1, -1, 1, 1)); });
    m_box->setBoxSize(width(), height());
}

QSize ImageBoxView::sizeHint() const {
    if (!m_box->HasImage())
        return {100, 100};
    return {m_box->ViewWidth(), m_box->ViewHeight()};
}

const QImage& ImageBoxView::scaledPicture() const {
    if (m_scaledValid)
        return m_scaled;
    m_scaledValid = true;
    if (!m_box->HasImage()) {
        m_scaled = QImage();
        return m_scaled;
    }
    const QSize shown(m_box->ViewWidth(), m_box->ViewHeight());
    const QImage& image = m_box->image();
    m_scaled = shown == image.size()
                   ? image.convertToFormat(QImage::Format_RGB32)
                   : image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    return m_scaled;
}

QImage ImageBoxView::rendered(const QRect& area) const {
    QImage view(std::max(1, area.width()), std::max(1, area.height()), QImage::Format_RGB32);
    view.fill(palette().color(backgroundRole()));
    {
        QPainter painter(&view);
        const QImage& picture = scaledPicture();
        if (!picture.isNull())
            painter.drawImage(QPoint(0, 0), picture, area);
    }
    const QPoint origin = area.topLeft();
    for (const OverlayFigure& figure : m_box->Overlay()) {
        if (!figure.rect.intersects(area))
            continue;
        if (figure.mode == 0)
            invertArea(view, figure.rect.translated(-origin));
        else
            invertOutline(view, figure.rect.translated(-origin));
    }
    const QRect band = m_box->SelectionBand();
    if (band.isValid())
        invertOutline(view, band.translated(-origin));
    return view;
}

void ImageBoxView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    for (const QRect& area : event->region())
        painter.drawImage(area.topLeft(), rendered(area));
}

void ImageBoxView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_box->setBoxSize(width(), height());
}

void ImageBoxView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_box->RectSelectActive() && event->button() == Qt::LeftButton) {
        m_selecting = true;
        m_selectionStart = at;
        m_box->selectionDragged(QRect(at, at));
    }
    Q_EMIT MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), at.x(), at.y());
}

void ImageBoxView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_selecting)
        m_box->selectionDragged(QRect(m_selectionStart, at).normalized());
    Q_EMIT MouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), at.x(), at.y());
}

void ImageBoxView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_selecting && event->button() == Qt::LeftButton) {
        m_selecting = false;
        m_box->selectionFinished(QRect(m_selectionStart, at).normalized());
    }
    Q_EMIT MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), at.x(), at.y());
}

void ImageBoxView::mouseDoubleClickEvent(QMouseEvent*) {
    Q_EMIT DblClick();
}
