#pragma once
// The folder the user typed or chose for an output (the batch's destination, the web album's
// place), made ready before any photo is read: a dialog checks it when the user confirms and
// stays open with the reason when output cannot go there.
#include <QString>

namespace outputfolder {

struct ReadyFolder {
    QString folder;  // the full path, as it is to be stored
    QString problem; // why output cannot go there; empty when it can
};

// Blanks around the text are dropped and a leading "~" stands for the home folder. The folder
// must be a full path; it is made when it is missing, and a file is tried in it (and removed),
// so a folder that is read-only, on a read-only medium or not the user's is told here.
ReadyFolder fncReadyFolder(const QString& typed);

} // namespace outputfolder
