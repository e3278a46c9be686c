#include "ScreenChecks.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace testsupport {
namespace {

// Room a button's frame and the style's margin take from its caption.
constexpr int kButtonFrame = 8;
// A picture button keeps its 16-pixel picture 5 pixels from the left edge, clear of the caption.
constexpr int kPictureSide = 16;
constexpr int kPictureRoom = 5 + kPictureSide + 2;

QString nameOf(const QWidget& widget) {
    QString name = widget.objectName();
    for (const QWidget* up = widget.parentWidget(); name.isEmpty() && up; up = up->parentWidget())
        if (!up->objectName().isEmpty())
            name = QStringLiteral("(in %1)").arg(up->objectName());
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget.metaObject()->className()), name);
}

QString shownText(QString text) {
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

QString finding(const QWidget& widget, const QString& text, int needed, int room) {
    return QStringLiteral("%1 \"%2\": needs %3 px, has %4")
        .arg(nameOf(widget), text)
        .arg(needed)
        .arg(room);
}

// The caption's span (from `left`, `needed` wide) reaches past the right or left edge of a
// container that clips it; the contents of a scrolling area are meant to be clipped and are not
// counted.
QString sideCut(const QWidget& widget, const QWidget& root, int left, int needed) {
    const QWidget* child = &widget;
    for (const QWidget* up = widget.parentWidget(); up && child != &root;
         child = up, up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(up->parentWidget()) &&
            static_cast<const QAbstractScrollArea*>(up->parentWidget())->viewport() == up)
            return {};
        const QPoint origin = widget.mapTo(up, QPoint(left, 0));
        if (origin.x() + needed > up->width() || origin.x() < 0)
            return QStringLiteral("%1 \"%2\" reaches past %3 (%4..%5 of %6 px)")
                .arg(nameOf(widget), widget.property("text").toString(), nameOf(*up))
                .arg(origin.x())
                .arg(origin.x() + needed)
                .arg(up->width());
        if (up == &root)
            break;
    }
    return {};
}

// Where a caption of `needed` pixels starts in a widget `room` wide with this alignment.
int captionLeft(Qt::Alignment alignment, int room, int needed) {
    if (alignment & Qt::AlignRight)
        return room - needed;
    if (alignment & Qt::AlignHCenter)
        return (room - needed) / 2;
    return 0;
}

bool isPictureButton(const QWidget& widget) {
    return widget.property("picture").value<QLabel*>() != nullptr;
}

} // namespace

QStringList fncCutCaptions(const QWidget& root) {
    QStringList cut;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&root) || widget->width() <= 0 || widget->height() <= 0)
            continue;
        const QFontMetrics metrics = widget->fontMetrics();
        QString text;
        int needed = 0;
        int room = widget->width();
        Qt::Alignment alignment = Qt::AlignHCenter;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            text = shownText(button->text());
            needed = metrics.horizontalAdvance(text) + kButtonFrame +
                     (isPictureButton(*button) ? kPictureRoom : 0);
            if (!button->icon().isNull())
                needed += button->iconSize().width() + 4;
        } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            text = shownText(static_cast<QAbstractButton*>(widget)->text());
            needed = widget->sizeHint().width();
            alignment = Qt::AlignLeft;
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->wordWrap() || label->textFormat() == Qt::RichText)
                continue;
            text = label->text();
            // A status bar panel shows what fits of its text: its whole text must fit, except a
            // path, which it may shorten in the middle.
            const QWidget* panel = label->parentWidget();
            const QString whole = panel ? panel->property("text").toString() : QString();
            if (panel && qobject_cast<const QStatusBar*>(panel->parentWidget()) &&
                label->pixmap().isNull() && !whole.contains(QLatin1Char('/')))
                text = whole;
            needed = metrics.horizontalAdvance(text) + 2 * label->margin() +
                     std::max(label->indent(), 0);
            room = label->contentsRect().width();
            alignment = label->alignment();
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                const QString tab = shownText(tabs->tabText(i));
                const int width = metrics.horizontalAdvance(tab) + kButtonFrame;
                if (width > tabs->tabRect(i).width())
                    cut << finding(*tabs, tab, width, tabs->tabRect(i).width());
            }
            continue;
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            const QFontMetrics bold = header->fontMetrics();
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin) * 2;
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                const QString caption =
                    header->model()->headerData(i, header->orientation()).toString();
                const int width = bold.horizontalAdvance(caption) + margin;
                // A section scrolled out of the list's view is the user's to scroll back.
                if (!caption.isEmpty() && width > header->sectionSize(i))
                    cut << finding(*header, caption, width, header->sectionSize(i));
            }
            continue;
        } else {
            continue;
        }
        if (text.isEmpty())
            continue;
        if (needed > room)
            cut << finding(*widget, text, needed, room);
        const QString side =
            sideCut(*widget, root, captionLeft(alignment, room, needed), std::min(needed, room));
        if (!side.isEmpty())
            cut << side;
    }
    return cut;
}

QStringList fncCoarsePictures(const QWidget& root) {
    const qreal ratio = root.window()->windowHandle()
                            ? root.window()->windowHandle()->devicePixelRatio()
                            : qGuiApp->devicePixelRatio();
    QStringList coarse;
    const auto check = [&](const QWidget& widget, const QString& what, qreal pictureRatio) {
        // A picture whose logical size was rounded to whole pixels may fall a hair short.
        if (pictureRatio + 0.05 < ratio)
            coarse << QStringLiteral("%1 %2: ratio %3, the screen's %4")
                          .arg(nameOf(widget), what)
                          .arg(pictureRatio)
                          .arg(ratio);
    };
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&root))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->pixmap().isNull())
            check(*label, QStringLiteral("pixmap"), label->pixmap().devicePixelRatio());
        if (QLabel* picture = widget->property("picture").value<QLabel*>()) {
            check(*widget, QStringLiteral("picture"), picture->pixmap().devicePixelRatio());
            // Button pictures are 16 x 16 glyphs: one with as many pixels at a higher ratio
            // would show at a fraction of its size.
            const QSizeF shown = picture->pixmap().deviceIndependentSize();
            if (shown.width() < kPictureSide || shown.height() < kPictureSide)
                coarse << QStringLiteral("%1 picture: shown at %2 x %3 of 16 x 16")
                              .arg(nameOf(*widget))
                              .arg(shown.width())
                              .arg(shown.height());
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && !button->icon().isNull()) {
            // The largest form the icon holds, against its size on screen: a form made larger by
            // scaling on the way would only be blurred.
            int largest = 0;
            for (const QSize& size : button->icon().availableSizes())
                largest = std::max(largest, size.width());
            if (largest == 0)
                largest = button->icon().pixmap(button->iconSize(), ratio).width();
            check(*button, QStringLiteral("icon"), qreal(largest) / button->iconSize().width());
        }
    }
    return coarse;
}

int fncFinerThanLogicalPixels(const QImage& drawing, const QRect& area, int scale) {
    int finer = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb first = drawing.pixel(x * scale, y * scale);
            bool flat = true;
            for (int d = 1; d < scale * scale && flat; ++d)
                flat = drawing.pixel(x * scale + d % scale, y * scale + d / scale) == first;
            finer += flat ? 0 : 1;
        }
    return finer;
}

} // namespace testsupport
