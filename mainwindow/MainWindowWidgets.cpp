#include "MainWindowWidgets.h"

#include <QHBoxLayout>
#include <QMouseEvent>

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

StatusPanel::StatusPanel(const QString& key, const QString& text, const QString& tip, int width,
                         QWidget* parent)
    : QWidget(parent), mKey(key), mPicture(new QLabel(this)), mText(new QLabel(text, this)) {
    setObjectName(key);
    setToolTip(tip);
    setMinimumWidth(width);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(3);
    row->addWidget(mPicture);
    row->addWidget(mText, 1);
    mPicture->hide();
    mText->setTextFormat(Qt::PlainText);
}

QString StatusPanel::text() const {
    return mText->text();
}

void StatusPanel::setText(const QString& text) {
    mText->setText(text);
}

void StatusPanel::setPicture(const QPixmap& picture) {
    mPicture->setPixmap(picture.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    mPicture->setVisible(!picture.isNull());
}

bool StatusPanel::hasPicture() const {
    return !mPicture->pixmap().isNull();
}
