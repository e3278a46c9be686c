// The two views of the interactive save window: their layout, the zoom shared by both, the
// per-view scroll bars, panning both views together, and picking a transparent colour.
#include "SaveAdvancedModel.h"
#include "SaveAdvancedPictures.h"
#include "frmSaveAdvanced.h"
#include "modINI.h"
#include "modResize.h"
#include "modTextBoxWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStatusBar>

namespace {

constexpr int kHeaderHeight = 20;
constexpr int kOptionsHeight = 104;

// One half: a header label, a clipping view box with its image view, and the two scroll bars.
QWidget* makeHalf(QWidget* parent, const char* name, const char* caption, QLabel*& label,
                  QWidget*& viewBox, ImageBoxView*& view, ImageBox& box, QScrollBar*& hs,
                  QScrollBar*& vs, const char* suffix) {
    auto* half = new QWidget(parent);
    half->setObjectName(QString::fromLatin1(name));
    label = new QLabel(QString::fromLatin1(caption), half);
    label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(suffix));
    label->move(0, 2);
    label->adjustSize();
    viewBox = new QWidget(half);
    viewBox->setObjectName(QStringLiteral("picContainer") + QString::fromLatin1(suffix));
    viewBox->setAutoFillBackground(true);
    view = new ImageBoxView(&box, viewBox);
    view->setObjectName(QStringLiteral("ib") + QString::fromLatin1(suffix));
    view->setMouseTracking(true); // picking follows the mouse without a button held
    hs = new QScrollBar(Qt::Horizontal, half);
    hs->setObjectName(QStringLiteral("hs") + QString::fromLatin1(suffix));
    vs = new QScrollBar(Qt::Vertical, half);
    vs->setObjectName(QStringLiteral("vs") + QString::fromLatin1(suffix));
    QObject::connect(hs, &QScrollBar::valueChanged, view,
                     [view, hs] { modResize::subPreviewHScroll(view, hs); });
    QObject::connect(vs, &QScrollBar::valueChanged, view,
                     [view, vs] { modResize::subPreviewVScroll(view, vs); });
    return half;
}

// Places a half's view box and bars under its header.
void placeHalf(QWidget* half, QWidget* viewBox, QScrollBar* hs, QScrollBar* vs) {
    const int bar = hs->sizeHint().height();
    const int width = half->width() - bar;
    const int height = half->height() - kHeaderHeight - bar;
    viewBox->setGeometry(0, kHeaderHeight, std::max(width, 1), std::max(height, 1));
    hs->setGeometry(0, kHeaderHeight + height, std::max(width, 1), bar);
    vs->setGeometry(width, kHeaderHeight, bar, std::max(height, 1));
}

} // namespace

void frmSaveAdvanced::subBuildViews() {
    picContainer = new QWidget(this);
    picContainer->setObjectName(QStringLiteral("picContainer"));
    picLeft = makeHalf(picContainer, "picLeft", "Original", lblOriginal, picContainerOriginal,
                       ibOriginal, ibOriginalBox, hsOriginal, vsOriginal, "Original");
    picRight = makeHalf(picContainer, "picRight", "Optimized", lblOptimized, picContainerOptimized,
                        ibOptimized, ibOptimizedBox, hsOptimized, vsOptimized, "Optimized");
    lblSize = new QLabel(picRight);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    lblSize->move(0, 2);

    cmdZoom = new QPushButton(QStringLiteral("      Zoom"), this);
    cmdZoom->setObjectName(QStringLiteral("cmdZoom"));
    cmdZoom->setIcon(
        QIcon::fromTheme(QStringLiteral("zoom-in"), saveadvancedpictures::fncMagnifier()));
    cmdZoom->setGeometry(1200 / 15, 60 / 15, 1335 / 15, 375 / 15);
    mnuPreviewParent = new QMenu(QStringLiteral("View"), this);
    mnuPreviewParent->setObjectName(QStringLiteral("mnuPreviewParent"));
    const char* entries[] = {"Best Fit", "Actual Size"};
    for (int i = 0; i < 2; ++i) {
        mnuPreview[std::size_t(i)] = mnuPreviewParent->addAction(QString::fromLatin1(entries[i]));
        mnuPreview[std::size_t(i)]->setCheckable(true);
        connect(mnuPreview[std::size_t(i)], &QAction::triggered, this,
                [this, i] { mnuPreview_Click(i); });
    }
    connect(cmdZoom, &QPushButton::clicked, this, [this] { cmdZoom_Click(); });

    for (ImageBoxView* view : {ibOriginal, ibOptimized}) {
        connect(view, &ImageBoxView::MouseDown, this,
                [this](int button, int, int x, int y) { View_MouseDown(button, x, y); });
        connect(view, &ImageBoxView::MouseMove, this,
                [this](int, int, int x, int y) { View_MouseMove(x, y); });
        connect(view, &ImageBoxView::MouseUp, this, [this] { View_MouseUp(); });
    }
}

void frmSaveAdvanced::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    subArrangeViews();
}

void frmSaveAdvanced::subArrangeViews() {
    if (!sb || !picOptions)
        return;
    const int W = width();
    const int H = height();
    const int S = sb->sizeHint().height();
    const int T = kOptionsHeight;
    sb->setGeometry(0, H - S, W, S);
    picOptions->setGeometry(0, H - S - T, W, T);
    picContainer->setGeometry(0, 0, W, std::max(H - T - S, 1));
    const int A = picContainer->width();
    const int B = picContainer->height();
    picBottom->move(A - picBottom->width(), 0);
    picLeft->setGeometry(5, 5, A / 2 - 7, B - 5);
    picRight->setGeometry(A / 2 + 2, 5, A / 2 - 7, B - 5);
    lblSize->adjustSize();
    lblSize->move(picRight->width() - lblSize->width() - vsOptimized->sizeHint().width(), 2);
    placeHalf(picLeft, picContainerOriginal, hsOriginal, vsOriginal);
    placeHalf(picRight, picContainerOptimized, hsOptimized, vsOptimized);
    modResize::subFitPreview(picContainerOriginal, ibOriginal, ibOriginalBox, hsOriginal,
                             vsOriginal);
    modResize::subFitPreview(picContainerOptimized, ibOptimized, ibOptimizedBox, hsOptimized,
                             vsOptimized);
    // The fit keeps the bars' values: the views stay where the user scrolled them.
    for (auto [view, hs, vs] : {std::tuple{ibOriginal, hsOriginal, vsOriginal},
                                std::tuple{ibOptimized, hsOptimized, vsOptimized}}) {
        if (hs->isEnabled())
            modResize::subPreviewHScroll(view, hs);
        if (vs->isEnabled())
            modResize::subPreviewVScroll(view, vs);
    }
    cmdZoom->raise();
    subSetStatus(QStringLiteral("zoom"), modSaveAdvanced::fncZoomText(ibOriginalBox.Zoom()));
}

void frmSaveAdvanced::cmdZoom_Click() {
    cmdZoom->repaint();
    mnuPreviewParent->popup(cmdZoom->mapToGlobal(QPoint(0, cmdZoom->height())));
}

void frmSaveAdvanced::mnuPreview_Click(int index) {
    for (QAction* entry : mnuPreview)
        entry->setChecked(false);
    cmdZoom->setText(QStringLiteral("   ") + mnuPreview[std::size_t(index)]->text());
    for (ImageBox* box : {&ibOriginalBox, &ibOptimizedBox}) {
        box->setAutoZoom(index == 0);
        if (index == 1)
            box->setZoom(100);
    }
    mnuPreview[std::size_t(index)]->setChecked(true);
    modINI::gSetup.InteractiveSaveSettings.PreviewZoom = quint8(index);
    subArrangeViews();
    subArrangeViews();
}

bool frmSaveAdvanced::fncPickColor(int x, int y) {
    QPushButton* button = nullptr;
    modConvert::OleColor* color = nullptr;
    if (chkGIFPickColor->isChecked()) {
        button = cmdGIFTransparentColor;
        color = &GifTransparentColor;
    } else if (chkPNGpickColor->isChecked()) {
        button = cmdPNGtransprentColor;
        color = &PngTransparentColor;
    } else {
        return false;
    }
    // The views show displayed pixels; the colour is read from the optimized image's own pixels.
    const double scale = ibOptimizedBox.Zoom() > 0 ? ibOptimizedBox.Zoom() / 100.0 : 1.0;
    *color = ibOptimizedBox.PixelColor(int(x / scale), int(y / scale));
    subSetButtonColor(button, *color);
    return true;
}

void frmSaveAdvanced::View_MouseDown(int button, int x, int y) {
    if (button != 1)
        return;
    if (fncPickColor(x, y)) {
        setCursor(cPicker);
        return;
    }
    modGenericFunctions::subBeginPan(ibOriginal, cRelease, x, y);
    modGenericFunctions::subBeginPan(ibOptimized, cRelease, x, y);
}

void frmSaveAdvanced::View_MouseMove(int x, int y) {
    if (fncPickColor(x, y))
        return;
    modGenericFunctions::subPanMove(ibOriginal, x, y, hsOriginal, vsOriginal);
    modGenericFunctions::subPanMove(ibOptimized, x, y, hsOptimized, vsOptimized);
}

void frmSaveAdvanced::View_MouseUp() {
    const bool picking = chkGIFPickColor->isChecked() || chkPNGpickColor->isChecked();
    chkGIFPickColor->setChecked(false);
    chkPNGpickColor->setChecked(false);
    unsetCursor();
    modGenericFunctions::subEndPan(ibOriginal);
    modGenericFunctions::subEndPan(ibOptimized);
    if (picking)
        subOptimizePreview(fncFormat());
}
