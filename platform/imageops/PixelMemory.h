#pragma once
// Memory for large images. A fresh 24-megapixel image is memory the system must first give and
// fill with zeros, page by page as it is written, and with several photos worked on at once that
// cost can pass the pixel work. Large images are therefore mapped apart, in small pages (the
// reason is in PixelMemory.cpp), and while a run of such work goes on (a KeepImageMemory lives),
// the memory of a large image that is gone is kept, up to 256 MiB, for the next one of about its
// size, which then costs no faults and no zeroing at all. A large image that finds none of its
// size first gives kept memory back for the fresh memory it takes, so the memory kept never adds
// to the most the images alive have taken at once.
#include <QImage>

namespace imageops {

// The most memory of large images that are gone KeepImageMemory keeps for the next ones.
inline constexpr qint64 kKeptImageBytes = qint64(256) << 20;

// An uninitialised image of that size and format, laid out as QImage lays out its own (rows
// padded to 4 bytes); null when the memory cannot be had. It behaves as any QImage: copies share
// it, a change to a shared copy detaches, and the memory goes when the last copy goes.
QImage allocateImage(int width, int height, QImage::Format format);

// Makes `image` width x height (neither side smaller than now) over its own memory, without a
// copy of its pixels: the memory is used as it is when it is long enough already, else extended
// where it lies or moved to a new place by the system's page tables. Afterwards the old rows are
// where they were, at the start of the memory and laid out at the old width; the rest is
// undefined. The grown image is a new QImage as allocateImage makes one (default resolution, no
// text; the colour table is kept), the same as a new image the caller would copy into. Only a large
// image of allocateImage that holds its memory alone can grow: for any other (small, shared with
// another QImage, made elsewhere) or when the system refuses, this returns false and leaves `image`
// as it was, and the caller makes a new image instead.
bool growImageMemory(QImage& image, int width, int height);

// Keeps the memory of large images that are gone for the next ones while it lives; when the last
// one ends, the kept memory goes back to the system.
//
// The C library's allocator also keeps what threads free, in arenas of its own (up to eight per
// core) that it seldom gives back: over a long batch of photos decoded on many threads that grew
// to a quarter of a gigabyte. Once a KeepImageMemory has lived, the process makes do with a few
// arenas, which the photos of a run reuse, and what they hold free goes back to the system when
// the last KeepImageMemory ends. Not after every photo: the kernel then interrupts every core
// the program runs on to forget the pages, which cost a batch on eight cores a fifth of its
// time, and the next photo takes the same memory again. For the same reason the allocator serves
// blocks of up to 32 MiB (a photo's file, a decoder's rows) from its arenas instead of mapping each
// anew, and gives nothing back by itself before the run ends: otherwise every such block arrived
// as fresh pages the kernel first fills with zeros.
class KeepImageMemory {
  public:
    KeepImageMemory();
    ~KeepImageMemory();
    KeepImageMemory(const KeepImageMemory&) = delete;
    KeepImageMemory& operator=(const KeepImageMemory&) = delete;
};

// The memory of large images that are gone, kept now for the next ones (at most kKeptImageBytes).
qint64 keptImageBytes();

} // namespace imageops
