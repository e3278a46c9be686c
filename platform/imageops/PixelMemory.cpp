#include "PixelMemory.h"

#include <algorithm>
#include <cstdint>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <unordered_map>
#include <vector>

namespace imageops {

namespace {

// Image memory goes in steps of this size, on boundaries of it: kept memory then fits the next
// image of about the same size, and an image grown by a few rows gives back or takes whole steps.
constexpr std::size_t kStep = std::size_t(2) << 20;
// Below this an image takes few faults anyway, and rounding it up to whole steps would waste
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

// Kept memory given back to the system until `length` bytes (whole steps) have gone or none
// is left: a large image that finds no kept mapping of its size takes fresh memory, and the kept
// memory it could not use must not stay beside it. So the large images alive and the memory kept
// for them together never take more than the most the images alive have taken at once. A mapping
// longer than what must go is shortened rather than given up: an image grown by a few rows then
// gives back a few pages, and the rest still serves the next photo of the usual size.
void giveBackKept(std::size_t length) {
    std::vector<Mapping> gone;
    {
        Kept& store = kept();
        std::lock_guard guard(store.lock);
        std::size_t freed = 0;
        while (freed < length && !store.mappings.empty()) {
            Mapping& last = store.mappings.back();
            const std::size_t wanted = length - freed;
            if (last.length > wanted) {
                const std::size_t cut = (wanted + kStep - 1) & ~(kStep - 1);
                if (cut < last.length) {
                    last.length -= cut;
                    gone.push_back({static_cast<char*>(last.start) + last.length, cut});
                    store.bytes -= cut;
                    freed += cut;
                    continue;
                }
            }
            gone.push_back(last);
            store.mappings.pop_back();
            store.bytes -= gone.back().length;
            freed += gone.back().length;
        }
    }
    for (const Mapping& mapping : gone)
        munmap(mapping.start, mapping.length);
}

// The large images alive, by the start of their memory: the mapping (the QImage's cleanup
// information, which Qt does not hand out) and the serial number of the QImage data it was
// given to. Memory is grown only for that QImage data, never for another QImage made over the
// same pixels, which does not own them.
struct Owner {
    Mapping* mapping;
    qint64 serial;
};

struct Owners {
    std::mutex lock;
    std::unordered_map<const void*, Owner> byStart;
};

Owners& owners() {
    static Owners* instance = new Owners; // never destroyed, as kept()
    return *instance;
}

qint64 serialOf(const QImage& image) {
    return image.cacheKey() >> 32; // the data's serial number; the low half counts detaches
}

void addOwner(Mapping* mapping, const QImage& image) {
    Owners& all = owners();
    std::lock_guard guard(all.lock);
    all.byStart[mapping->start] = Owner{mapping, serialOf(image)};
}

// The owner entry of the image's memory, taken out of the list, when the image is the QImage data
// that owns it.
std::optional<Owner> takeOwner(const QImage& image) {
    Owners& all = owners();
    std::lock_guard guard(all.lock);
    const auto found = all.byStart.find(image.constBits());
    if (found == all.byStart.end() || found->second.serial != serialOf(image))
        return std::nullopt;
    const Owner owner = found->second;
    all.byStart.erase(found);
    return owner;
}

void forgetOwner(const Mapping* mapping) {
    Owners& all = owners();
    std::lock_guard guard(all.lock);
    const auto found = all.byStart.find(mapping->start);
    if (found != all.byStart.end() && found->second.mapping == mapping)
        all.byStart.erase(found);
}

void keepOrUnmap(const Mapping& mapping) {
    {
        Kept& store = kept();
        std::lock_guard guard(store.lock);
        if (store.keepers > 0 && store.bytes + mapping.length <= kKeptBytes) {
            store.mappings.push_back(mapping);
            store.bytes += mapping.length;
            return;
        }
    }
    munmap(mapping.start, mapping.length);
}

// The cleanup of a large image. A mapping without memory is one whose memory went on to a grown
// image (growImageMemory).
void release(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    if (mapping->start) {
        forgetOwner(mapping);
        keepOrUnmap(*mapping);
    }
    delete mapping;
}

// A private anonymous mapping of `length` bytes (a multiple of kStep) starting on a step
// boundary, or null.
void* mapAligned(std::size_t length) {
    void* raw =
        mmap(nullptr, length + kStep, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (address + kStep - 1) & ~std::uintptr_t(kStep - 1);
    const std::size_t head = start - address;
    if (head > 0)
        munmap(raw, head);
    if (kStep - head > 0)
        munmap(reinterpret_cast<void*>(start + length), kStep - head);
    return reinterpret_cast<void*>(start);
}

// Fresh image memory is taken in small pages, never in 2 MiB ones, whatever the system's default.
// A 2 MiB page can only come from a free 2 MiB block, and a virtual machine's host takes such
// blocks back from its guest while they lie free (free page reporting); the first write to one
// then costs the host a fault and a zeroing for each of its 512 small pages: some 6 ms a 2 MiB
// page, against about 1 ms for the same memory in small pages, which come from blocks the guest
// has split already and the host leaves alone. With a photo per core the first picture of each
// worker is fresh memory: on 23 photos that is a third of the pictures, and in 2 MiB pages they
// added a quarter to a third to the run's CPU time, the more the longer the machine had been idle
// before. Memory used again (kept, below) costs nothing whatever its pages.
void useSmallPages(void* start, std::size_t length) {
#ifdef MADV_NOHUGEPAGE
    madvise(start, length, MADV_NOHUGEPAGE); // advice: the memory works whatever the pages
#endif
}

// Fresh image memory is faulted in whole before the image is written, rather than a page at a
// time as it is: on a 200 MB picture the writes then took 0.25 s instead of 0.36-0.54 s on four
// threads, and 0.64 s instead of 0.9 s on one. It is done after the advice above, so that the pages
// are the small ones. An older kernel without the request leaves the faults to the writes.
void faultInForWriting(void* start, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
    // A piece at a time: the request holds the process's memory map for reading while it works,
    // and a thread that changes the map meanwhile (a thread's stack made, memory given back)
    // waits for it, and every page fault of every thread waits behind that one. On six photos
    // at once whole pictures at a time made the changes of the map take milliseconds each.
    constexpr std::size_t kPiece = std::size_t(4) << 20;
    auto* const bytes = static_cast<char*>(start);
    for (std::size_t at = 0; at < length; at += kPiece)
        madvise(bytes + at, std::min(kPiece, length - at), MADV_POPULATE_WRITE);
#endif
}

std::size_t wholeSteps(qsizetype bytes) {
    return (std::size_t(bytes) + kStep - 1) & ~(kStep - 1);
}

qsizetype bytesPerLineOf(int width, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    return (qsizetype(width) * depth + 31) / 32 * 4;
}

// The mapping made `length` bytes long, its contents kept: extended where it lies when the
// addresses after it are free, else moved onto a step boundary by its page tables (no page
// is copied). Null, the mapping unchanged, when the system refuses.
void* extendMapping(const Mapping& mapping, std::size_t length) {
    void* grown = mremap(mapping.start, mapping.length, length, 0);
    if (grown != MAP_FAILED)
        return grown;
    void* target = mapAligned(length);
    if (!target)
        return nullptr;
    grown = mremap(mapping.start, mapping.length, length, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (grown == MAP_FAILED) {
        munmap(target, length);
        return nullptr;
    }
    return grown;
}

// Arenas of the C library's allocator: a few serve photo work on many threads as well as one per
// thread, the pixels themselves being mapped apart (allocateImage).
constexpr int kAllocatorArenas = 4;
// Blocks up to this size come from the arenas; larger ones are mapped for themselves.
constexpr int kAllocatorMappedFrom = 32 << 20;
// The free memory an arena holds before the allocator gives it back unasked; the last
// KeepImageMemory gives it back in any case.
constexpr int kAllocatorKeeps = 512 << 20;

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
    static const bool allocatorSet = kLibraryAllocator &&
                                     mallopt(M_ARENA_MAX, kAllocatorArenas) == 1 &&
                                     mallopt(M_MMAP_THRESHOLD, kAllocatorMappedFrom) == 1 &&
                                     mallopt(M_TRIM_THRESHOLD, kAllocatorKeeps) == 1;
    Q_UNUSED(allocatorSet);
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
    const qsizetype bytesPerLine = bytesPerLineOf(width, format);
    const qsizetype bytes = bytesPerLine * height;
    if (width <= 0 || height <= 0 || bytes < kLargeImageBytes)
        return QImage(width, height, format);
    const std::size_t length = wholeSteps(bytes);
    auto* mapping = new Mapping{nullptr, length};
    if (const auto reused = takeKept(length)) {
        *mapping = *reused;
    } else {
        giveBackKept(length);
        mapping->start = mapAligned(length);
        if (!mapping->start) {
            delete mapping;
            return {};
        }
        useSmallPages(mapping->start, length);
        faultInForWriting(mapping->start, length);
    }
    QImage image(static_cast<uchar*>(mapping->start), width, height, bytesPerLine, format, release,
                 mapping);
    if (image.isNull())
        release(mapping); // Qt takes the memory only when it makes the image
    else
        addOwner(mapping, image);
    return image;
}

bool growImageMemory(QImage& image, int width, int height) {
    if (image.isNull() || width < image.width() || height < image.height() || !image.isDetached())
        return false;
    const QImage::Format format = image.format();
    const qsizetype bytesPerLine = bytesPerLineOf(width, format);
    // Qt must take the new layout: once the memory has moved there is no way back to the old.
    if (QImage(image.constBits(), width, height, bytesPerLine, format).isNull())
        return false;
    const std::optional<Owner> owner = takeOwner(image);
    if (!owner)
        return false;
    Mapping* old = owner->mapping;
    const std::size_t length = wholeSteps(bytesPerLine * height);
    auto* grown = new Mapping(*old);
    if (length > old->length) { // else the memory is long enough already (a kept mapping's spare)
        giveBackKept(length - old->length);
        grown->start = extendMapping(*old, length);
        if (!grown->start) {
            delete grown;
            addOwner(old, image);
            return false;
        }
        grown->length = length;
        useSmallPages(grown->start, length);
    }
    const QList<QRgb> colors = image.colorTable(); // what the pixels of an indexed image mean
    *old = Mapping{nullptr, 0}; // the old image's cleanup now leaves the memory alone
    image = QImage(static_cast<uchar*>(grown->start), width, height, bytesPerLine, format, release,
                   grown);
    if (!colors.isEmpty())
        image.setColorTable(colors);
    addOwner(grown, image);
    return true;
}

} // namespace imageops
