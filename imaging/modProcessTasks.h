#pragma once
// The task engine: replays the task list on one image in an image box.
//
// The task list is the hidden model lvEditBatch (rows of TaskListRows.h). A run not in batch mode
// (preview, edit panels, album, packages) stops after the selected row of the controlling visible
// list: lvEdit while gPreviewListMode is 0, lvEditPreview while it is 1. The visible lists are
// passed as their selection models, which know both the rows and which of them are selected.
//
// The engine only converts the text parameters (taskparams in TaskRecord.h) and drives the image
// box; the pixel work is the box's. A failure ends the run: the image keeps the tasks applied so
// far, and the caller learns of it from the result.
#include "TaskRecord.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class ImageBox;
class QAbstractItemModel;
class QItemSelectionModel;

namespace modProcessTasks {

// Which visible task list limits a preview run: 0 lvEdit (explorer view), 1 lvEditPreview.
extern qint32 gPreviewListMode;
// The task being edited, for the edit panels.
extern qint32 gTaskID;
extern QString gTaskKey;
extern std::array<QString, kTaskParamCount> gTaskParam;
// The preview before any task and after the last confirmed task.
extern QImage gConfirmedImage;
extern QImage gOriginalImage;
// The file gOriginalImage was read from; empty when it came from none (a capture).
extern QString gOriginalFile;

// Applies the rows of lvEditBatch in order to `box`. lvEdit and lvEditPreview may be null (the
// batch passes none). True when every row that was reached was applied; false after a failure,
// which is reported through subReportError ("subProcessPages") or, when `failure` is given, only
// put there so that a batch can gather its failures into one summary. On the GUI thread events
// run between rows; when another picture is put into `box` meanwhile (the user stepped to another
// photo), the run ends there with false and reports nothing.
bool subProcessPages(const QItemSelectionModel* lvEdit, const QAbstractItemModel& lvEditBatch,
                     ImageBox& box, const QItemSelectionModel* lvEditPreview, bool batchMode,
                     QString* failure = nullptr);

// The records a preview run (subProcessPages, not in batch mode) applies, in order: every row of
// lvEditBatch, or the rows up to the one it stops after.
std::vector<TaskRecord> fncPreviewRunRecords(const QItemSelectionModel* lvEdit,
                                             const QAbstractItemModel& lvEditBatch,
                                             const QItemSelectionModel* lvEditPreview);

// A batch run of the rows from `firstRow` (0-based) on: what the batch uses when it has already
// applied the first row itself. Failures go into `failure` as with subProcessPages.
bool subProcessRows(const QAbstractItemModel& lvEditBatch, ImageBox& box, int firstRow,
                    QString* failure);

// Applies one record to `box` exactly as a run applies it as a row. Failures as with
// subProcessRows (reported, or put into `failure` when given).
bool subApplyTask(const TaskRecord& record, ImageBox& box, QString* failure = nullptr);

// The one-task preview's road: the picture one record makes of `input`, worked in a box of its
// own as a row of the batch works it, so the preview shows what the batch will write and depends
// on nothing but the record and the picture; with `failure` given it may run on any thread, as
// the batch's rows do. On a failure (reported as with subApplyTask) `result` is `input` unchanged.
// `profile` is the colour profile the picture's numbers are meant in (ImageBox::colourProfile),
// which the artwork a row draws is converted into.
bool fncApplyTaskTo(const TaskRecord& record, const QImage& input, QImage& result,
                    QString* failure = nullptr, const QByteArray& profile = {});

// Whether applying the record makes its new picture while the picture it works on is still held,
// as most kinds do; tone changes, invert and text change the picture where it lies, and a canvas
// or a plain frame that only adds margins grows it where it lies. The batch weighs a photo's
// memory by it.
bool fncRowHoldsTwoPictures(const TaskRecord& record);

// Turns a point of the preview as shown into image pixels of `box`: x times ImageWidth /
// ViewWidth, y times ImageHeight / ViewHeight, rounded halves to even. nullopt when the box shows
// nothing (a zero view size) or the result does not fit 32 bits.
std::optional<qint32> fncMouseToImageX(const ImageBox& box, double x);
std::optional<qint32> fncMouseToImageY(const ImageBox& box, double y);
// The same for one side: value times imageSide / shownSide, rounded halves to even; nullopt when
// nothing is shown (shownSide 0) or the result does not fit 32 bits.
std::optional<qint32> fncShownToImage(qint64 imageSide, qint64 shownSide, double value);
// The size `image` takes when fitted into `box` keeping its proportions, enlarged as well as
// shrunk (each side at least 1); empty when either size is empty.
QSize fncFittedSize(QSize image, QSize box);
// The size a resize to `box` with "Retain Ratio" gives `image`: the box itself when it already
// has the image's shape (one side is the other's partner to within rounding, as the linked boxes
// of the resize panel make it), else the image fitted inside the box keeping its own ratio.
QSize fncRetainRatioSize(QSize image, QSize box);
// Whether a resize record's p4 asks for "Retain Ratio"; lists written before it was recorded
// leave p4 empty and keep their exact size.
bool fncResizeRetainsRatio(const QString& p4);

// Text placement on the 3 x 3 grid (position 0 top left .. 8 bottom right) for horizontal
// (orientation 0) or vertical text, from the text's extent in the box's current font, the image
// size and the box's TextLayout. A position outside 0..8 leaves x and y as they are. False (and
// x, y unchanged) when a sum leaves the 32-bit range.
bool subTextPosition(int orientation, int position, const ImageBox& box, const QString& text,
                     qint32& x, qint32& y);
// The same from plain sizes, for callers and tests without a box.
bool fncTextGridPoint(int orientation, int position, int layout, qint64 imageWidth,
                      qint64 imageHeight, qint64 textWidth, qint64 textHeight, qint32& x,
                      qint32& y);

// A text or a watermark picked with the mouse keeps its share of every photo: its row records the
// size of the picture the point was picked on, as "WIDTHxHEIGHT" (text p2, watermark p9). A row
// without it (written before, or with the point typed in) keeps the point in pixels.
QString fncPickedOnSizeText(QSize pickedOn);
// The recorded size; nullopt for any other text ("True", "False", empty), which means pixels.
std::optional<QSize> fncPickedOnSize(const QString& text);
// The side `value` of a picture `pickedOnSide` long at the same share of one `imageSide` long,
// minus `lead` (the part of the mark before its anchor, which keeps its size): round(imageSide /
// pickedOnSide x (value + lead) - lead), halves to even. nullopt when it does not fit 32 bits.
std::optional<qint32> fncPickedShare(qint64 imageSide, qint64 pickedOnSide, double value,
                                     double lead = 0);

// The area a text's box covers when drawn with its anchor at `at` (the box's top, and its left
// end, centre or right end by `layout`), turned by `angle` degrees counter-clockwise about it.
QRectF fncTextBoxArea(QPoint at, QSize textBox, int layout, double angle);
// What becomes of a mark (a text, a watermark) covering `mark` on a photo of `photo` size, for
// the user: empty when it lies wholly inside; else "is cut by the photo's right edge", or "falls
// outside the photo (beyond its bottom edge) and does not show", naming every edge it crosses.
QString fncMarkOutsideText(const QRectF& mark, QSize photo);

// While one lives on a thread, the rows run there note in it each text and watermark that falls
// partly or wholly outside its photo (the row is applied all the same): the batch keeps one
// around each photo's tasks and tells its lines in the summary. Nested ones each get the lines
// of the rows run while they are the innermost.
class PlacementNotes {
  public:
    PlacementNotes();
    ~PlacementNotes();
    PlacementNotes(const PlacementNotes&) = delete;
    PlacementNotes& operator=(const PlacementNotes&) = delete;
    const QStringList& lines() const { return mLines; }
    // Adds a line to the innermost collector of this thread; nothing without one.
    static void subNote(const QString& line);

  private:
    QStringList mLines;
    PlacementNotes* mOuter = nullptr;
};

// Builds picture frame (style 0..7) or shadow (8..15) around the image from the frame artwork,
// enlarging the canvas first when `enlarge` is 1; extra pieces are the four edge pieces of frame
// style 4, all drawn in the numbers of the box's colour profile. The caller sets BackColor,
// MergeTransparent and MergeTransparency. False (with the box's error) when a merge or the canvas
// fails or the style has no artwork.
bool subDrawFrame(ImageBox& box, int style, int enlarge, bool extraPieces);

} // namespace modProcessTasks
