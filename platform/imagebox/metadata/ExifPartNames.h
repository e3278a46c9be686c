#pragma once
// How a save names what of a photo's EXIF it could not keep, in the words the photographer meets
// in the metadata panel: a directory by what it holds ("the camera settings", "the thumbnail"), a
// tag alone by the panel's name for it. The panel's names live on the floors above this one: a
// caller that shows the words passes them in (TagNames); without them a tag is named as the
// program names it ("XResolution").
#include <QString>
#include <string>

namespace exifpartnames {

// The name the reader of a message knows a tag by, given the program's name of it.
using TagNames = QString (*)(const QString& programName);

// The program's name of a tag that the metadata library names otherwise ("ExifOffset" for its
// "ExifTag"), and back; other names are the same in both.
QString programName(const std::string& libraryName);
std::string libraryName(const QString& programName);

// What a directory of the EXIF holds, in words, from the library's name of its group ("Photo":
// "the camera settings"); the main directory, whose tags are named one by one, has none.
QString directoryWords(const std::string& group);

// A value of the EXIF lost alone, from the library's group and tag names: a tag of the standard
// directories by `names` (the thumbnail's as the panel lists them, "Thumbnail ..."), a value of
// another directory by what the directory holds.
QString valueWords(const std::string& group, const std::string& tag, TagNames names);

// valueWords of an EXIF key ("Exif.Photo.UserComment").
QString keyWords(const std::string& key, TagNames names);

// "a", "a and b", "a, b and c".
QString joinedWords(const QStringList& words);

} // namespace exifpartnames
