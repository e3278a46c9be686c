#pragma once
// Sets options of SANE's test device that the program itself never touches (its read delay and
// the size of its reads), and how soon a cancel interrupts a read (the test device never stalls
// as long as a real one can).
#include "ScanSession.h"

#include <cstring>
#include <mutex>
#include <sane/sane.h>

namespace scanner {

struct ScanSessionTestAccess {
    static void setStalledReadMs(ScanSession& session, int ms) { session.mStalledReadMs = ms; }
    static bool setWord(ScanSession& session, const char* name, SANE_Word value) {
        const SANE_Handle handle = static_cast<SANE_Handle>(session.mHandle);
        for (int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
            if (!d)
                return false;
            if (d->name && std::strcmp(d->name, name) == 0)
                return sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &value, nullptr) ==
                       SANE_STATUS_GOOD;
        }
    }
    // A device that hands out its pages `bytes` at a time, pausing `pauseUs` before each. The test
    // device keeps its options from one opening to the next, for the rest of the process.
    static bool slowDown(ScanSession& session, SANE_Word bytes, SANE_Word pauseUs) {
        return setWord(session, "read-limit", SANE_TRUE) &&
               setWord(session, "read-limit-size", bytes) &&
               setWord(session, "read-delay", SANE_TRUE) &&
               setWord(session, "read-delay-duration", pauseUs);
    }
    static bool fullSpeed(ScanSession& session) {
        return setWord(session, "read-limit", SANE_FALSE) &&
               setWord(session, "read-delay", SANE_FALSE);
    }
    // Pages read and not yet handed over.
    static int pagesWaiting(ScanSession& session) {
        std::lock_guard lock(session.mPagesGuard);
        return int(session.mPages.size());
    }
};

} // namespace scanner
