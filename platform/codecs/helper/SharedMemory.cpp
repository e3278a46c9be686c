#include "SharedMemory.h"

#include "ImageResult.h"
#include "Parallel.h"
#include "PixelMemory.h"

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace sharedmemory {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

std::atomic<bool> g_sharing{false};

// A picture's memory file and the mapping the picture is drawn in.
struct Memory {
    int fd; // -1 once handed over: the mapping alone goes with the picture
    void* start;
    std::size_t length;
};

struct Registry {
    std::mutex lock;
    std::unordered_map<const void*, Memory*> byStart;
};

Registry& registry() {
    static Registry* instance = new Registry; // never destroyed: pictures may outlive it
    return *instance;
}

void releaseMemory(void* info) {
    auto* memory = static_cast<Memory*>(info);
    {
        Registry& all = registry();
        std::lock_guard guard(all.lock);
        all.byStart.erase(memory->start);
    }
    ::munmap(memory->start, memory->length);
    if (memory->fd >= 0)
        ::close(memory->fd);
    delete memory;
}

void unmap(void* info) {
    auto* memory = static_cast<Memory*>(info);
    ::munmap(memory->start, memory->length);
    delete memory;
}

// True when the file is a memory file sealed against shrinking, growing and writing: its pages
// can be mapped without any risk of a fault or a change under the reader. Its size goes to *size.
bool sealedFile(int fd, qint64* size) {
    const int seals = ::fcntl(fd, F_GET_SEALS);
    struct stat status {};
    if (seals < 0 || (seals & kSeals) != kSeals || ::fstat(fd, &status) != 0 ||
        !S_ISREG(status.st_mode))
        return false;
    *size = qint64(status.st_size);
    return true;
}

enum class Access { Read, Write };

// The first access to each page of a fresh mapping costs the system far more than the access
// itself: a fault, and in a virtual machine a second one in the host. A large picture's pages
// take them over several threads, one access a page, before the pixels are worked on one row
// after another; on one thread they took longer than decoding the picture into them. A write
// leaves the zero the page holds, in memory no one else can see yet.
void firstTouch(void* start, std::size_t length, Access access) {
    constexpr std::size_t kPage = 4096;
    const auto pages = int(std::min<std::size_t>(length / kPage, INT_MAX));
    auto* bytes = static_cast<volatile uchar*>(start);
    imageops::detail::parallelBands(pages, qint64(kPage), [&](int begin, int end) {
        for (std::size_t page = std::size_t(begin); page < std::size_t(end); ++page) {
            if (access == Access::Write)
                bytes[page * kPage] = 0;
            else
                static_cast<void>(bytes[page * kPage]);
        }
    });
}

qint64 bytesPerLineOf(int width, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(width) * depth + 31) / 32 * 4;
}

// A picture in a fresh memory file, or null.
QImage inMemoryFile(int width, int height, QImage::Format format, Commit commit) {
    const qint64 bytesPerLine = bytesPerLineOf(width, format);
    const auto length = std::size_t(bytesPerLine * height);
    const int fd = ::memfd_create("picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return {};
    // The pages are taken in one go (the decoder writes every one of them next) rather than
    // a fault at a time.
    const int populate = commit == Commit::AtOnce ? MAP_POPULATE : 0;
    void* start = MAP_FAILED;
    if (::ftruncate(fd, off_t(length)) == 0)
        start = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED | populate, fd, 0);
    if (start == MAP_FAILED) {
        ::close(fd);
        return {};
    }
    // Taken in so far, a shared page still faults on its first write.
    if (commit == Commit::AtOnce)
        firstTouch(start, length, Access::Write);
    auto* memory = new Memory{fd, start, length};
    QImage image(static_cast<uchar*>(start), width, height, qsizetype(bytesPerLine), format,
                 releaseMemory, memory);
    if (image.isNull()) {
        releaseMemory(memory);
        return {};
    }
    Registry& all = registry();
    std::lock_guard guard(all.lock);
    all.byStart[start] = memory;
    return image;
}

} // namespace

void shareDecodedPictures() {
    g_sharing = true;
}

QImage allocatePicture(int width, int height, QImage::Format format, Commit commit) {
    if (!imageops::checkImageSize(width, height).isEmpty())
        return {};
    if (g_sharing && bytesPerLineOf(width, format) * height >= kSharedFromBytes)
        return inMemoryFile(width, height, format, commit);
    if (commit == Commit::AsWritten)
        return QImage(width, height, format); // the system maps a large one as it is written
    return imageops::allocateImage(width, height, format);
}

int takeSealedPicture(QImage& image) {
    int fd = -1;
    {
        Registry& all = registry();
        std::lock_guard guard(all.lock);
        const auto found = all.byStart.find(image.constBits());
        if (found == all.byStart.end() || !image.isDetached())
            return -1;
        std::swap(fd, found->second->fd);
    }
    image = QImage(); // unmaps: a file with a writable mapping cannot be sealed against writing
    if (::fcntl(fd, F_ADD_SEALS, kSeals | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QImage mapSealedPicture(int fd, const Shape& shape, QString* why) {
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (shape.format <= QImage::Format_Invalid || shape.format >= QImage::NImageFormats ||
        !imageops::checkImageSize(shape.width, shape.height).isEmpty() ||
        shape.bytesPerLine != bytesPerLineOf(shape.width, shape.format)) {
        *why = tr("The decoder handed back a picture of an impossible shape.");
        return {};
    }
    const qint64 bytes = shape.bytesPerLine * shape.height;
    qint64 size = 0;
    if (!sealedFile(fd, &size)) {
        *why = tr("The decoder handed back its picture in memory that may still change.");
        return {};
    }
    if (size < bytes) {
        *why = tr("The decoder handed back less memory than its picture needs.");
        return {};
    }
    void* start = ::mmap(nullptr, std::size_t(bytes), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (start == MAP_FAILED) {
        *why = tr("The decoded picture cannot be mapped: %1")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    firstTouch(start, std::size_t(bytes), Access::Read);
    auto* memory = new Memory{-1, start, std::size_t(bytes)};
    QImage image(static_cast<const uchar*>(start), shape.width, shape.height,
                 qsizetype(shape.bytesPerLine), shape.format, unmap, memory);
    if (image.isNull()) {
        unmap(memory);
        *why = tr("The decoded picture cannot be used.");
    }
    return image;
}

int sealedCopy(const QByteArray& bytes) {
    const int fd = ::memfd_create("file", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ::close(fd);
            return -1;
        }
        data += written;
        left -= written;
    }
    if (::fcntl(fd, F_ADD_SEALS, kSeals | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

MappedBytes::MappedBytes(int fd) {
    qint64 size = 0;
    if (sealedFile(fd, &size) && size > 0) {
        void* start =
            ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (start != MAP_FAILED) {
            m_start = start;
            m_length = std::size_t(size);
        }
    }
    ::close(fd);
}

MappedBytes::MappedBytes(int fd, qint64 statedSize) {
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (statedSize > 0 && flags >= 0 && (flags & O_ACCMODE) == O_RDONLY &&
        ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        qint64(status.st_size) == statedSize) {
        void* start = ::mmap(nullptr, std::size_t(statedSize), PROT_READ, MAP_PRIVATE, fd, 0);
        if (start != MAP_FAILED) {
            m_start = start;
            m_length = std::size_t(statedSize);
        }
    }
    ::close(fd);
}

MappedBytes::~MappedBytes() {
    if (m_start)
        ::munmap(m_start, m_length);
}

QByteArray MappedBytes::bytes() const {
    return m_start ? QByteArray::fromRawData(static_cast<const char*>(m_start), qsizetype(m_length))
                   : QByteArray();
}

} // namespace sharedmemory
