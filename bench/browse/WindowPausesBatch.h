#pragma once
// The batch cases of windowpausesbench (WindowPausesBatch.cpp).
#include <QString>

class frmMain;
namespace shell {
class ScriptedDialogService;
}

void windowPausesBatchCase();
// Runs the window's JPEG batch over its basket into `out` as the user starts it (the basket's first
// button, the options window, Save), and prints the longest pauses from the click on Save to the
// summary's answer.
void subRunMeasuredBatch(frmMain& w, shell::ScriptedDialogService& dialogs, const QString& out,
                         const char* what);
