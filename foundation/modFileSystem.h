#pragma once
// Small path and file helpers shared by the loaders, the batch engine, the folder view and the
// output builders. Paths use "/" as the separator; "Backslash" in a name means that separator.
#include <QString>

namespace modFileSystem {

// The system's temporary folder with its trailing separator.
QString fncGetTempFolder();
// The part before the first NUL; the whole text when there is none.
QString fncTrimNull(const QString& text);
// The text after the last "."; the whole text when it holds none.
QString fncGetFileExtension(const QString& text);
// The text before the last "."; a text without "." comes back whole.
QString fncStripExtension(const QString& text);
// The text up to and including the last "/"; empty when there is none.
QString fncGetFolderPart(const QString& text);
// Appends "/" to `path` itself unless it already ends with one, and gives it; a blank text gives
// the empty text and is left alone.
QString fncAddBackslash(QString& path);
// Makes one folder (its parent must exist); on failure tells the user "Error creating directory".
void subCreateFolder(const QString& folder);
// Whether the path (wildcards * and ? allowed in its last part) finds a plain file: not a folder,
// not hidden, not a device or other special file.
bool fncFileExists(const QString& path);
// Whether the path (wildcards allowed) finds any file, hidden ones too, or with `admitFolders`
// also a folder.
bool fncPathExists(const QString& path, bool admitFolders);
// Key filter of a file-name box: drops " & * / : < > ? \ | by setting the key code to 0.
void subFileNameKeyFilter(int& keyAscii);
// A new, empty file `folder`/<prefix><r><suffix>, r a random whole number from 0 to 9998; a name
// that is taken is drawn again, and a crowded folder counts on past 9998. The file is created so
// that no other writer takes the name, and no existing file is ever touched. The folder is made
// when missing; empty when no file could be made. A prefix too long for a file name (a photo's long
// name) is shortened, so that the name still fits.
// The longest file name the program makes, in bytes of its UTF-8 form: the 255 that the file
// systems photos go to take, less the ".XXXXXX" of the temporary file beside it through which a
// whole write replaces a file that is there already.
inline constexpr int kMaxNameBytes = 255 - 7;
// The longest start of `text` that takes at most `bytes` bytes of UTF-8, whole characters only.
QString fncFittedToBytes(const QString& text, int bytes);

QString fncReserveRandomFile(const QString& folder, const QString& prefix, const QString& suffix);

} // namespace modFileSystem
