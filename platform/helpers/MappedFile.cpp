#include "MappedFile.h"

#include <QCoreApplication>
#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mappedfile {

namespace {

// The live mappings as the SIGBUS handler sees them. The handler may not lock or allocate, so
// the table is fixed and read through atomics: a slot is published by storing its start last
// and withdrawn by clearing its start first.
struct Slot {
    std::atomic<char*> start{nullptr};
    std::atomic<std::size_t> length{0};
    std::atomic<int> fd{-1};
    std::atomic<bool> changed{false};
    bool taken = false; // under g_lock
};

constexpr std::size_t kSlots = 128;
std::array<Slot, kSlots> g_slots;
std::mutex g_lock;
struct sigaction g_previous {};

void onBusError(int signal, siginfo_t* info, void* context) {
    auto* const at = static_cast<char*>(info->si_addr);
    for (Slot& slot : g_slots) {
        char* const start = slot.start.load(std::memory_order_acquire);
        const std::size_t length = slot.length.load(std::memory_order_relaxed);
        if (!start || at < start || at >= start + length)
            continue;
        // The file shrank under the reader: the rest of the mapping reads as zeros from now on
        // (mmap is safe in a signal handler), and the reader is told by the mark.
        ::mmap(start, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        slot.changed.store(true, std::memory_order_release);
        return;
    }
    // Not ours: whoever handled the signal before (the sanitizers have their own), or the
    // default, which ends the program as it would have without us.
    if (g_previous.sa_flags & SA_SIGINFO) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previous);
    });
}

int takeSlot(char* start, std::size_t length, int fd) {
    std::lock_guard guard(g_lock);
    for (std::size_t i = 0; i < kSlots; ++i) {
        Slot& slot = g_slots[i];
        if (slot.taken)
            continue;
        slot.taken = true;
        slot.changed.store(false, std::memory_order_relaxed);
        slot.length.store(length, std::memory_order_relaxed);
        slot.fd.store(fd, std::memory_order_relaxed);
        slot.start.store(start, std::memory_order_release);
        return int(i);
    }
    return -1;
}

void releaseSlot(int index) {
    std::lock_guard guard(g_lock);
    Slot& slot = g_slots[std::size_t(index)];
    slot.start.store(nullptr, std::memory_order_release);
    slot.fd.store(-1, std::memory_order_relaxed);
    slot.taken = false;
}

} // namespace

std::shared_ptr<const Mapping> Mapping::of(const QFile& file) {
    installHandler();
    struct stat status {};
    if (file.handle() < 0 || ::fstat(file.handle(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size <= 0)
        return nullptr;
    std::shared_ptr<Mapping> mapping(new Mapping);
    mapping->m_fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (mapping->m_fd < 0)
        return nullptr;
    const auto length = std::size_t(status.st_size);
    void* start = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, mapping->m_fd, 0);
    if (start == MAP_FAILED)
        return nullptr;
    mapping->m_start = start;
    mapping->m_length = qint64(length);
    mapping->m_slot = takeSlot(static_cast<char*>(start), length, mapping->m_fd);
    if (mapping->m_slot < 0)
        return nullptr; // too many at once to guard: the caller reads the file instead
    ::madvise(start, length, MADV_SEQUENTIAL);
    return mapping;
}

Mapping::~Mapping() {
    if (m_slot >= 0)
        releaseSlot(m_slot);
    if (m_start)
        ::munmap(m_start, std::size_t(m_length));
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray Mapping::bytes() const {
    return QByteArray::fromRawData(static_cast<const char*>(m_start), qsizetype(m_length));
}

bool Mapping::changedWhileRead() const {
    if (g_slots[std::size_t(m_slot)].changed.load(std::memory_order_acquire))
        return true;
    struct stat status {};
    return ::fstat(m_fd, &status) != 0 || qint64(status.st_size) != m_length;
}

Contents readWhole(QFile& file) {
    Contents contents;
    if (file.size() >= kMapFromBytes)
        contents.mapping = Mapping::of(file);
    if (contents.mapping)
        contents.bytes = contents.mapping->bytes();
    else
        contents.bytes = file.readAll();
    return contents;
}

int duplicateDescriptorOf(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return -1;
    std::lock_guard guard(g_lock);
    for (const Slot& slot : g_slots) {
        if (slot.taken && slot.start.load(std::memory_order_relaxed) == bytes.constData() &&
            slot.length.load(std::memory_order_relaxed) == std::size_t(bytes.size()))
            return ::fcntl(slot.fd.load(std::memory_order_relaxed), F_DUPFD_CLOEXEC, 0);
    }
    return -1;
}

QString changedMessage(const QString& path) {
    return QCoreApplication::translate("MappedFile", "The file %1 changed while it was read.")
        .arg(path);
}

} // namespace mappedfile
