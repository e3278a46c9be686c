#pragma once
// The image-box settings an edit reads besides its arguments (ImageBox.h says what each does).
// Before each row of a run, the preview's included, the engine puts every setting the row's kind
// reads back to the box's default, and the kind then sets from its record those its parameters
// give: so what a row makes depends on its record and the picture it gets, never on what an
// earlier row, preview or photo left in the box.
#include <QFlags>
#include <QtGlobal>

enum class BoxSetting : quint32 {
    BackColor = 1U << 0,
    Resample = 1U << 1,
    MergeTransparent = 1U << 2,
    MergeTransparentColor = 1U << 3,
    MergeTransparency = 1U << 4,
    MergeStyle = 1U << 5,
    MergeLeft = 1U << 6,
    MergeTop = 1U << 7,
    TextFont = 1U << 8,
    TextColor = 1U << 9,
    TextBackColor = 1U << 10,
    TextTransparent = 1U << 11,
    TextAntiAlias = 1U << 12,
    TextAngle = 1U << 13,
    TextLayout = 1U << 14,
};
Q_DECLARE_FLAGS(BoxSettings, BoxSetting)
Q_DECLARE_OPERATORS_FOR_FLAGS(BoxSettings)

namespace boxsettings {
// What a merge reads (MergeFile, MergeBitmap, and the frame pieces laid with them).
inline constexpr BoxSettings kMerge = BoxSetting::MergeTransparent |
                                      BoxSetting::MergeTransparentColor |
                                      BoxSetting::MergeTransparency | BoxSetting::MergeStyle |
                                      BoxSetting::MergeLeft | BoxSetting::MergeTop;
// What DrawText, TextWidth and TextHeight read.
inline constexpr BoxSettings kText = BoxSetting::TextFont | BoxSetting::TextColor |
                                     BoxSetting::TextBackColor | BoxSetting::TextTransparent |
                                     BoxSetting::TextAntiAlias | BoxSetting::TextAngle |
                                     BoxSetting::TextLayout;
inline constexpr BoxSettings kAll = kMerge | kText | BoxSetting::BackColor | BoxSetting::Resample;
} // namespace boxsettings
