#include "modDevIL.h"

#include "CountedReading.h"
#include "LoadMode.h"

#include <IL/il.h>
#include <QCoreApplication>
#include <QtEndian>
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

// The file's bytes, read by DevIL through the procedures below.
thread_local CountedReading* t_source = nullptr;

ILHANDLE ILAPIENTRY openSource(ILconst_string) {
    return t_source;
}
void ILAPIENTRY closeSource(ILHANDLE) {}
ILboolean ILAPIENTRY atEnd(ILHANDLE handle) {
    const auto* source = static_cast<CountedReading*>(handle);
    return source->position >= source->bytes.size() ? IL_TRUE : IL_FALSE;
}
ILint ILAPIENTRY readByte(ILHANDLE handle) {
    uchar byte = 0;
    return static_cast<CountedReading*>(handle)->read(&byte, 1) == 1 ? byte : IL_EOF;
}
ILint ILAPIENTRY readItems(void* buffer, ILuint size, ILuint count, ILHANDLE handle) {
    const qint64 copied = static_cast<CountedReading*>(handle)->read(buffer, qint64(size) * count);
    return size == 0 ? 0 : ILint(copied / size);
}
ILint ILAPIENTRY seekSource(ILHANDLE handle, ILint offset, ILint origin) {
    static_assert(IL_SEEK_SET == 0 && IL_SEEK_CUR == 1 && IL_SEEK_END == 2);
    return static_cast<CountedReading*>(handle)->seek(offset, origin) ? 0 : -1;
}
ILint ILAPIENTRY tellSource(ILHANDLE handle) {
    return ILint(static_cast<CountedReading*>(handle)->position);
}

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

// Where a Half-Life model's header says how many textures it holds.
constexpr qsizetype kModelTextureCount = 180;

// The bytes DevIL is given for a file of `type`. DevIL's reader of Half-Life models writes
// through a null image on every texture after the first; it is given the model as holding its
// first texture alone, which is the one shown.
QByteArray forReader(const QByteArray& bytes, int type) {
    if (type != IL_MDL || bytes.size() < kModelTextureCount + 4)
        return bytes;
    QByteArray firstTextureOnly = bytes;
    qToLittleEndian<quint32>(1, firstTextureOnly.data() + kModelTextureCount);
    return firstTextureOnly;
}

} // namespace

QImage fncDevILDecodeInProcess(const QByteArray& bytes, int type, QString* why) {
    std::lock_guard guard(libraryLock());
    static std::once_flag once;
    std::call_once(once, [] {
        ilSetMemory(boundedAlloc, boundedFree);
        ilInit();
        // Rows come out top first, whatever the file stores.
        ilEnable(IL_ORIGIN_SET);
        ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
        ilSetRead(openSource, closeSource, atEnd, readByte, readItems, seekSource, tellSource);
    });

    BoundImage image;
    const QByteArray given = forReader(bytes, type);
    CountedReading source{given};
    t_source = &source;
    const bool loaded = ilLoadF(ILenum(type), &source) == IL_TRUE;
    t_source = nullptr;
    while (ilGetError() != IL_NO_ERROR) {
    }
    if (source.missing > 0) {
        *why = tr("The image is damaged: its data ends early.");
        return {};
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
    // DevIL takes a model's texture as stored bottom row first; its rows are stored top first.
    if (type == IL_MDL)
        picture.mirror();
    return picture;
}

} // namespace modDevIL
