#include "TaskParamText.h"

#include <cmath>

namespace taskparamtext {

std::optional<bool> flag(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> number = real(t);
    if (!number)
        return std::nullopt;
    return *number != 0.0;
}

std::optional<double> real(const QString& text) {
    const std::optional<double> value = modConvert::fncParseNumber(text.trimmed());
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> whole(const QString& text) {
    const std::optional<double> value = real(text);
    return value ? modConvert::fncRoundToInt32(*value) : std::nullopt;
}

std::optional<std::int16_t> small(const QString& text) {
    const std::optional<double> value = real(text);
    return value ? modConvert::fncRoundToInt16(*value) : std::nullopt;
}

std::optional<std::uint8_t> byte(const QString& text) {
    const std::optional<std::int32_t> value = whole(text);
    if (!value || *value < 0 || *value > 255)
        return std::nullopt;
    return std::uint8_t(*value);
}

std::optional<modConvert::OleColor> colour(const QString& text) {
    const std::optional<std::int32_t> value = whole(text);
    return value ? std::optional<modConvert::OleColor>(modConvert::OleColor(*value)) : std::nullopt;
}

} // namespace taskparamtext
