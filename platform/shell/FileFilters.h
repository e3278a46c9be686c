#pragma once
// File-type filters of the open and save dialogs.
//
// Callers describe filters as one text of description and pattern pairs separated by vertical
// bars: "Image basket favorite file (*.ibf)|*.ibf|Image basket description file (*.ibd)|*.ibd|"
// (a trailing bar is allowed). Qt's dialogs take one entry per filter with the patterns in
// parentheses at its end, separated by blanks: "Image basket favorite file (*.ibf)".
#include <QString>
#include <QStringList>

namespace shell {

// The bar-separated list in Qt's form, one entry per description and pattern pair, in order.
// A description that already ends in its own patterns keeps them (with blanks as separators);
// otherwise the patterns are added in parentheses. A description without a pattern is dropped.
QStringList fncQtFilters(const QString& barSeparated);

// The patterns of one Qt-form entry ("Photos (*.jpg *.jpeg)" gives "*.jpg", "*.jpeg").
QStringList fncFilterPatterns(const QString& qtFilter);

// The name a save dialog's answer stands for once the extension of the chosen filter is applied:
// kept when it already ends in one of the filter's extensions (any letter case), else the first
// extension is appended. Filters matching any name ("*", "*.*") add nothing.
QString fncFinalSaveName(const QString& fileName, const QString& qtFilter);

// The extension a name was typed with (".webp"), when what follows its last dot looks like one:
// one to five letters or digits, a letter among them. Empty otherwise ("report.2024", "notes").
QString fncTypedExtension(const QString& fileName);
// The 1-based index of the first of the filters that names the extension `fileName` ends in (any
// letter case); 0 when none does.
int fncFilterOfExtension(const QString& fileName, const QStringList& qtFilters);

} // namespace shell
