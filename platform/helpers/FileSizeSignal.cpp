/*
 * Sets SIGXFSZ's disposition to ignored for the whole process.
 */
#include "FileSizeSignal.h"

#include <csignal>

namespace filesizesignal {

void subIgnore() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace filesizesignal
