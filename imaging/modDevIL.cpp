#include "modDevIL.h"

#include "DecoderHelper.h"
#include "LoadMode.h"

#include <IL/il.h>
#include <QFile>
#include <cstdlib>
#include <mutex>

namespace modDevIL {

namespace {

// DevIL keeps one current image per process; every use goes through this lock.
std::mutex& libraryLock() {
    static std::mutex lock;
    return lock;
}

// DevIL sizes its buffers from the file's header before it reads any pixel; an allocation larger
// than the largest picture could ever need is refused, so a hostile header fails the load instead
// of exhausting memory.
constexpr std::size_t kLargestAllocation = std::size_t(4 * kMaxPicturePixels);

void* ILAPIENTRY boundedAlloc(const ILsizei size) {
    if (size == 0 || std::size_t(size) > kLargestAllocation)
        return nullptr;
    return std::malloc(std::size_t(size));
}

void ILAPIENTRY boundedFree(const void* pointer) {
    std::free(const_cast<void*>(pointer));
}

// Deletes the image name on every way out.
class BoundImage {
  public:
    BoundImage() {
        ilGenImages(1, &m_name);
        ilBindImage(m_name);
    }
    ~BoundImage() { ilDeleteImages(1, &m_name); }
    BoundImage(const BoundImage&) = delete;
    BoundImage& operator=(const BoundImage&) = delete;

  private:
    ILuint m_name = 0;
};

} // namespace

QImage fncDevILLoad(const QString& path) {
    return decoderhelper::run(decoderhelper::Job::DevIL, decoderhelper::pack(path)).image;
}

QImage fncDevILLoadInProcess(const QString& path) {
    std::lock_guard guard(libraryLock());
    static std::once_flag once;
    std::call_once(once, [] {
        ilSetMemory(boundedAlloc, boundedFree);
        ilInit();
        // Rows come out top first, whatever the file stores.
        ilEnable(IL_ORIGIN_SET);
        ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    });

    BoundImage image;
    const QByteArray name = QFile::encodeName(path);
    const bool loaded = ilLoadImage(name.constData()) == IL_TRUE;
    while (ilGetError() != IL_NO_ERROR) {
    }
    if (!loaded)
        return {};

    const ILint width = ilGetInteger(IL_IMAGE_WIDTH);
    const ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
    if (width <= 0 || height <= 0 || qint64(width) * height > kMaxPicturePixels)
        return {};
    QImage picture(width, height, QImage::Format_ARGB32);
    if (picture.isNull())
        return {};
    // Format_ARGB32 rows are width * 4 bytes, packed, which is the layout DevIL copies into.
    // BGRA bytes are a Format_ARGB32 pixel on a little-endian machine.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel copy assumes a little-endian machine");
    if (ilCopyPixels(0, 0, 0, ILuint(width), ILuint(height), 1, IL_BGRA, IL_UNSIGNED_BYTE,
                     picture.bits()) == 0) {
        while (ilGetError() != IL_NO_ERROR) {
        }
        return {};
    }
    return picture;
}

} // namespace modDevIL
