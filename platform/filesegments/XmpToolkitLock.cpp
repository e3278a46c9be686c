#include "XmpToolkitLock.h"

#include <mutex>

namespace xmptoolkit {

namespace {

std::recursive_mutex& toolkit() {
    // Never destroyed: a photo read on a pool thread while the program ends must not meet a
    // destroyed static.
    static auto* const mutex = new std::recursive_mutex;
    return *mutex;
}

} // namespace

Lock::Lock() {
    toolkit().lock();
}

Lock::~Lock() {
    toolkit().unlock();
}

void lockOrUnlock(void*, bool lock) {
    if (lock)
        toolkit().lock();
    else
        toolkit().unlock();
}

} // namespace xmptoolkit
