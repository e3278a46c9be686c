// The task engine's run: one row at a time, each kind a short sequence of image-box calls.
#include "modProcessTasks.h"

#include "ArtworkColours.h"
#include "FrameArtwork.h"
#include "ImageBox.h"
#include "TaskListRows.h"
#include "TaskParamText.h"
#include "modGlobalErrorHandling.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace modProcessTasks {

qint32 gPreviewListMode = 0;
qint32 gTaskID = 0;
QString gTaskKey;
std::array<QString, kTaskParamCount> gTaskParam;
QImage gConfirmedImage;
QImage gOriginalImage;
QString gOriginalFile;

namespace {

using modGlobalErrorHandling::gCurrentActivity;
namespace pt = taskparamtext;

// A failure inside one run; never leaves this file.
struct TaskFailure {
    long number;
    QString description;
};

constexpr long kTypeMismatch = 13;
constexpr long kOverflow = 6;
constexpr long kInvalidArgument = 5;

[[noreturn]] void failWith(long number, const QString& description) {
    throw TaskFailure{number, description};
}

template <typename T> T need(const std::optional<T>& value, const QString& text, int param) {
    if (!value)
        failWith(kTypeMismatch, QStringLiteral("Type mismatch: p%1 \"%2\" is not a fitting value.")
                                    .arg(param)
                                    .arg(text));
    return *value;
}

// Reads p<n> (1-based) of the row in the form the name says.
struct Params {
    const std::array<QString, kTaskParamCount>& p;
    const QString& text(int n) const { return p[n - 1]; }
    bool flag(int n) const { return need(pt::flag(text(n)), text(n), n); }
    qint32 whole(int n) const { return need(pt::whole(text(n)), text(n), n); }
    qint16 small(int n) const { return need(pt::small(text(n)), text(n), n); }
    quint8 byte(int n) const { return need(pt::byte(text(n)), text(n), n); }
    modConvert::OleColor colour(int n) const { return need(pt::colour(text(n)), text(n), n); }
    double real(int n) const { return need(pt::real(text(n)), text(n), n); }
    // A whole number that must lie within the table's range of that parameter, so that a stored
    // list cannot make the box allocate an absurd image.
    qint32 bounded(TaskType kind, int n) const {
        const qint32 value = whole(n);
        const TaskParam& layout = fncFindTaskKind(qint32(kind))->params[n - 1];
        if (value < layout.min || value > layout.max)
            failWith(kInvalidArgument, QStringLiteral("p%1 %2 is outside %3 to %4 (%5).")
                                           .arg(n)
                                           .arg(value)
                                           .arg(layout.min)
                                           .arg(layout.max)
                                           .arg(QLatin1String(layout.meaning)));
        return value;
    }
};

// Image-box failures end the run, except the unexpected-failure code, which is stepped over.
void check(const ImageBox& box, bool ok) {
    if (ok)
        return;
    const ImageBoxError& error = box.LastError();
    if (error.number == long(ImageBoxErrorCode::UnexpectedFailure))
        return;
    failWith(error.number ? error.number : kInvalidArgument, error.description);
}

qint32 checkedSum(qint64 a, qint64 b) {
    const qint64 sum = a + b;
    if (sum < std::numeric_limits<qint32>::min() || sum > std::numeric_limits<qint32>::max())
        failWith(kOverflow, QStringLiteral("Overflow"));
    return qint32(sum);
}

// A point of the fitted preview in image pixels of a side shown `shownSide` pixels long.
qint32 shownToImage(int imageSide, int shownSide, qint32 value) {
    const auto result = fncShownToImage(imageSide, shownSide, value);
    if (!result)
        failWith(11, QStringLiteral("Division by zero: the image is not shown."));
    return *result;
}

// A region drawn with the mouse. Drawn on the photo shown at its own size, it is in pixels.
// Drawn on a preview fitted into its box, it is in pixels of the picture as it was shown there,
// and every photo is cut at the same fractions of its own (upright) width and height, whatever
// its shape. A row written before the shown size was recorded converts by the photo fitted into
// that box, which matches for photos of the drawn one's shape. Either way the cut keeps to the
// photo, as a typed rectangle does: a crop never makes a photo larger nor adds fill. Only sizes
// are worked out: the box's own view is left as it is, so nothing of one row's view reaches the
// next.
void applyMouseCrop(ImageBox& box, const Params& p) {
    qint32 x1 = p.whole(2), y1 = p.whole(3), x2 = p.whole(4), y2 = p.whole(5);
    if (!p.text(6).isEmpty() && !p.text(7).isEmpty()) {
        const QSize image(box.ImageWidth(), box.ImageHeight());
        const QSize shownIn(p.bounded(TaskType::Crop, 6), p.bounded(TaskType::Crop, 7));
        const QSize shown = p.text(8).isEmpty() || p.text(9).isEmpty()
                                ? fncFittedSize(image, shownIn)
                                : QSize(p.bounded(TaskType::Crop, 8), p.bounded(TaskType::Crop, 9));
        x1 = shownToImage(image.width(), shown.width(), x1);
        y1 = shownToImage(image.height(), shown.height(), y1);
        x2 = shownToImage(image.width(), shown.width(), x2);
        y2 = shownToImage(image.height(), shown.height(), y2);
    }
    check(box, box.CropRect(x1, y1, x2, y2));
}

void applyCrop(ImageBox& box, const Params& p) {
    gCurrentActivity = QStringLiteral("Reading Crop task - '%1'").arg(p.text(1));
    if (p.flag(1)) {
        const qint32 left = p.whole(3), top = p.whole(4), right = p.whole(5), bottom = p.whole(6);
        if (p.small(2) != 0) {
            box.BackColor = p.colour(7);
            check(box, box.CropEllipse(left, top, right, bottom));
        } else {
            check(box, box.CropRect(left, top, right, bottom));
        }
        box.ViewFlag85 = true;
        box.AfterCrop();
        return;
    }
    applyMouseCrop(box, p);
}

// A text of the user's as the summary quotes it: whole when short.
QString quoted(const QString& text) {
    constexpr int kShown = 40;
    const QString line = text.simplified();
    return QLatin1Char('"') +
           (line.size() > kShown ? line.left(kShown - 1) + QChar(0x2026) : line) + QLatin1Char('"');
}

// A side of a point of the row in pixels of the photo: as recorded when typed or written before
// the size of the picture it was picked on was, else at the share of this photo where it was
// picked.
qint32 pickedSide(qint32 recorded, int photoSide, std::optional<int> pickedOnSide,
                  double lead = 0) {
    if (!pickedOnSide)
        return recorded;
    const auto value = fncPickedShare(photoSide, *pickedOnSide, recorded, lead);
    if (!value)
        failWith(kOverflow, QStringLiteral("Overflow"));
    return *value;
}

// Tells the batch of a mark (`mark` names it) that falls partly or wholly outside the photo.
void noteIfOutside(const QString& mark, int row, const QRectF& area, QSize photo) {
    const QString outside = fncMarkOutsideText(area, photo);
    if (!outside.isEmpty())
        PlacementNotes::subNote(mark + QStringLiteral(" of task ") + QString::number(row + 1) +
                                QLatin1Char(' ') + outside);
}

std::optional<int> widthOf(const std::optional<QSize>& size) {
    return size ? std::optional(size->width()) : std::nullopt;
}

std::optional<int> heightOf(const std::optional<QSize>& size) {
    return size ? std::optional(size->height()) : std::nullopt;
}

// A colour of a row (chosen in sRGB) as the numbers of the photo's own colours.
modConvert::OleColor inPhotoColours(const ImageBox& box, modConvert::OleColor colour) {
    const QByteArray profile = box.colourProfile();
    if (profile.isEmpty())
        return colour;
    const QRgb chosen = modConvert::fncResolveOleColor(colour).rgb();
    const QRgb converted = artworkcolours::toPhoto(chosen, profile);
    return converted == chosen ? colour : modConvert::fncToOleColor(QColor(converted));
}

// Merges the watermark picture in the photo's own colours. Its clear colour is one of the
// picture's own numbers: it is taken out before the colours are converted, so that no other
// colour of the mark becomes it on the way.
bool mergeMark(ImageBox& box, const ImageBox& picture) {
    const QByteArray profile = box.colourProfile();
    if (profile.isEmpty())
        return box.MergeBitmap(picture.image());
    QImage mark = picture.image();
    const bool keyed = box.MergeTransparent;
    if (keyed) {
        mark = mark.convertToFormat(QImage::Format_ARGB32);
        const QRgb key =
            modConvert::fncResolveOleColor(box.MergeTransparentColor).rgb() & 0xFFFFFFu;
        for (int y = 0; y < mark.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(mark.scanLine(y));
            for (int x = 0; x < mark.width(); ++x)
                if ((line[x] & 0xFFFFFFu) == key)
                    line[x] = 0;
        }
    }
    box.MergeTransparent = false;
    const bool ok =
        box.MergeBitmap(artworkcolours::toPhoto(mark, profile, picture.colourProfile()));
    box.MergeTransparent = keyed;
    return ok;
}

void applyWatermark(ImageBox& box, const Params& p, int row) {
    box.MergeTransparent = pt::flag(p.text(1)).value_or(false);
    gCurrentActivity = QStringLiteral("Reading Watermark value '%1'").arg(p.text(1));
    box.MergeTransparency = double(p.small(2));
    box.MergeStyle = p.small(3);
    const QSize photo(box.ImageWidth(), box.ImageHeight());
    if (p.small(3) == int(MergeStyleCode::AtPoint)) {
        // The preview records the picked point in pixels of the picture it was picked on.
        const std::optional<QSize> pickedOn = fncPickedOnSize(p.text(9));
        box.MergeLeft =
            pickedSide(need(pt::small(p.text(7)), p.text(7), 7), photo.width(), widthOf(pickedOn));
        box.MergeTop = pickedSide(need(pt::small(p.text(6)), p.text(6), 6), photo.height(),
                                  heightOf(pickedOn));
    }
    if (box.MergeTransparent)
        box.MergeTransparentColor = p.colour(5);
    // A picture that cannot be read fails the row: photos saved without the mark the list asks
    // for would pass for done.
    if (p.text(4).trimmed().isEmpty())
        failWith(kInvalidArgument, QStringLiteral("No watermark picture is chosen."));
    ImageBox picture;
    check(picture, picture.LoadFile(p.text(4)));
    const QSize mark(picture.ImageWidth(), picture.ImageHeight());
    check(box, mergeMark(box, picture));
    // Tiles and wraps cover the photo by design; a single or centred picture is meant whole.
    QRectF area;
    if (box.MergeStyle == int(MergeStyleCode::AtPoint))
        area = QRectF(QPointF(box.MergeLeft, box.MergeTop), QSizeF(mark));
    else if (box.MergeStyle == int(MergeStyleCode::Centred))
        area = QRectF(
            QPointF((photo.width() - mark.width()) / 2.0, (photo.height() - mark.height()) / 2.0),
            QSizeF(mark));
    if (!area.isEmpty())
        noteIfOutside(QStringLiteral("the watermark ") + quoted(QFileInfo(p.text(4)).fileName()),
                      row, area, photo);
}

void applyText(ImageBox& box, const Params& p, int row) {
    box.TextAntiAlias = p.flag(1);
    box.TextTransparent = p.flag(3);
    box.TextAngle = float(p.small(4));
    box.TextLayout = p.small(5);
    box.TextFont.Name = p.text(6);
    box.TextFont.Size = p.small(7);
    box.TextFont.Bold = p.flag(8);
    box.TextFont.Italic = p.flag(9);
    box.TextFont.Underline = p.flag(10);
    box.TextColor = inPhotoColours(box, p.colour(11));
    box.TextBackColor = inPhotoColours(box, p.colour(12));
    const quint8 orientation = p.byte(13);
    const qint16 position = p.small(14);
    const QString& text = p.text(15);
    const QSize photo(box.ImageWidth(), box.ImageHeight());
    const QSize line(box.TextWidth(text), box.TextHeight(text));
    // A position outside the grid draws at the corner.
    qint32 x = 0;
    qint32 y = 0;
    if (position == 9) {
        // The preview records where it drew the text in pixels of the picture it was picked on:
        // the picked point is the line's left end and middle, which keeps its share; the line
        // keeps its size.
        const std::optional<QSize> pickedOn = fncPickedOnSize(p.text(2));
        x = pickedSide(p.whole(16), photo.width(), widthOf(pickedOn));
        y = pickedSide(p.whole(17), photo.height(), heightOf(pickedOn), line.height() / 2.0);
    } else if (!subTextPosition(orientation, position, box, text, x, y)) {
        failWith(kOverflow, QStringLiteral("Overflow"));
    }
    check(box, box.DrawText(x, y, text));
    noteIfOutside(QStringLiteral("the text ") + quoted(text), row,
                  fncTextBoxArea(QPoint(x, y), line, box.TextLayout, box.TextAngle), photo);
}

void applyMask(ImageBox& box, const Params& p) {
    box.MergeTransparentColor = 0;
    box.MergeTransparent = p.flag(1);
    box.MergeTransparency = double(p.small(2));
    box.MergeStyle = int(MergeStyleCode::AtPoint);
    box.MergeLeft = 0;
    box.MergeTop = 0;
    const QImage mask = frameartwork::frmFrameDummy().mask(p.small(3));
    if (mask.isNull())
        failWith(kInvalidArgument, QStringLiteral("There is no mask picture %1.").arg(p.text(3)));
    if (mask.size() == QSize(box.ImageWidth(), box.ImageHeight())) {
        check(box, box.MergeBitmap(mask));
    } else {
        ImageBox scratch;
        check(scratch, scratch.setBitmapHandle(mask));
        check(scratch, scratch.ResizeTo(box.ImageWidth(), box.ImageHeight()));
        check(box, box.MergeBitmap(scratch.Picture()));
    }
    if (box.MergeTransparent)
        check(box, box.Blur(2));
}

void drawFrame(ImageBox& box, int style, int enlarge, bool extraPieces) {
    const frameartwork::Holder& art = frameartwork::frmFrameDummy();
    if (art.piece(style, frameartwork::Piece::TopLeft).isNull())
        failWith(kInvalidArgument,
                 QStringLiteral("The artwork of frame %1 is missing.").arg(style));
    check(box, subDrawFrame(box, style, enlarge, extraPieces));
}

void applyFrame(ImageBox& box, const Params& p) {
    box.MergeTransparent = false;
    box.MergeTransparency = 0.0;
    box.BackColor = inPhotoColours(box, p.colour(1));
    if (p.byte(2) != 0) {
        const qint32 s = p.bounded(TaskType::Frame, 3);
        check(box, box.SetCanvasRect(-s, -s, checkedSum(box.ImageWidth(), s),
                                     checkedSum(box.ImageHeight(), s)));
        return;
    }
    const qint16 style = p.small(3);
    if (style < 0 || style > 7)
        failWith(kInvalidArgument, QStringLiteral("There is no picture frame %1.").arg(style));
    drawFrame(box, style, p.byte(4), style == 4);
}

void applyRow(ImageBox& box, qint16 kind, const Params& p, int row) {
    switch (TaskType(kind)) {
    case TaskType::Flip:
        check(box, box.Flip(p.text(1) == QLatin1String("0") ? 0 : 1));
        break;
    case TaskType::Rotate:
        box.BackColor = p.colour(3);
        box.Resample = p.flag(1);
        check(box, box.Rotate(float(p.small(2))));
        break;
    case TaskType::Resize:
        if (p.flag(1)) {
            QSize size(p.bounded(TaskType::Resize, 2), p.bounded(TaskType::Resize, 3));
            if (fncResizeRetainsRatio(p.text(4)))
                size = fncRetainRatioSize(QSize(box.ImageWidth(), box.ImageHeight()), size);
            check(box, box.ResizeResampled(size.width(), size.height()));
        } else
            check(box, box.ScalePercent(float(p.bounded(TaskType::Resize, 2))));
        break;
    case TaskType::Blur:
        check(box, box.Blur(p.whole(1)));
        break;
    case TaskType::Contrast:
        check(box, box.AdjustContrast(p.whole(1), p.flag(2), p.flag(3), p.flag(4)));
        break;
    case TaskType::Brightness:
        check(box, box.AdjustBrightness(p.whole(1), p.flag(2), p.flag(3), p.flag(4)));
        break;
    case TaskType::Sharpen:
        check(box, box.Sharpen(p.whole(1)));
        break;
    case TaskType::Crop:
        applyCrop(box, p);
        break;
    case TaskType::Watermark:
        applyWatermark(box, p, row);
        break;
    case TaskType::Text:
        applyText(box, p, row);
        break;
    case TaskType::Invert:
        check(box, box.Invert());
        break;
    case TaskType::Canvas: {
        box.BackColor = p.colour(1);
        const qint32 left = p.bounded(TaskType::Canvas, 2), top = p.bounded(TaskType::Canvas, 3);
        const qint32 right = p.bounded(TaskType::Canvas, 4);
        const qint32 bottom = p.bounded(TaskType::Canvas, 5);
        check(box, box.SetCanvasRect(-left, -top, checkedSum(box.ImageWidth(), right),
                                     checkedSum(box.ImageHeight(), bottom)));
        break;
    }
    case TaskType::Frame:
        applyFrame(box, p);
        break;
    case TaskType::Mask:
        applyMask(box, p);
        break;
    case TaskType::Shadow: {
        box.MergeTransparency = 0.0;
        const qint16 style = p.small(1);
        if (style < 0 || style > 7)
            failWith(kInvalidArgument, QStringLiteral("There is no shadow %1.").arg(style));
        drawFrame(box, style + 8, 1, false);
        break;
    }
    default:
        break; // kinds outside 1..15 are not applied
    }
}

// Whether a preview run stops after row `row` (0-based): the controlling list has a selection
// and that row is part of it.
bool stopsAfter(const QItemSelectionModel* controlling, int row) {
    return controlling && controlling->hasSelection() && controlling->isRowSelected(row, {});
}

// The batch also runs the list on worker threads, where the cursor and the event pump are not
// theirs to touch.
bool onGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

class BusyCursor {
  public:
    BusyCursor()
        : m_set(onGuiThread() && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (m_set)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor() {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    bool m_set;
};

} // namespace

std::optional<qint32> fncShownToImage(qint64 imageSide, qint64 shownSide, double value) {
    if (shownSide <= 0)
        return std::nullopt;
    return modConvert::fncRoundToInt32(double(imageSide) / double(shownSide) * value);
}

QSize fncFittedSize(QSize image, QSize box) {
    if (image.isEmpty() || box.isEmpty())
        return {};
    const double scale =
        std::min(double(box.width()) / image.width(), double(box.height()) / image.height());
    const auto side = [scale](int length) {
        return int(std::clamp<double>(std::round(length * scale), 1.0, 1 << 30));
    };
    return {side(image.width()), side(image.height())};
}

QSize fncRetainRatioSize(QSize image, QSize box) {
    if (image.isEmpty() || box.isEmpty())
        return box;
    const double heightForWidth = double(image.height()) * box.width() / image.width();
    const double widthForHeight = double(image.width()) * box.height() / image.height();
    if (std::abs(heightForWidth - box.height()) <= 0.5 ||
        std::abs(widthForHeight - box.width()) <= 0.5)
        return box;
    return fncFittedSize(image, box);
}

bool fncResizeRetainsRatio(const QString& p4) {
    return pt::flag(p4.trimmed()).value_or(false);
}

std::optional<qint32> fncMouseToImageX(const ImageBox& box, double x) {
    return fncShownToImage(box.ImageWidth(), box.ViewWidth(), x);
}

std::optional<qint32> fncMouseToImageY(const ImageBox& box, double y) {
    return fncShownToImage(box.ImageHeight(), box.ViewHeight(), y);
}

bool fncRowHoldsTwoPictures(const TaskRecord& record) {
    // A margin that reads as a whole number of at least 0: the picture only grows on that side.
    const auto grows = [&record](int param) {
        return pt::whole(record.p[param - 1].trimmed()).value_or(-1) >= 0;
    };
    switch (TaskType(pt::small(record.functionID.trimmed()).value_or(0))) {
    case TaskType::Contrast:
    case TaskType::Brightness:
    case TaskType::Invert:
    case TaskType::Text:
        return false;
    case TaskType::Canvas: // grown where it lies (SetCanvasRect) unless a side is cut
        return !(grows(2) && grows(3) && grows(4) && grows(5));
    case TaskType::Frame: // a plain border grows the canvas; the artwork is laid piece by piece
        return !(pt::byte(record.p[1].trimmed()).value_or(0) != 0 && grows(3));
    case TaskType::Watermark: // the mark is drawn in place, but its own picture may be a photo
    case TaskType::Flip:
    case TaskType::Rotate:
    case TaskType::Resize:
    case TaskType::Blur:
    case TaskType::Sharpen:
    case TaskType::Crop:
    case TaskType::Mask:
    case TaskType::Shadow:
        return true;
    default:
        return false; // not applied
    }
}

namespace {

// Applies one record; on a failure reports it (or puts it into `failure`) and gives false.
bool applyRecord(const TaskRecord& record, ImageBox& box, int row, QString* failure) {
    gCurrentActivity = QStringLiteral("Processing task ID - '%1'").arg(record.functionID);
    try {
        std::array<QString, kTaskParamCount> trimmed;
        for (int i = 0; i < kTaskParamCount; ++i)
            trimmed[i] = record.p[i].trimmed();
        const auto kind = pt::small(record.functionID);
        if (!kind)
            failWith(kTypeMismatch,
                     QStringLiteral("Type mismatch: the task kind is not a number."));
        // Whatever an earlier row, preview or photo left in the box, this row starts from the
        // defaults of every setting its kind reads.
        if (const TaskKind* entry = fncFindTaskKind(*kind))
            box.ResetEditSettings(entry->boxReads);
        applyRow(box, *kind, Params{trimmed}, row);
    } catch (const TaskFailure& error) {
        const QString where =
            QStringLiteral("Task %1 (%2, row %3): %4")
                .arg(record.functionID, fncTaskName(record.functionID.trimmed().toInt()),
                     QString::number(row + 1), error.description);
        if (failure)
            *failure = where;
        else
            modGlobalErrorHandling::subReportError(where, error.number, row + 1,
                                                   QStringLiteral("subProcessPages"));
        return false;
    }
    return true;
}

bool runRows(const QItemSelectionModel* controlling, const QAbstractItemModel& lvEditBatch,
             ImageBox& box, bool batchMode, int firstRow, QString* failure) {
    gCurrentActivity = QStringLiteral("Processing all available tasks in the basket");
    const int count = lvEditBatch.rowCount();
    if (count == 0)
        return true;
    for (int row = 0; row < firstRow; ++row)
        if (!batchMode && stopsAfter(controlling, row))
            return true;
    BusyCursor busy;
    const bool pumpEvents = onGuiThread();
    for (int row = firstRow; row < count; ++row) {
        if (pumpEvents) {
            // The user may step to another photo or start another run meanwhile: that picture is
            // theirs now, and this run's photo is one they have moved past, so it ends unreported.
            const quint64 handovers = box.PictureHandovers();
            QCoreApplication::processEvents();
            if (box.PictureHandovers() != handovers)
                return false;
        }
        if (!applyRecord(fncTaskRecordAt(lvEditBatch, row), box, row, failure))
            return false;
        if (!batchMode && stopsAfter(controlling, row))
            break;
    }
    return true;
}

const QItemSelectionModel* controllingList(const QItemSelectionModel* lvEdit,
                                           const QItemSelectionModel* lvEditPreview) {
    return gPreviewListMode == 0 ? lvEdit : gPreviewListMode == 1 ? lvEditPreview : nullptr;
}

} // namespace

bool subProcessPages(const QItemSelectionModel* lvEdit, const QAbstractItemModel& lvEditBatch,
                     ImageBox& box, const QItemSelectionModel* lvEditPreview, bool batchMode,
                     QString* failure) {
    return runRows(controllingList(lvEdit, lvEditPreview), lvEditBatch, box, batchMode, 0, failure);
}

std::vector<TaskRecord> fncPreviewRunRecords(const QItemSelectionModel* lvEdit,
                                             const QAbstractItemModel& lvEditBatch,
                                             const QItemSelectionModel* lvEditPreview) {
    const QItemSelectionModel* controlling = controllingList(lvEdit, lvEditPreview);
    std::vector<TaskRecord> records;
    for (int row = 0; row < lvEditBatch.rowCount(); ++row) {
        records.push_back(fncTaskRecordAt(lvEditBatch, row));
        if (stopsAfter(controlling, row))
            break;
    }
    return records;
}

bool subProcessRows(const QAbstractItemModel& lvEditBatch, ImageBox& box, int firstRow,
                    QString* failure) {
    return runRows(nullptr, lvEditBatch, box, true, firstRow, failure);
}

bool subApplyTask(const TaskRecord& record, ImageBox& box, QString* failure) {
    return applyRecord(record, box, 0, failure);
}

bool fncApplyTaskTo(const TaskRecord& record, const QImage& input, QImage& result, QString* failure,
                    const QByteArray& profile) {
    ImageBox box;
    if (!box.LoadImageData(7, ImageSnapshot{input})) {
        result = input;
        const QString why = QStringLiteral("There is no picture to apply the task to.");
        if (failure)
            *failure = why;
        else
            modGlobalErrorHandling::subReportError(why, kInvalidArgument, 1,
                                                   QStringLiteral("subProcessPages"));
        return false;
    }
    box.setShownColourProfile(profile);
    const bool ok = applyRecord(record, box, 0, failure);
    result = ok ? box.Picture() : input;
    return ok;
}

} // namespace modProcessTasks
