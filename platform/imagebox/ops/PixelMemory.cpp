#include "PixelMemory.h"

#include <cstdint>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <vector>

namespace imageops {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this an image takes few faults anyway, and rounding it up to whole huge pages would waste
// more than it saves.
constexpr qsizetype kLargeImageBytes = qsizetype(8) << 20;

// Freed memory is kept for the next large image: a batch makes images of the same few sizes
// over and over, and memory used again takes neither faults nor the kernel's zeroing. At most
// kKeptImageBytes is kept.
constexpr std::size_t kKeptBytes = std::size_t(kKeptImageBytes);

struct Mapping {
    void* start;
    std::size_t length;
};

struct Kept {
    std::mutex lock;
    std::vector<Mapping> mappings;
    std::size_t bytes = 0;
    int keepers = 0; // KeepImageMemory objects alive
};

Kept& kept() {
    static Kept* instance = new Kept; // never destroyed: images may outlive static destruction
    return *instance;
}

// A kept mapping of at least `length` bytes and not much more, taken out of the store.
std::optional<Mapping> takeKept(std::size_t length) {
    Kept& store = kept();
    std::lock_guard guard(store.lock);
    auto best = store.mappings.end();
    for (auto it = store.mappings.begin(); it != store.mappings.end(); ++it)
        if (it->length >= length && it->length <= length + length / 2 &&
            (best == store.mappings.end() || it->length < best->length))
            best = it;
    if (best == store.mappings.end())
        return std::nullopt;
    const Mapping mapping = *best;
    store.mappings.erase(best);
    store.bytes -= mapping.length;
    return mapping;
}

void release(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    {
        Kept& store = kept();
        std::lock_guard guard(store.lock);
        if (store.keepers > 0 && store.bytes + mapping->length <= kKeptBytes) {
            store.mappings.push_back(*mapping);
            store.bytes += mapping->length;
            delete mapping;
            return;
        }
    }
    munmap(mapping->start, mapping->length);
    delete mapping;
}

// A private anonymous mapping of `length` bytes (a multiple of kHugePage) starting on a huge
// page boundary, or null.
void* mapAligned(std::size_t length) {
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (address + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    const std::size_t head = start - address;
    if (head > 0)
        munmap(raw, head);
    if (kHugePage - head > 0)
        munmap(reinterpret_cast<void*>(start + length), kHugePage - head);
    return reinterpret_cast<void*>(start);
}

// Arenas of the C library's allocator: a few serve photo work on many threads as well as one per
// thread, the pixels themselves being mapped apart (allocateImage).
constexpr int kAllocatorArenas = 4;

// Under AddressSanitizer its own allocator stands in for the C library's, whose arenas are then
// never set up: tuning or trimming them would touch what does not exist.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLibraryAllocator = false;
#else
constexpr bool kLibraryAllocator = true;
#endif

void trimLibraryAllocator() {
    if (kLibraryAllocator)
        malloc_trim(0);
}

} // namespace

KeepImageMemory::KeepImageMemory() {
    static const bool arenasCapped =
        kLibraryAllocator && mallopt(M_ARENA_MAX, kAllocatorArenas) == 1;
    Q_UNUSED(arenasCapped);
    Kept& store = kept();
    std::lock_guard guard(store.lock);
    ++store.keepers;
}

KeepImageMemory::~KeepImageMemory() {
    Kept& store = kept();
    std::lock_guard guard(store.lock);
    if (--store.keepers > 0)
        return;
    for (const Mapping& mapping : store.mappings)
        munmap(mapping.start, mapping.length);
    store.mappings.clear();
    store.bytes = 0;
    trimLibraryAllocator();
}

qint64 keptImageBytes() {
    Kept& store = kept();
    std::lock_guard guard(store.lock);
    return qint64(store.bytes);
}

QImage allocateImage(int width, int height, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = (qsizetype(width) * depth + 31) / 32 * 4;
    const qsizetype bytes = bytesPerLine * height;
    if (width <= 0 || height <= 0 || bytes < kLargeImageBytes)
        return QImage(width, height, format);
    const std::size_t length = (std::size_t(bytes) + kHugePage - 1) & ~(kHugePage - 1);
    auto* mapping = new Mapping{nullptr, length};
    if (const auto reused = takeKept(length)) {
        *mapping = *reused;
    } else {
        mapping->start = mapAligned(length);
        if (!mapping->start) {
            delete mapping;
            return {};
        }
#ifdef MADV_HUGEPAGE
        madvise(mapping->start, length, MADV_HUGEPAGE); // a hint: small pages work as well
#endif
    }
    QImage image(static_cast<uchar*>(mapping->start), width, height, bytesPerLine, format, release,
                 mapping);
    if (image.isNull())
        release(mapping); // Qt takes the memory only when it makes the image
    return image;
}

} // namespace imageops
