#pragma once
// Reading task parameters from their text forms (TaskParamType in TaskRecord.h). Each gives
// nullopt for text that does not convert or does not fit, which ends a task run with a report.
// Whole numbers round halves to the even neighbour; blanks around the text are ignored.
#include "modConvert.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace taskparamtext {

// "True"/"False" in any letter case, or a number: 0 false, anything else true.
std::optional<bool> flag(const QString& text);
std::optional<std::int32_t> whole(const QString& text);
std::optional<std::int16_t> small(const QString& text);
std::optional<std::uint8_t> byte(const QString& text);
// A 32-bit colour: red in the lowest byte; negative texts are system colours (top bit set).
std::optional<modConvert::OleColor> colour(const QString& text);
std::optional<double> real(const QString& text);

} // namespace taskparamtext
