#pragma once
// The open and save file dialogs as the program's windows call them: set the cd* variables, call
// ShowOpen or ShowSave, read cdFileName (empty: cancelled), cdFileTitle and cdFilterIndex.
//
// cdFilter is a list of description and pattern pairs separated by vertical bars
// ("Task basket file (*.tbf)|*.tbf"). cdFilterIndex is 1-based and keeps the value the last dialog
// returned. ShowSave applies the chosen filter's extension to the name and asks before an existing
// file is replaced.
#include <QString>

class QWidget;

namespace modCommonDialog {

extern QString cdDialogTitle;
extern QString cdFilter;
extern long cdFilterIndex;
extern long cdFlags; // kept for the callers; Qt's dialogs have no read-only box to hide
extern QString cdFileName;
extern QString cdFileTitle;
extern QString cdInitDir;
extern QWidget* cdOwner;

void ShowOpen();
void ShowSave();

// The text before its first zero character, or all of it.
QString fncStripNull(const QString& text);

} // namespace modCommonDialog
