#pragma once
// The metadata library parses and writes XMP packets with a toolkit that keeps state for the whole
// process (its namespace registry, the strings its calls hand back, the text of its last error)
// and guards none of it. The batch reads and writes several photos' metadata at once: unguarded,
// packets came out garbled and writes failed without a reason. Every call that may reach the
// toolkit (a parse or a write of metadata, an encode or decode of a packet) holds this lock.
//
// It is recursive: the library registers a namespace it meets inside a parse, and then takes the
// lock again through lockOrUnlock.
namespace xmptoolkit {

class Lock {
  public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
};

// The lock function the library's initialisation takes: `lock` true takes the lock, false lets
// it go.
void lockOrUnlock(void* unused, bool lock);

} // namespace xmptoolkit
