#pragma once
// One confirmed edit task and the table of the sixteen task kinds.
//
// A TaskRecord is one row of the task list: the kind as decimal text, the task key (the lower-case
// item key of the task chooser) and seventeen text parameters p1..p17 whose meaning depends on the
// kind. The kinds table is the one place that knows the kinds: the task-list file, the engine and
// the option panels read it; columns describing the parameters are added to it, not beside it.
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

struct TaskKind {
    TaskType type;
    const char* itemKey;     // key of the task chooser's item
    const char* taskKey;     // the item key in lower case: tag and icon key of task rows
    const char* displayName; // what the task lists show; empty for kinds never listed
    bool recorded;           // whether Confirm appends it to the task list
};

inline constexpr std::array<TaskKind, 17> kTaskKinds{{
    {TaskType::Nothing, "Nothing", "nothing", "", false},
    {TaskType::Flip, "Flip", "flip", "Orientation", true},
    {TaskType::Rotate, "Rotate", "rotate", "Rotate", true},
    {TaskType::Resize, "Resize", "resize", "Resize", true},
    {TaskType::Blur, "Blur", "blur", "Blur", true},
    {TaskType::Contrast, "Contrast", "contrast", "Contrast", true},
    {TaskType::Brightness, "Brightness", "brightness", "Brightness", true},
    {TaskType::Sharpen, "Sharpen", "sharpen", "Sharpen", true},
    {TaskType::Crop, "Crop", "crop", "Crop", true},
    {TaskType::Watermark, "Watermark", "watermark", "Watermark", true},
    {TaskType::Text, "Text", "text", "Text", true},
    {TaskType::Invert, "Invert", "invert", "Negative", true},
    {TaskType::Canvas, "Canvas", "canvas", "Canvas", true},
    {TaskType::Frame, "Frame", "frame", "Frame", true},
    {TaskType::Mask, "Mask", "mask", "Mask", true},
    {TaskType::Shadow, "Shadow", "shadow", "Shadow", true},
    {TaskType::RedEye, "RedEye", "redeye", "", false},
}};

// The kind with this number, or nullptr.
const TaskKind* fncFindTaskKind(qint32 kind);

// Checks one task-list row (functionID, task key, p1..p17) before anything is added to a list:
// the kind must be a recorded one (1 to 15) written as plain decimal text and the key must be that
// kind's task key. Gives the record, or nullopt and the reason in `problem`.
std::optional<TaskRecord>
fncTaskRecordFromFields(const std::array<QString, kTaskRecordFieldCount>& fields,
                        QString* problem = nullptr);
std::array<QString, kTaskRecordFieldCount> fncTaskRecordFields(const TaskRecord& record);

namespace modProcessTasks {
// Display name of a task kind: 1 "Orientation" ... 15 "Shadow"; empty for any other number.
QString fncTaskName(qint32 kind);
} // namespace modProcessTasks
