#pragma once
// The rules of the interactive save window that need no widget: its nine formats, the colour
// depths each offers, how a depth's list position becomes the image box's colour format code,
// the file filter and extension of a format, and the texts of its size and zoom figures.
#include <QString>
#include <array>
#include <cstdint>

namespace modSaveAdvanced {

constexpr int kFormatCount = 9;
constexpr int kDepthCount = 7;

// Lower-case format texts in list order; a position is the image box's format code.
extern const std::array<const char*, kFormatCount> kFormatTexts;
// Depth entries in depth order; an entry's index is its colour format code.
extern const std::array<const char*, kDepthCount> kDepthEntries;

// The format text at a list position ("jpg" for 2); positions out of range give "jpg".
QString fncFormatText(int position);
// The list position of a format text; -1 when unknown.
int fncFormatPosition(const QString& formatText);
// Which depths the format offers, in depth order (all false: the depth box is hidden).
std::array<bool, kDepthCount> fncOfferedDepths(const QString& formatText);
// The colour format code for the depth list position the user chose.
int fncColorFormatCode(const QString& formatText, int depthPosition);
// "JPEG group (*.jpg)|*.jpg" and the like.
QString fncSaveFilter(const QString& formatText);
// The name with ".<format>" appended unless it already ends so, in any letter case.
QString fncNameWithExtension(const QString& name, const QString& formatText);
// "2 KB" for 1,536 or 2,560 bytes (halves to even); from 32,768 KB on, whole megabytes ("40 MB").
QString fncSizeText(std::int64_t bytes);
// "12%" for 12.5: whole percent, halves to even.
QString fncZoomText(double percent);

} // namespace modSaveAdvanced
