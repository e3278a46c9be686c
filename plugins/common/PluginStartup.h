#pragma once
// What the plug-in programs decide before any window exists: the switch of their command line,
// the window a preview is embedded in, whether another instance of the same program file runs,
// and the marker a running preview leaves for the next instance.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace pluginstartup {

enum class StartSwitch { Show, Preview, Configure, Other };

// The command line as one text: the arguments after the program name joined by single blanks.
QString fncCommandLine(const QStringList& arguments);
// The switch is the first two characters of the first blank-separated word in upper case; an
// empty command line means "/S".
StartSwitch fncStartSwitch(const QString& commandLine);
// The window id in a preview command line: the longest numeric tail of the trimmed text, rounded
// to a whole number; 0 when there is none or it does not fit 32 bits.
std::int64_t fncPreviewHwnd(const QString& text);

// The running program's own file, whatever it was renamed to; for a player started by a
// package's launcher, the package.
QString fncOwnFilePath();
// A player started by a package's launcher runs on the libraries the package carries, found
// through LD_LIBRARY_PATH and QT_PLUGIN_PATH. Called once the application object exists (the
// loader and Qt have read both by then), this takes the carried folders out of both again, so
// that a program the player starts (a browser for a link) runs on the system's own libraries.
void subLeaveCarriedLibrariesToThisProgram();

// The program's name for its settings and locks: its file name without the extension.
QString fncProgramName();

// The name of the single-instance lock of a program file: one per file, so renamed or copied
// packages are separate programs.
QString fncInstanceName(const QString& programFile);

// The marker a preview instance leaves so that one further instance of the same program may run
// beside it. It is a small file in the user's private runtime folder holding the preview's
// process id; a marker whose process has gone counts as absent. It lives beside the program's
// single-instance lock.
class PreviewMarker {
  public:
    explicit PreviewMarker(const QString& path) : path_(path) {}
    bool isSet() const;
    void clear();
    void set();
    QString path() const { return path_; }

  private:
    QString path_;
};

} // namespace pluginstartup
