/*
 * Builds the About dialog entirely in code. The side band and the logo are painted into pixmaps,
 * and the text labels are filled from shell::fncVersionInfo. The web link and the logo are plain
 * labels made clickable by installing the dialog as their event filter. eventFilter sends a
 * left-button release on either one to lblKessrel_Click, which hands off to shell::subOpenWebPage.
 * OK accepts the dialog, whose size is fixed at 460 by 300.
 */
#include "frmAbout.h"

#include "VersionInfo.h"
#include "WebPages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The side picture: a tall band shading from deep blue into teal.
QPixmap sidePicture(QSize size) {
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    // The gradient runs top to bottom, and fillRect covers every pixel of the pixmap, which starts
    // out uninitialised.
    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0.0, QColor(24, 52, 112));
    shade.setColorAt(1.0, QColor(32, 140, 150));
    painter.fillRect(pixmap.rect(), shade);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 2));
    for (int i = 0; i < 6; ++i) {
        // The radii step 40, 76, … up to 220 around a centre 30 px above the bottom edge, so the
        // narrow band shows only arcs; white at alpha 40 keeps them faint.
        const int d = 40 + i * 36;
        painter.drawEllipse(QPoint(size.width() / 2, size.height() - 30), d, d);
    }
    return pixmap;
}

// The logo: a rounded tile with a stylised lens and a stack of photos.
QPixmap logo(int side) {
    QPixmap pixmap(side, side);
    // The transparent fill lets the background show past the rounded corners.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, side, side);
    tile.setColorAt(0.0, QColor(255, 180, 60));
    tile.setColorAt(1.0, QColor(220, 80, 40));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    // A 2 px inset keeps the antialiased edge inside the pixmap; at side 64 the corner radius is
    // about 10.7.
    painter.drawRoundedRect(QRectF(2, 2, side - 4, side - 4), side / 6.0, side / 6.0);
    painter.setBrush(QColor(255, 255, 255, 200));
    // Drawing from i = 2 down places the unrotated card last, on top of the cards turned −24 and
    // −12 degrees about the centre.
    for (int i = 2; i >= 0; --i) {
        // save and restore make each rotation start from the unrotated transform instead of adding
        // to the one before.
        painter.save();
        painter.translate(side / 2.0, side / 2.0);
        painter.rotate(-12.0 * i);
        painter.drawRect(QRectF(-side * 0.3, -side * 0.22, side * 0.6, side * 0.44));
        painter.restore();
    }
    painter.setBrush(QColor(40, 60, 110));
    painter.drawEllipse(QPointF(side / 2.0, side / 2.0), side * 0.14, side * 0.14);
    painter.setBrush(QColor(150, 200, 255));
    // The small light circle is shifted up and left of the lens centre as a highlight.
    painter.drawEllipse(QPointF(side / 2.0 - side * 0.04, side / 2.0 - side * 0.04), side * 0.04,
                        side * 0.04);
    return pixmap;
}

QLabel* infoLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    // Plain text shows version strings literally, even when they contain "<".
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    const shell::VersionInfo& info = shell::fncVersionInfo();

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(sidePicture(QSize(110, 300)));
    Picture1->setAlignment(Qt::AlignTop);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(logo(64));
    Image1->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so mouse releases reach eventFilter instead.
    Image1->installEventFilter(this);

    lblTitle = infoLabel("lblTitle", info.title, this);
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblEdition = infoLabel("lblEdition", info.comments, this);
    lblVersion =
        infoLabel("lblVersion", QStringLiteral("Version ") + shell::fncVersionText(), this);
    lblDescription = infoLabel("lblDescription", info.fileDescription, this);
    lblCompany = infoLabel("lblCompany", info.companyName, this);
    lblCopyright = infoLabel("lblCopyright", info.legalCopyright, this);
    lblTrademark = infoLabel("lblTrademark", info.legalTrademarks, this);
    QFont small = lblTrademark->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    lblTrademark->setFont(small);

    lblKessrel = new QLabel(this);
    lblKessrel->setObjectName(QStringLiteral("lblKessrel"));
    lblKessrel->setTextFormat(Qt::PlainText);
    // Without an address set up the link still shows: clicking it says how to set one.
    const QString site = shell::fncWebAddress();
    // With no address configured, the label falls back to "Web site" so the link is never blank.
    lblKessrel->setText(site.isEmpty() ? QStringLiteral("Web site") : site);
    QFont link = lblKessrel->font();
    link.setUnderline(true);
    lblKessrel->setFont(link);
    QPalette linkPalette = lblKessrel->palette();
    // The link colour replaces the text colour so the underlined label looks like a link.
    linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
    lblKessrel->setPalette(linkPalette);
    lblKessrel->setCursor(Qt::PointingHandCursor);
    lblKessrel->installEventFilter(this);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setMinimumWidth(90);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    auto* heading = new QHBoxLayout;
    heading->addWidget(Image1, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->addWidget(lblTitle);
    titles->addWidget(lblEdition);
    titles->addWidget(lblVersion);
    heading->addLayout(titles, 1);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(16, 16, 16, 12);
    text->addLayout(heading);
    text->addSpacing(12);
    text->addWidget(lblDescription);
    text->addSpacing(8);
    text->addWidget(lblCompany);
    text->addWidget(lblCopyright);
    text->addWidget(lblTrademark);
    text->addSpacing(8);
    text->addWidget(lblKessrel);
    text->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    text->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Picture1);
    layout->addLayout(text, 1);
    // The height matches the 300 px side picture.
    setFixedSize(460, 300);
}

void frmAbout::lblKessrel_Click() {
    // The link and the logo both end up here.
    shell::subOpenWebPage({}, this);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lblKessrel)
            lblKessrel_Click();
        else if (watched == Image1)
            Image1_Click();
    }
    // The event is always passed on, so the labels still receive it.
    return QDialog::eventFilter(watched, event);
}
