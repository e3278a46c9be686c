#pragma once
// The edit view's mouse tools on the preview, without widgets: the rectangle selection of a crop
// by mouse (drawn with grab handles, which stay after the release to be resized or moved, on a
// preview at the image's own size and on one fitted into its box alike), and the back-colour
// eyedropper.
//
// The window passes every press, move and release over the preview in displayed pixels and
// carries out what the outcome asks (pointer, labels, colour, the crop toggle going off); it
// also owns the location picking, the popup menu and the release's common ending. The crop
// region the last finished drag chose stays until the tools are reset, so a second preview of the
// same options crops the same region.
#include "RectSelection.h"
#include "modConvert.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

class ImageBox;

// The program's own tool on the preview.
enum class MouseMode : qint32 { None = 0, RectSelect = 2, PickBackColor = 4 };

// A preview that showed the image fitted into its box: the box's size and the picture's within it.
struct FittedPreview {
    QSize box;
    QSize shown;
    bool operator==(const FittedPreview&) const = default;
};

// A crop region drawn with the mouse, as the crop record keeps it: the corners, smaller first,
// right and bottom excluded. In image pixels when drawn on a preview at the image's own size;
// otherwise in displayed pixels of the picture shown on the `fitted` preview.
struct MouseCropRegion {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::optional<FittedPreview> fitted;
    bool operator==(const MouseCropRegion&) const = default;
};

// Whether the box shows its image fitted at a size other than the image's own.
bool fncPreviewScaled(const ImageBox& box);
// The image pixel under a displayed point; nullopt while nothing is shown.
std::optional<QPoint> fncImagePixelAt(const ImageBox& box, QPoint shown);
// The crop region between two displayed corners, in whichever order, within the picture: in image
// pixels, or with the box's and the picture's size when the preview is scaled; nullopt when it
// encloses no pixel.
std::optional<MouseCropRegion> fncRegionBetween(const ImageBox& box, QPoint a, QPoint b);
// "X : 10 ; Y : -4": a crop point as its labels show it.
QString fncCropPointCaption(QPoint at);

class PreviewMouseTools {
  public:
    // What the window does after an event; empty members change nothing.
    struct Outcome {
        std::optional<RectSelection::Pointer> pointer;
        std::optional<QString> startCaption;        // lblSelectRegionStart
        std::optional<QString> endCaption;          // lblSelectRegionEnd
        std::optional<modConvert::OleColor> colour; // picked by the eyedropper
        bool cropDragEnded = false; // the crop toggle goes off and Preview is enabled
    };

    explicit PreviewMouseTools(ImageBox& box);

    MouseMode mode() const { return mMouseMode; }
    const RectSelection& selection() const { return mSelection; }
    bool cropArmed() const { return mCropMouseArmed; }
    // The region of the last finished crop drag.
    std::optional<MouseCropRegion> fncCropRegion() const { return mRegion; }

    // Crop by mouse switched on: the own selection is armed and the drag's points are shown in the
    // labels. Any earlier selection is cleared first.
    void subArmCrop();
    // Crop by mouse switched off: no more points are recorded; a selection not yet begun is given
    // up, a drawn one stays to be resized, moved and cropped.
    void subDisarmCrop();
    // The eyedropper switched on or off; switching it on ends the own selection.
    void subSetEyedropper(bool on);
    // Erases what the selection drew, forgets it and ends the program's tool.
    void subClearSelection();
    // Every tool ends and the region is forgotten (a panel is loaded anew).
    void subReset();

    // Press (any button but the right one), move and release over the preview.
    Outcome fncMouseDown(QPoint at);
    Outcome fncMouseMove(QPoint at);
    Outcome fncMouseUp(QPoint at);

  private:
    std::optional<modConvert::OleColor> fncPickColour(QPoint at) const;
    void subTakeSelection();
    // The crop labels show the selection's corners.
    void subCaptionCorners(Outcome& outcome) const;

    ImageBox& mBox;
    MouseMode mMouseMode = MouseMode::None;
    RectSelection mSelection;
    bool mCropMouseArmed = false;
    std::optional<MouseCropRegion> mRegion;
};
