/*
 * Applies the numeric boxes' rules as free functions on a box rule, a text and an image size.
 * fncSettledValue parses, falls back and clamps. fncSettledText and NumberEdit read through it,
 * and fncRatioPartner scales one resize side to the other.
 */
#include "TaskInput.h"

#include "modConvert.h"

#include <algorithm>

namespace taskinput {

int fncMinimum(const taskpanels::NumberBox& box) {
    return box.min;
}

// An image-bound box never ends below its minimum: with min 1 and an image width of 0 the maximum
// is 1; with width 640 it is 640.
int fncMaximum(const taskpanels::NumberBox& box, QSize image) {
    switch (box.bound) {
    case taskpanels::Bound::ImageWidth:
        return std::max(box.min, image.width());
    case taskpanels::Bound::ImageHeight:
        return std::max(box.min, image.height());
    case taskpanels::Bound::Own:
        break;
    }
    return box.max;
}

int fncSettledValue(const taskpanels::NumberBox& box, const QString& text, QSize image) {
    const QString fallback = QString::fromLatin1(box.emptyText);
    auto parse = [](const QString& t) -> std::optional<std::int32_t> {
        const QString trimmed = t.trimmed();
        if (trimmed.isEmpty() || trimmed == QLatin1String("-"))
            return std::nullopt;
        const std::optional<double> number = modConvert::fncParseNumber(trimmed);
        return number ? modConvert::fncRoundToInt32(*number) : std::nullopt;
    };
    // The fallback order is the typed text, then emptyText, then the minimum. E.g. "abc" with
    // emptyText "5" gives 5, which is then clamped to the range.
    const std::int32_t value = parse(text).value_or(parse(fallback).value_or(box.min));
    return std::clamp<std::int32_t>(value, fncMinimum(box), fncMaximum(box, image));
}

QString fncSettledText(const taskpanels::NumberBox& box, const QString& text, QSize image) {
    return QString::number(fncSettledValue(box, text, image));
}

bool fncKeyPasses(const taskpanels::NumberBox& box, QChar typed) {
    if (box.anyKey)
        return true;
    if (typed == QLatin1Char('-'))
        return box.allowMinus;
    return typed >= QLatin1Char('0') && typed <= QLatin1Char('9');
}

std::optional<int> fncRatioPartner(const QString& text, int baseFrom, int baseTo) {
    // Worked example: "300" with bases 400 and 300 gives 300 / 400 * 300 = 225.
    const std::optional<double> number = modConvert::fncParseNumber(text.trimmed());
    if (!number || baseFrom == 0)
        return std::nullopt;
    const std::optional<std::int16_t> other =
        modConvert::fncRoundToInt16(*number / double(baseFrom) * double(baseTo));
    if (!other)
        return std::nullopt;
    return int(*other);
}

} // namespace taskinput
