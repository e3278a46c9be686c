#pragma once
// Loading, saving and deleting the settings file, and the one live settings record gSetup.
//
// The main window loads the record once at start, before any window reads a setting, and saves it
// once at a normal exit; in between every window reads and writes its own fields of gSetup.
// The file holds the record's packed image (SetupRecord.h) and nothing else.
//
// Loading is forgiving: a missing file gives the defaults; an empty file is reported, deleted and
// gives the defaults; a short file keeps the default of every field it does not reach; a field
// that cannot hold what the file says (a Boolean other than 0 or -1, a Double that is not a
// number, a Text that is not UTF-8) is reset to its default alone. Loading never creates a file.
// Saving replaces the file whole (temporary file and rename), so a failed save leaves the old one.
#include "SetupRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace modINI {

extern SetupRecord gSetup;
// Full path of the settings file; set by subLoadSetup, used by all three procedures.
extern QString gSetupFile;

// Builds gSetupFile and reads the file into gSetup, or fills gSetup with the defaults.
void subLoadSetup();
// Writes gSetup to gSetupFile. Failures go to the error reporter ("subSaveSetup"), and so does a
// text that had to be cut to the file's limit.
void subSaveSetup();
// Deletes the settings file; every error is ignored.
void subDeleteSetup();

// What the defaults depend on here: the program's folder and the screen's twips per pixel.
SetupDefaultsContext fncDefaultsContext();
// The record with every field at its default.
SetupRecord fncDefaultSetup(const SetupDefaultsContext& context);

// The record's packed image as stored in the file.
// A text longer than the file's 65,535 bytes is cut at a character boundary; its field name goes
// into `cutFields` when given.
QByteArray fncEncodeSetup(const SetupRecord& record, QStringList* cutFields = nullptr);
// Reads a packed image over a copy of `defaults`: fields the bytes do not reach and damaged
// fields keep their default. `damagedFields`, when given, receives the number of damaged fields.
SetupRecord fncDecodeSetup(const QByteArray& bytes, const SetupRecord& defaults,
                           int* damagedFields = nullptr);

} // namespace modINI
