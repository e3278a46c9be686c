#pragma once
// The slideshow program's start: "/S" (or nothing) reads the package and opens the show, "/C"
// says there is nothing to configure, "/P" and anything else end at once.
#include <QStringList>

namespace slideshow::modGeneral {

// The program's title, the caption of its message boxes.
inline constexpr char kTitle[] = "Tarnwick Lumiquay";

// Runs the program for the command-line arguments (the program's name first); returns the exit
// code.
int Main(const QStringList& arguments);

} // namespace slideshow::modGeneral
