#include "ImageBoxView.h"

#include "ScreenColours.h"
#include "ScreenPixels.h"

#include <QFutureWatcher>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>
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

// Inverts the one-pixel outline of the rectangle (in Qt's pixels), each screen pixel once: the
// whole rectangle and then its inside, which comes back as it was.
void invertOutline(QImage& image, const QRect& r, const QPoint& origin, double ratio) {
    invertArea(image, screenpixels::fncScreenRect(r, ratio).translated(-origin));
    const QRect inside = r.adjusted(1, 1, -1, -1);
    if (inside.isValid())
        invertArea(image, screenpixels::fncScreenRect(inside, ratio).translated(-origin));
}

} // namespace

ImageBoxView::ImageBoxView(QWidget* parent)
    : QWidget(parent), m_box(new ImageBox(this)),
      m_latest(std::make_shared<std::atomic<quint64>>(0)) {
    attach();
}

ImageBoxView::ImageBoxView(ImageBox* box, QWidget* parent)
    : QWidget(parent), m_box(box), m_latest(std::make_shared<std::atomic<quint64>>(0)) {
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
    const double ratio = devicePixelRatioF();
    if (m_scaledValid && m_scaledRatio == ratio)
        return m_shown;
    m_scaledValid = true;
    m_scaledRatio = ratio;
    if (!m_box->HasImage()) {
        m_scaled = QImage();
        showInScreenColours();
        return m_shown;
    }
    // A picture shown smaller than it is is scaled to the screen's pixels, so a scaled display
    // shows every detail its pixels can hold instead of a picture of Qt's pixels blown up. One
    // shown at its size or larger is kept in Qt's pixels and each part enlarged as it is drawn:
    // the screen adds nothing to it, and a large photo at 100 % would otherwise take the square
    // of the ratio in memory.
    const QSize shown(m_box->ViewWidth(), m_box->ViewHeight());
    const QSize screen = screenpixels::fncScreenSize(shown, ratio);
    const QImage& image = m_box->image();
    m_scaledOnScreen = screen.width() <= image.width() && screen.height() <= image.height();
    const QSize size = m_scaledOnScreen ? screen : shown;
    m_scaled = size == image.size()
                   ? image.convertToFormat(QImage::Format_RGB32)
                   : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    showInScreenColours();
    return m_shown;
}

void ImageBoxView::showInScreenColours() const {
    const quint64 number = ++m_scaledFor;
    m_latest->store(number);
    const QByteArray profile = m_box->colourProfile();
    if (m_scaled.isNull() || profile.isEmpty()) {
        m_shown = m_scaled;
        m_shownOnScreen = m_scaledOnScreen;
        m_shownFor = number;
        return;
    }
    // The promise lives with the worker; the watcher, a child of the view, goes with it, so a
    // conversion that ends after the view is gone is dropped unseen, as is one a newer picture
    // overtook.
    auto* self = const_cast<ImageBoxView*>(this);
    auto promise = std::make_shared<QPromise<QImage>>();
    promise->start();
    auto* watcher = new QFutureWatcher<QImage>(self);
    const bool onScreen = m_scaledOnScreen;
    connect(watcher, &QFutureWatcherBase::finished, self, [self, watcher, number, onScreen] {
        watcher->deleteLater();
        if (number != self->m_scaledFor || watcher->future().resultCount() == 0)
            return;
        self->m_shown = watcher->result();
        self->m_shownOnScreen = onScreen;
        self->m_shownFor = number;
        self->update();
    });
    watcher->setFuture(promise->future());
    // One at a time, off the window's thread; a picture overtaken while it waited is skipped.
    static QThreadPool converters;
    converters.setMaxThreadCount(1);
    converters.start([promise, scaled = m_scaled, profile, number, latest = m_latest] {
        if (latest->load() == number)
            promise->addResult(screencolours::toScreen(scaled, profile));
        promise->finish();
    });
}

QImage ImageBoxView::rendered(const QRect& area) const {
    const double ratio = devicePixelRatioF();
    const QRect pixels = screenpixels::fncScreenRect(area, ratio);
    QImage view(std::max(1, pixels.width()), std::max(1, pixels.height()), QImage::Format_RGB32);
    view.fill(palette().color(backgroundRole()));
    {
        QPainter painter(&view);
        const QImage& picture = scaledPicture();
        if (!picture.isNull() && m_shownOnScreen) {
            painter.drawImage(QPoint(0, 0), picture, pixels);
        } else if (!picture.isNull()) {
            // Pixel blocks, as the screen enlarges a picture of Qt's pixels.
            const QRectF source(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio,
                                pixels.height() / ratio);
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels.size())), picture, source);
        }
    }
    const QPoint origin = pixels.topLeft();
    for (const OverlayFigure& figure : m_box->Overlay()) {
        if (!figure.rect.intersects(area))
            continue;
        if (figure.mode == 0)
            invertArea(view, screenpixels::fncScreenRect(figure.rect, ratio).translated(-origin));
        else
            invertOutline(view, figure.rect, origin, ratio);
    }
    const QRect band = m_box->SelectionBand();
    if (band.isValid())
        invertOutline(view, band, origin, ratio);
    view.setDevicePixelRatio(ratio);
    return view;
}

void ImageBoxView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const double ratio = devicePixelRatioF();
    for (const QRect& area : event->region()) {
        const QPoint corner = screenpixels::fncScreenRect(area, ratio).topLeft();
        painter.drawImage(QPointF(corner) / ratio, rendered(area));
    }
}

void ImageBoxView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_box->setBoxSize(width(), height());
}

QPoint ImageBoxView::pointedPixel(const QMouseEvent* event) const {
    return screenpixels::fncPixelUnderPointer(
        screenpixels::fncUnroundedPosition(event->position(), event->scenePosition()),
        devicePixelRatioF());
}

void ImageBoxView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = pointedPixel(event);
    if (m_box->RectSelectActive() && event->button() == Qt::LeftButton) {
        m_selecting = true;
        m_selectionStart = at;
        m_box->selectionDragged(QRect(at, at));
    }
    Q_EMIT MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), at.x(), at.y());
}

void ImageBoxView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = pointedPixel(event);
    if (m_selecting)
        m_box->selectionDragged(QRect(m_selectionStart, at).normalized());
    Q_EMIT MouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), at.x(), at.y());
}

void ImageBoxView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = pointedPixel(event);
    if (m_selecting && event->button() == Qt::LeftButton) {
        m_selecting = false;
        m_box->selectionFinished(QRect(m_selectionStart, at).normalized());
    }
    Q_EMIT MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), at.x(), at.y());
}

void ImageBoxView::mouseDoubleClickEvent(QMouseEvent*) {
    Q_EMIT DblClick();
}
