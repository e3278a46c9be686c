/*
 * Places preview widgets. Each function reads sizes from the widgets, asks the PreviewGeometry
 * functions for places and ranges, and moves the widgets, offsetting every place by the
 * container's contentsRect origin so that frames are respected. The image-box overload of
 * subFitPreview wraps the box in a reader and calls the general one; the scroll handlers move the
 * viewer after the bars change.
 */
#include "modResize.h"

#include "ImageBox.h"
#include "PreviewGeometry.h"
#include "modGlobalErrorHandling.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <QWidget>

namespace modResize {
namespace {

// The error number reported, with its message, when the button or chooser is missing.
constexpr long kObjectNotSet = 91;

// The inner area's size and its origin inside the widget (the frame's width, if any).
QSize innerSize(const QWidget* container) {
    return container->contentsRect().size();
}
QPoint innerOrigin(const QWidget* container) {
    return container->contentsRect().topLeft();
}

void applyRange(QScrollBar* bar, int maximum, bool enabled) {
    bar->setEnabled(enabled);
    // The maximum never drops below the bar's minimum, so its range never inverts.
    bar->setMaximum(std::max(bar->minimum(), maximum));
}

} // namespace

void subCenterPicture(QWidget* container, QWidget* picture) {
    if (!container || !picture)
        return;
    const QPoint place = PreviewGeometry::fncCenterPicture(
        innerSize(container), picture->contentsRect().size(), picture->size());
    picture->move(innerOrigin(container) + place);
}

void subFitPreview(QWidget* container, QWidget* viewer, const PreviewSizeReader& sizes,
                   QScrollBar* hScroll, QScrollBar* vScroll) {
    if (!container || !viewer || !sizes || !hScroll || !vScroll)
        return;
    // The viewer is resized to the container's outer size before the reader runs, so a best-fit
    // box measures the whole container, and it is shown again only once placed.
    viewer->hide();
    viewer->resize(container->size());
    const PreviewSizes box = sizes(container->size());
    // Best fit lays out the displayed size; actual size lays out the image's own size.
    const QSize shown = box.autoZoom ? box.view : box.image;
    const PreviewGeometry::FitLayout layout =
        PreviewGeometry::fncFitPreview(innerSize(container), shown);
    // The layout's rectangle is relative to the inner area, so it is shifted by the frame origin.
    viewer->setGeometry(layout.viewer.translated(innerOrigin(container)));
    applyRange(vScroll, layout.vMaximum, layout.vEnabled);
    applyRange(hScroll, layout.hMaximum, layout.hEnabled);
    viewer->show();
}

void subFitPreview(QWidget* container, QWidget* viewer, ImageBox& box, QScrollBar* hScroll,
                   QScrollBar* vScroll) {
    subFitPreview(
        container, viewer,
        [&box](QSize boxSize) {
            box.setBoxSize(boxSize.width(), boxSize.height());
            return PreviewSizes{box.AutoZoom(),
                                {box.ViewWidth(), box.ViewHeight()},
                                {box.ImageWidth(), box.ImageHeight()}};
        },
        hScroll, vScroll);
}

void subPreviewVScroll(QWidget* viewer, QScrollBar* vScroll) {
    int top = 0;
    // When fncScrollOffset returns false the viewer stays put; otherwise it writes the offset into
    // top.
    if (!viewer || !vScroll || !PreviewGeometry::fncScrollOffset(vScroll->value(), top))
        return;
    const QWidget* container = viewer->parentWidget();
    viewer->move(viewer->x(), (container ? innerOrigin(container).y() : 0) + top);
}

void subPreviewHScroll(QWidget* viewer, QScrollBar* hScroll) {
    int left = 0;
    if (!viewer || !hScroll || !PreviewGeometry::fncScrollOffset(hScroll->value(), left))
        return;
    const QWidget* container = viewer->parentWidget();
    viewer->move((container ? innerOrigin(container).x() : 0) + left, viewer->y());
}

bool fncShowColorDialog(QWidget* owner, QAbstractButton* button, const ColorChooser& showColor) {
    if (!button || !showColor) {
        modGlobalErrorHandling::subReportError(QStringLiteral("Object variable not set"),
                                               kObjectNotSet, 0,
                                               QStringLiteral("fncShowColorDialog"));
        return false;
    }
    // true asks the chooser to centre on the owner.
    const auto [color, cancelled] = showColor(owner, true);
    // A negative value (top bit set) is no colour the button can show.
    if (cancelled || modConvert::fncIsSystemColor(color))
        return false;
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, modConvert::fncResolveOleColor(color));
    button->setPalette(palette);
    return true;
}

} // namespace modResize
