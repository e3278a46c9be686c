#pragma once
// The options of the three package dialogs without widgets: their ranges, what an emptied box
// shows, the stored settings made safe to show, and the output file's name.
#include "SetupRecord.h"

#include <QString>

namespace packagesettings {

constexpr int kQualityMinimum = 1;
constexpr int kQualityMaximum = 100;
constexpr int kIntervalMinimum = 1;
constexpr int kIntervalMaximum = 9;
// What an emptied box shows at once: the default each setting is stored with.
inline const QString kQualityWhenEmpty = QStringLiteral("80");
inline const QString kIntervalWhenEmpty = QStringLiteral("3");

// The stored settings as the dialogs show them: quality within 1..100, the interval within 1..9,
// the task choice 0 or 1 (a damaged settings file may hold anything).
setup::PackageBuildSettings fncShownSettings(setup::PackageBuildSettings stored);
setup::SlideShowSettings fncShownSettings(setup::SlideShowSettings stored);

// The interval box's text as the package takes it: a number within 1..9; text that is no number
// counts as the largest, as leaving the box makes it.
int fncIntervalFromText(const QString& text);

// The output path with the extension (".exe", ".scr") appended unless its last four characters,
// in any case, are that extension already.
QString fncPackageFileName(const QString& path, const QString& extension);

} // namespace packagesettings
