#pragma once
// The caption of the program's message boxes: the program title and its comments joined by a
// blank. Filled once at start-up, before anything can be reported; the message boxes and the
// error report read it.
#include <QString>

namespace appcaption {

extern QString gAppCaption;

} // namespace appcaption
