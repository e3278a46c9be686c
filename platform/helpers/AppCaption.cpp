#include "AppCaption.h"

namespace appcaption {

QString gAppCaption;

} // namespace appcaption
