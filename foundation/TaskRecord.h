#pragma once
// One confirmed edit task and the table of the sixteen task kinds.
//
// A TaskRecord is one row of the task list: the kind as decimal text, the task key (the lower-case
// item key of the task chooser) and seventeen text parameters p1..p17 whose meaning depends on the
// kind. The kinds table is the one place that knows the kinds: the task-list file, the engine and
// the option panels read it; columns describing the parameters are added to it, not beside it.
#include "BoxSettings.h"

#include <QFlags>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

enum class TaskType : qint32 {
    Nothing = 0,
    Flip = 1,
    Rotate = 2,
    Resize = 3,
    Blur = 4,
    Contrast = 5,
    Brightness = 6,
    Sharpen = 7,
    Crop = 8,
    Watermark = 9,
    Text = 10,
    Invert = 11,
    Canvas = 12,
    Frame = 13,
    Mask = 14,
    Shadow = 15,
    RedEye = 16,
};

constexpr int kTaskParamCount = 17;
// A task-list row: functionID, task key, p1..p17.
constexpr int kTaskRecordFieldCount = 2 + kTaskParamCount;

struct TaskRecord {
    QString functionID;                       // the kind as decimal text, "1" to "15"
    QString taskKey;                          // "flip", "resize", ...
    std::array<QString, kTaskParamCount> p{}; // p[0] is p1, p[16] is p17; unused ones are empty

    bool operator==(const TaskRecord&) const = default;
};

// How a parameter is written as text and how the engine reads it.
enum class TaskParamType : quint8 {
    Unused, // the kind does not use it: empty text
    Flag,   // truth value "True"/"False" (any case), or a number: 0 false, other true
    Check,  // check box state "0"/"1", read as a flag
    Whole,  // decimal whole number, optionally negative
    Real,   // decimal number, possibly with a fraction
    Colour, // 32-bit signed OLE colour as decimal text; system colours are negative
    Text,   // free text
    Path,   // full path of a file
};

// One parameter of a kind: what it means, its type, the text the option panel starts from, and
// the range the panel offers (min == max: no numeric range). Where a kind has two layouts (Crop,
// Frame) the meaning names both and the range covers both.
struct TaskParam {
    const char* meaning = "";
    TaskParamType type = TaskParamType::Unused;
    const char* defaultText = "";
    double min = 0;
    double max = 0;
    // The engine reads any text here (a value of another type stands for the neutral one), so a
    // stored list is not held to the type.
    bool anyText = false;
};
using TaskParamLayout = std::array<TaskParam, kTaskParamCount>;

struct TaskKind {
    TaskType type;
    const char* itemKey;      // key of the task chooser's item
    const char* taskKey;      // the item key in lower case: tag and icon key of task rows
    const char* displayName;  // what the task lists show; empty for kinds never listed
    bool recorded;            // whether Confirm appends it to the task list
    TaskParamLayout params{}; // p1..p17
    // The box settings its edits read: the rotate and resize resampling, the colour of uncovered
    // or added area (rotate, ellipse crop, a crop or canvas beyond the image, the frame and shadow
    // canvas), the merge settings and the text settings.
    BoxSettings boxReads{};
};

namespace taskparams {
using T = TaskParamType;
// Pixel sizes and margins of a stored list are never taken beyond this.
inline constexpr double kMaxPixels = 65535;
inline constexpr TaskParam kFlag(const char* meaning, const char* def) {
    return {meaning, T::Flag, def, 0, 0};
}
inline constexpr TaskParam kCheck(const char* meaning, const char* def) {
    return {meaning, T::Check, def, 0, 1};
}
inline constexpr TaskParam kWhole(const char* meaning, const char* def, double lo, double hi) {
    return {meaning, T::Whole, def, lo, hi};
}
inline constexpr TaskParam kColour(const char* meaning, const char* def) {
    return {meaning, T::Colour, def, 0, 0};
}
// System colours the panels start from: highlight text, window text, caption text.
inline constexpr const char* kHighlightText = "-2147483634";
inline constexpr const char* kWindowText = "-2147483640";
inline constexpr const char* kCaptionText = "-2147483639";

inline constexpr TaskParamLayout kNone{};
inline constexpr TaskParamLayout kFlipParams{{
    kWhole("direction: \"0\" horizontal, \"1\" vertical", "0", 0, 1),
}};
inline constexpr TaskParamLayout kRotateParams{{
    kFlag("smooth resampling", "False"),
    kWhole("angle in degrees", "0", -180, 180),
    kColour("colour of the uncovered corners", kHighlightText),
}};
inline constexpr TaskParamLayout kResizeParams{{
    kFlag("mode: True to a size, False by a percentage", "False"),
    kWhole("new width in pixels, or the percentage", "50", 1, kMaxPixels),
    kWhole("new height in pixels (to a size only)", "", 1, kMaxPixels),
    kCheck("to a size: \"1\" fits each photo inside width x height keeping its own ratio; "
           "empty or \"0\" gives exactly that size",
           "0"),
}};
inline constexpr TaskParamLayout kStrengthParams{{
    kWhole("strength", "1", 1, 10),
}};
inline constexpr TaskParamLayout kToneParams{{
    kWhole("amount; 50 leaves the image unchanged", "50", 0, 100),
    kCheck("apply to the red channel", "1"),
    kCheck("apply to the green channel", "1"),
    kCheck("apply to the blue channel", "1"),
}};
inline constexpr TaskParamLayout kCropParams{{
    kFlag("region: True typed in, False drawn with the mouse", "True"),
    kWhole("typed: shape 0 rectangle, 1 ellipse; mouse: first corner x", "0", -kMaxPixels,
           kMaxPixels),
    kWhole("typed: left edge; mouse: first corner y", "", -kMaxPixels, kMaxPixels),
    kWhole("typed: top edge; mouse: second corner x", "", -kMaxPixels, kMaxPixels),
    kWhole("typed: right edge; mouse: second corner y", "", -kMaxPixels, kMaxPixels),
    {"typed: bottom edge; mouse: width of the fitted preview box, or empty", T::Real, "",
     -kMaxPixels, kMaxPixels},
    {"typed: colour outside the ellipse; mouse: height of the fitted preview box, or empty",
     T::Real, "", -kMaxPixels, kMaxPixels},
    // A row written before these two were recorded has them empty.
    kWhole("mouse on a fitted preview: width of the picture as shown, or empty", "", 1, kMaxPixels),
    kWhole("mouse on a fitted preview: height of the picture as shown, or empty", "", 1,
           kMaxPixels),
}};
inline constexpr TaskParamLayout kWatermarkParams{{
    {"the transparent colour is transparent (no truth value: off)", T::Flag, "True", 0, 0, true},
    kWhole("transparency", "50", 0, 100),
    kWhole("placement: 0 centred, 1 at the picked point, 2 tiled, 3 wrapped", "0", 0, 3),
    {"picture to merge", T::Path, "", 0, 0},
    kColour("transparent colour", kCaptionText),
    kWhole("picked point y, pixels of the picture it was picked on", "0", -kMaxPixels, kMaxPixels),
    kWhole("picked point x, pixels of the picture it was picked on", "0", -kMaxPixels, kMaxPixels),
    kFlag("the preview was fitted (not read)", "False"),
    // A row written before it was recorded, or a point typed in, has it empty: pixels.
    {"picked with the mouse: the size of the picture it was picked on, WIDTHxHEIGHT, by which "
     "the point keeps its share of every photo; empty: the point is in pixels",
     T::Text, "", 0, 0},
}};
inline constexpr TaskParamLayout kTextParams{{
    kFlag("anti-aliased", "True"),
    // Picked with the mouse (position 9): the size of the picture it was picked on,
    // WIDTHxHEIGHT, by which the point keeps its share of every photo. A row written before,
    // or a point typed in, has the truth value here (not read): the point is in pixels.
    {"position 9 picked with the mouse: the size of the picture it was picked on, WIDTHxHEIGHT; "
     "else whether the preview was fitted (not read)",
     T::Text, "False", 0, 0},
    kFlag("transparent background", "True"),
    {"angle in degrees", T::Real, "0", -180, 180},
    kWhole("layout: 0 left, 1 centre, 2 right of the point", "0", 0, 2),
    {"font name", T::Text, "Arial", 0, 0},
    {"font size in points", T::Real, "14", 1, 1638},
    kFlag("bold", "False"),
    kFlag("italic", "False"),
    kFlag("underline", "False"),
    kColour("text colour", kWindowText),
    kColour("background colour", kHighlightText),
    kWhole("orientation: 0 horizontal, 1 vertical", "0", 0, 1),
    kWhole("position: 0 to 8 the 3 x 3 grid, 9 the picked point", "0", 0, 9),
    {"the text", T::Text, "Sample", 0, 0},
    kWhole("x of the picked point, pixels of the picture it was picked on", "0", -kMaxPixels,
           kMaxPixels),
    kWhole("y of the text's top at the picked point, pixels of the picture it was picked on", "0",
           -kMaxPixels, kMaxPixels),
}};
inline constexpr TaskParamLayout kCanvasParams{{
    kColour("colour of the added border", kHighlightText),
    kWhole("pixels added on the left (negative cuts)", "10", -kMaxPixels, kMaxPixels),
    kWhole("pixels added at the top", "10", -kMaxPixels, kMaxPixels),
    kWhole("pixels added on the right", "10", -kMaxPixels, kMaxPixels),
    kWhole("pixels added at the bottom", "10", -kMaxPixels, kMaxPixels),
}};
inline constexpr TaskParamLayout kFrameParams{{
    kColour("colour of the border or of the enlarged canvas", kHighlightText),
    kWhole("style: 0 frame artwork, 1 plain colour frame", "0", 0, 1),
    kWhole("artwork number 0 to 7, or the colour frame's width in pixels", "0", 0, 800),
    kCheck("artwork only: enlarge the canvas for the frame", "1"),
}};
inline constexpr TaskParamLayout kMaskParams{{
    kFlag("black in the mask is transparent", "True"),
    kWhole("level", "0", 0, 100),
    kWhole("mask artwork number", "0", 0, 7),
}};
inline constexpr TaskParamLayout kShadowParams{{
    kWhole("shadow style", "0", 0, 7),
}};
} // namespace taskparams

inline constexpr std::array<TaskKind, 17> kTaskKinds{{
    {TaskType::Nothing, "Nothing", "nothing", "", false, taskparams::kNone, {}},
    {TaskType::Flip, "Flip", "flip", "Orientation", true, taskparams::kFlipParams, {}},
    {TaskType::Rotate, "Rotate", "rotate", "Rotate", true, taskparams::kRotateParams,
     BoxSetting::BackColor | BoxSetting::Resample},
    {TaskType::Resize, "Resize", "resize", "Resize", true, taskparams::kResizeParams,
     BoxSetting::Resample},
    {TaskType::Blur, "Blur", "blur", "Blur", true, taskparams::kStrengthParams, {}},
    {TaskType::Contrast, "Contrast", "contrast", "Contrast", true, taskparams::kToneParams, {}},
    {TaskType::Brightness,
     "Brightness",
     "brightness",
     "Brightness",
     true,
     taskparams::kToneParams,
     {}},
    {TaskType::Sharpen, "Sharpen", "sharpen", "Sharpen", true, taskparams::kStrengthParams, {}},
    {TaskType::Crop, "Crop", "crop", "Crop", true, taskparams::kCropParams, BoxSetting::BackColor},
    {TaskType::Watermark, "Watermark", "watermark", "Watermark", true, taskparams::kWatermarkParams,
     boxsettings::kMerge},
    {TaskType::Text, "Text", "text", "Text", true, taskparams::kTextParams, boxsettings::kText},
    {TaskType::Invert, "Invert", "invert", "Negative", true, taskparams::kNone, {}},
    {TaskType::Canvas, "Canvas", "canvas", "Canvas", true, taskparams::kCanvasParams,
     BoxSetting::BackColor},
    {TaskType::Frame, "Frame", "frame", "Frame", true, taskparams::kFrameParams,
     boxsettings::kMerge | BoxSetting::BackColor},
    {TaskType::Mask, "Mask", "mask", "Mask", true, taskparams::kMaskParams, boxsettings::kMerge},
    {TaskType::Shadow, "Shadow", "shadow", "Shadow", true, taskparams::kShadowParams,
     boxsettings::kMerge | BoxSetting::BackColor},
    {TaskType::RedEye, "RedEye", "redeye", "", false, taskparams::kNone, {}},
}};

// ---- What the option panels share ---------------------------------------------------------
// The panels, the preview and the tests read these; a range lives here and nowhere else.
namespace taskpanels {

// Where a numeric box takes its upper bound from: its own maximum, or the preview image's size.
enum class Bound : quint8 { Own, ImageWidth, ImageHeight };

// A numeric text box of an option panel. An emptied box shows emptyText at once, selected, so the
// next key replaces it; leaving the box, and every read of its value, settles the text: empty, a
// lone "-" or anything that is no whole number becomes emptyText, then the value is clamped to
// min .. max (max from the image for image-bound boxes). Keys: digits and Backspace, and "-" where
// allowed; anyKey lets every key through (the scale box, settled on reading).
struct NumberBox {
    const char* name;
    const char* emptyText;
    bool allowMinus;
    int maxLength; // characters; 0 no limit
    int min;
    int max;
    Bound bound = Bound::Own;
    bool anyKey = false;
};

// A vertical spin scroll bar paired with a box (the up arrow lowers the value) or a slider.
struct Range {
    const char* name;
    int min;
    int max;
    int smallChange;
    int largeChange;
};

inline constexpr int kMaxImageSide = 65535;
inline constexpr NumberBox kCanvasMargin{"txtCanvasCustom", "0", false, 0, 0, 800};
inline constexpr NumberBox kCropLeft{"txtCropLeft", "0", false, 0, 0, 0, Bound::ImageWidth};
inline constexpr NumberBox kCropTop{"txtCropTop", "0", false, 0, 0, 0, Bound::ImageHeight};
inline constexpr NumberBox kCropRight{"txtCropRight", "0", false, 0, 0, 0, Bound::ImageWidth};
inline constexpr NumberBox kCropBottom{"txtCropBot", "0", false, 0, 0, 0, Bound::ImageHeight};
// Four characters, so that -180 can be typed as well as reached with the spin bar.
inline constexpr NumberBox kDegrees{"txtDegrees", "45", true, 4, -180, 180};
// The box and its spin bar share one maximum.
inline constexpr NumberBox kFrameSize{"txtFrameSize", "0", false, 3, 0, 800};
inline constexpr NumberBox kTextAngle{"txtTextAngle", "0", true, 4, -180, 180};
// A size of at least one pixel.
inline constexpr NumberBox kResizeWidth{"txtResizeWidth", "0", false, 0, 1, kMaxImageSide};
inline constexpr NumberBox kResizeHeight{"txtResizeHeight", "0", false, 0, 1, kMaxImageSide};
inline constexpr NumberBox kScale{"txtScale", "50", false, 0, 1, 1000, Bound::Own, true};
// The font size list's text. An emptied list shows "0" so the next key replaces it; settled, the
// size is at least one point, so the list shows the size the text is drawn in.
inline constexpr NumberBox kFontSize{"comboFontSize", "0", false, 0, 1, 200};

inline constexpr Range kDegreesSpin{"sbDegrees", -180, 180, 1, 5};
inline constexpr Range kTextAngleSpin{"vsbTextAngle", -180, 180, 1, 5};
inline constexpr Range kFrameSizeSpin{"vsFrameSize", 0, 800, 1, 5};

inline constexpr Range kBlurSlider{"sldBlur", 1, 10, 1, 2};
inline constexpr Range kSharpenSlider{"sldSharpen", 1, 10, 1, 2};
inline constexpr Range kContrastSlider{"sldContrast", 0, 100, 1, 5};
inline constexpr Range kBrightnessSlider{"sldBrightness", 0, 100, 1, 5};
inline constexpr Range kMaskSlider{"sldMask", 0, 100, 1, 5};
inline constexpr Range kTransparencySlider{"sldWatermarkTransparency", 0, 100, 1, 5};

// Frame pictures, masks and shadows: eight picture options each; a shadow's artwork number is its
// option index plus kShadowArtworkOffset.
inline constexpr int kArtworkChoices = 8;
inline constexpr int kShadowArtworkOffset = 8;

// The lists of the panels.
inline constexpr std::array<const char*, 4> kMergeStyles{"Single", "Centre", "Tile", "Wrap"};
inline constexpr std::array<const char*, 6> kTextFilters{"Bilinear", "Hermite", "Bell",
                                                         "B-Spline", "Lanczos", "Mitchell"};
inline constexpr std::array<const char*, 10> kTextPositions{
    "Top-Left",     "Top-Centre",  "Top-Right",     "Centre-Left",  "Centre",
    "Centre-Right", "Bottom-Left", "Bottom-Centre", "Bottom-Right", "Mouse-Click Position"};
inline constexpr int kPickedPosition = 9;
inline constexpr std::array<const char*, 2> kCropShapes{"Rectangle", "Ellipse"};
inline constexpr int kFirstFontSize = 8;
inline constexpr int kLastFontSize = 100;

// The colour buttons (their back colour shows the colour; a click opens the colour dialog).
inline constexpr std::array<const char*, 4> kColourButtons{
    "cmdTextColor", "cmdTextBackground", "picCropBackColor", "picWatermarkTransparentColor"};

} // namespace taskpanels

// The kind with this number, or nullptr.
const TaskKind* fncFindTaskKind(qint32 kind);

// Checks one task-list row (functionID, task key, p1..p17) before anything is added to a list:
// the kind must be a recorded one (1 to 15) written as plain decimal text, the key must be that
// kind's task key, and every parameter that is not empty must be text of its type (a truth value,
// a number, a colour), as the engine reads it. Ranges are left to the engine, and so are empty
// parameters, which rows of earlier versions hold. Gives the record, or nullopt and the reason in
// `problem` ("p1 "yes" is not a truth value (anti-aliased)").
std::optional<TaskRecord>
fncTaskRecordFromFields(const std::array<QString, kTaskRecordFieldCount>& fields,
                        QString* problem = nullptr);
std::array<QString, kTaskRecordFieldCount> fncTaskRecordFields(const TaskRecord& record);
// Whether `text` (not empty) is a value of `type` as the engine reads it.
bool fncParamTextFits(TaskParamType type, const QString& text);

namespace modProcessTasks {
// Display name of a task kind: 1 "Orientation" ... 15 "Shadow"; empty for any other number.
QString fncTaskName(qint32 kind);
} // namespace modProcessTasks
