#include "MainWindowWidgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

HeaderLabel::HeaderLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setAutoFillBackground(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Highlight).darker(115));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::HighlightedText));
    setPalette(colours);
    setCursor(Qt::PointingHandCursor);
}

void HeaderLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void HeaderLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
            key == Qt::Key_Down) {
            event->accept();
            Q_EMIT clicked();
            return;
        }
    }
    QLabel::keyPressEvent(event);
}

void HeaderLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    // Around the caption, in the caption's own colour: the style's focus frame is hardly told
    // from the header's colour.
    const int width = std::min(this->width() - 4, fontMetrics().horizontalAdvance(text()) + 8);
    const QRect frame(1, 2, std::max(width, 8), height() - 4);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

namespace {

constexpr int kPanelMargin = 2;
constexpr int kPictureGap = 3;
// A name beside a reason kept whole is shown whole up to about this many characters.
constexpr int kWholeNameChars = 32;

} // namespace

StatusPanel::StatusPanel(const QString& key, const QString& text, const QString& tip, int width,
                         QWidget* parent, Qt::TextElideMode elide)
    : QWidget(parent), mKey(key), mDesignText(text), mBaseWidth(width), mElide(elide),
      mPicture(new QLabel(this)), mText(new QLabel(this)) {
    setObjectName(key);
    setToolTip(tip);
    setMinimumWidth(width);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPanelMargin, 0, kPanelMargin, 0);
    row->setSpacing(kPictureGap);
    row->addWidget(mPicture);
    row->addWidget(mText, 1);
    mPicture->hide();
    mText->setTextFormat(Qt::PlainText);
    // The panel decides how wide its text is shown, not the label.
    mText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(text);
}

QString StatusPanel::text() const {
    return mFullText;
}

void StatusPanel::setText(const QString& text) {
    setTextKeepingTail(text, -1);
}

void StatusPanel::setTextKeepingTail(const QString& text, qsizetype keptFrom) {
    mFullText = text;
    mKeptFrom = keptFrom > 0 && keptFrom < text.size() ? keptFrom : -1;
    const int needed =
        std::max(mBaseWidth, fncWidthFor(mElide == Qt::ElideNone ? text : mDesignText));
    mWantedWidth = needed;
    if (mKeptFrom > 0) {
        // Room for the whole tail and a short name beside it; a long name is shortened. Asked
        // for, not required: a minimum would push the window past the screen's edge.
        const QFontMetrics metrics = mText->fontMetrics();
        const int nameRoom = std::min(metrics.horizontalAdvance(text.left(mKeptFrom)),
                                      metrics.averageCharWidth() * kWholeNameChars);
        mWantedWidth = std::max(needed, fncWidthFor(text.mid(mKeptFrom)) + nameRoom);
    }
    setMinimumWidth(needed);
    // A panel with nothing to say gives its room to the others (a reason beside a file that
    // cannot be shown needs it most, and the size panels are empty then).
    setVisible(!text.isEmpty() || hasPicture());
    updateGeometry();
    subShowText();
}

QSize StatusPanel::sizeHint() const {
    return {std::max(minimumWidth(), mWantedWidth), QWidget::sizeHint().height()};
}

int StatusPanel::fncWidthFor(const QString& text) const {
    const int picture = mPicture->isVisibleTo(this) ? 16 + kPictureGap : 0;
    return mText->fontMetrics().horizontalAdvance(text) + picture + 2 * kPanelMargin + 2;
}

void StatusPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    subShowText();
}

void StatusPanel::subShowText() {
    if (mElide == Qt::ElideNone || !mText->width()) {
        mText->setText(mFullText);
        return;
    }
    const QFontMetrics metrics = mText->fontMetrics();
    const int width = mText->contentsRect().width();
    QString shown;
    if (mKeptFrom > 0) {
        const QString name = mFullText.left(mKeptFrom);
        const QString tail = mFullText.mid(mKeptFrom);
        const int room = width - metrics.horizontalAdvance(tail);
        if (room > 0) {
            shown = metrics.elidedText(name, mElide, room) + tail;
        } else {
            // Without room for the whole reason, its start is shown, which says in the program's
            // own words what is wrong, beside what a third of the panel holds of the name.
            const QString shortName = metrics.elidedText(name, mElide, width / 3);
            shown = shortName + metrics.elidedText(tail, Qt::ElideRight,
                                                   width - metrics.horizontalAdvance(shortName));
        }
    } else {
        shown = metrics.elidedText(mFullText, mElide, width);
    }
    mText->setText(shown);
    // What the panel leaves out is a hover away.
    mText->setToolTip(shown == mFullText ? QString() : mFullText);
}

void StatusPanel::setPicture(const QPixmap& picture) {
    // 16 x 16 logical pixels, keeping the device pixels a picture for a scaled display has.
    QPixmap shown = picture;
    if (!picture.isNull() && picture.deviceIndependentSize() != QSizeF(16, 16)) {
        const qreal ratio = picture.devicePixelRatio();
        shown =
            picture.scaled(QSize(16, 16) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        shown.setDevicePixelRatio(ratio);
    }
    mPicture->setPixmap(shown);
    mPicture->setVisible(!picture.isNull());
    setText(mFullText);
}

bool StatusPanel::hasPicture() const {
    return !mPicture->pixmap().isNull();
}
