#pragma once
// The input rules of the option panels' numeric boxes and the resize boxes' ratio link, on plain
// texts and sizes, so that the boxes, the preview and the tests share one reading.
//
// A box's text is "settled" when the user leaves it and whenever its value is read: an empty text,
// a lone "-" or any text that is no whole number becomes the box's emptyText; the number is then
// rounded (halves to even) and clamped to the box's range. The range of an image-bound box ends at
// the preview image's width or height.
#include "TaskRecord.h"

#include <QChar>
#include <QSize>
#include <QString>
#include <optional>

namespace taskinput {

// The box's range for an image of this size.
int fncMinimum(const taskpanels::NumberBox& box);
int fncMaximum(const taskpanels::NumberBox& box, QSize image);
// The text the box holds after leaving it.
QString fncSettledText(const taskpanels::NumberBox& box, const QString& text, QSize image);
// The value a preview reads from the box.
int fncSettledValue(const taskpanels::NumberBox& box, const QString& text, QSize image);
// Whether a typed character reaches the box (Backspace and control keys are not characters).
bool fncKeyPasses(const taskpanels::NumberBox& box, QChar typed);

// The ratio link: the other side for `text` typed into one side, keeping baseFrom : baseTo
// (the image's sides when the edit view opened). nullopt when the text is no number, a base is
// zero or the result does not fit 16 bits: the other box is then left alone.
std::optional<int> fncRatioPartner(const QString& text, int baseFrom, int baseTo);

} // namespace taskinput
