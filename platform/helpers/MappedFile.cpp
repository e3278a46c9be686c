#include "MappedFile.h"

#include "FilePieces.h"

#include <QCoreApplication>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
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
std::atomic<testing::AfterTake> g_afterTake{nullptr};
std::atomic<bool> g_failRemaps{false};

// Lays zero memory over the mapping holding `at`; false when `at` is in none of ours or the
// memory cannot be laid.
bool zeroMappingAt(const char* at) {
    for (Slot& slot : g_slots) {
        char* const start = slot.start.load(std::memory_order_acquire);
        const std::size_t length = slot.length.load(std::memory_order_relaxed);
        if (!start || at < start || at >= start + length)
            continue;
        // The file shrank under the reader: the rest of the mapping reads as zeros from now on
        // (mmap is safe in a signal handler), and the reader is told by the mark. Without that
        // memory (none left, too many mappings) the read would only fault again.
        if (g_failRemaps.load(std::memory_order_relaxed) ||
            ::mmap(start, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
                MAP_FAILED)
            return false;
        slot.changed.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

void passOn(int signal, siginfo_t* info, void* context) {
    // Whoever handled the signal before (the sanitizers have their own), or the default, which
    // ends the program as it would have without us.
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

void onBusError(int signal, siginfo_t* info, void* context) {
    // The interrupted code may be about to read errno.
    const int savedErrno = errno;
    if (!zeroMappingAt(static_cast<const char*>(info->si_addr)))
        passOn(signal, info, context);
    errno = savedErrno;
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

FileStamp stampFrom(const struct stat& status) {
    FileStamp stamp;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = status.st_mtim;
    stamp.changed = status.st_ctim;
    return stamp;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Reads the open file from its start in pieces, handing each to `take`; false when a read fails.
template <typename Take> bool readPieces(int fd, Take take) {
    constexpr std::size_t kPiece = std::size_t(64) << 10;
    const std::unique_ptr<char[]> piece(new char[kPiece]);
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(fd, piece.get(), kPiece, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        take(piece.get(), std::size_t(got));
        offset += got;
    }
}

// The checksum of the open file's bytes as they are now, read a piece at a time (a large file by
// several threads at once); nullopt when the file cannot be read whole, or holds more than it held
// when its size was taken.
std::optional<bytechecksum::Checksum> checksumByReading(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const filepieces::Reader file(fd, status.st_size);
    const std::optional<bytechecksum::Checksum> sum = bytechecksum::byReading(
        std::size_t(status.st_size), [&file](std::size_t offset, std::size_t length, char* out) {
            return file.read(qint64(offset), out, length);
        });
    char past = 0;
    if (!sum || ::pread(fd, &past, 1, status.st_size) != 0)
        return std::nullopt;
    return sum;
}

// Hands the open file's bytes as they are now to `look` in one piece, through a mapping of its own
// rather than a read: reading them again would count as reading the file twice, and costs more.
// Touching a page the file lost meanwhile lays zeros there, as for any mapping of ours. Where no
// mapping can be made or guarded, the file is read in pieces into one copy. False when the bytes
// cannot be seen whole.
template <typename Look> bool lookAtFile(int fd, Look look) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const auto length = std::size_t(status.st_size);
    if (length == 0) {
        look(nullptr, 0);
        return true;
    }
    installHandler();
    void* start = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    const int slot = start == MAP_FAILED ? -1 : takeSlot(static_cast<char*>(start), length, fd);
    if (slot < 0) {
        if (start != MAP_FAILED)
            ::munmap(start, length);
        QByteArray copy;
        if (!readPieces(fd, [&copy](const char* data, std::size_t size) {
                copy.append(data, qsizetype(size));
            }))
            return false;
        look(copy.constData(), std::size_t(copy.size()));
        return true;
    }
    ::madvise(start, length, MADV_SEQUENTIAL);
    look(static_cast<const char*>(start), length);
    const bool whole = !g_slots[std::size_t(slot)].changed.load();
    releaseSlot(slot);
    ::munmap(start, length);
    return whole;
}

// The checksum of the open file's bytes as they are now; nullopt when they cannot be seen.
std::optional<bytechecksum::Checksum> checksumOfFile(int fd) {
    std::optional<bytechecksum::Checksum> sum;
    if (!lookAtFile(
            fd, [&sum](const char* data, std::size_t size) { sum = bytechecksum::of(data, size); }))
        return std::nullopt;
    return sum;
}

// Whether the open file holds exactly `bytes` now.
bool fileHolds(int fd, const QByteArray& bytes) {
    bool same = false;
    return lookAtFile(fd,
                      [&](const char* data, std::size_t size) {
                          same = size == std::size_t(bytes.size()) &&
                                 (size == 0 || std::memcmp(bytes.constData(), data, size) == 0);
                      }) &&
           same;
}

} // namespace

bool FileStamp::operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

std::optional<FileStamp> stampOf(int fd) {
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return std::nullopt;
    return stampFrom(status);
}

OpenedStamp::OpenedStamp(const QFile& file)
    : m_fd(file.handle()), m_opened(stampOf(m_fd)), m_read(checksumOfFile(m_fd)) {}

bool OpenedStamp::changed() const {
    return !m_opened || !m_read || stampOf(m_fd) != m_opened || checksumOfFile(m_fd) != m_read;
}

namespace testing {
void setAfterTake(AfterTake hook) {
    g_afterTake.store(hook);
}
void setFailRemaps(bool fail) {
    g_failRemaps.store(fail);
}
} // namespace testing

std::shared_ptr<const Mapping> Mapping::of(const QFile& file, Sums sums) {
    installHandler();
    struct stat status {};
    if (file.handle() < 0 || ::fstat(file.handle(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size <= 0)
        return nullptr;
    std::shared_ptr<Mapping> mapping(new Mapping);
    mapping->m_opened = stampFrom(status);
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
    mapping->m_sums = sums;
    if (sums == Sums::ByReading) {
        const std::optional<bytechecksum::Checksum> read = checksumByReading(mapping->m_fd);
        if (!read)
            return nullptr; // the caller reads the file instead, and finds why it cannot
        mapping->m_mapped = *read;
        return mapping;
    }
    // Before any reader: a file cut short meanwhile reads as zeros here and is marked.
    mapping->m_mapped = bytechecksum::of(static_cast<const char*>(start), length);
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
    const Slot& slot = g_slots[std::size_t(m_slot)];
    if (slot.changed.load(std::memory_order_acquire) || stampOf(m_fd) != m_opened)
        return true;
    const std::optional<bytechecksum::Checksum> now =
        m_sums == Sums::ByReading
            ? checksumByReading(m_fd)
            : bytechecksum::of(static_cast<const char*>(m_start), std::size_t(m_length));
    return slot.changed.load(std::memory_order_acquire) || now != m_mapped;
}

Contents readWhole(QFile& file, Sums sums) {
    Contents contents;
    if (file.size() >= kMapFromBytes)
        contents.mapping = Mapping::of(file, sums);
    if (contents.mapping) {
        contents.bytes = contents.mapping->bytes();
        if (const testing::AfterTake hook = g_afterTake.load())
            hook(file.handle());
        return contents;
    }
    const std::optional<FileStamp> opened = stampOf(file.handle());
    contents.bytes = file.readAll();
    if (const testing::AfterTake hook = g_afterTake.load())
        hook(file.handle());
    // The copy is the file's when the file, read again, still holds it: a rewrite during the copy
    // left the copy a mixture that the file no longer is.
    contents.copyChanged =
        !opened || stampOf(file.handle()) != opened || !fileHolds(file.handle(), contents.bytes);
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
