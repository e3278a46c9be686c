#pragma once
// Memory the program and the decoder helper both see, so that a large file or picture crosses
// between them without a copy: a memory file (memfd) written once by one side, sealed against
// any change of its size or content, and handed to the other side as a descriptor over their
// socket, which maps it read-only and uses the pages as they are. The memory goes away with the
// last descriptor and mapping: nothing is left behind when either side ends.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstddef>

namespace sharedmemory {

// Files and pictures smaller than this are not worth a memory file of their own: they travel
// as bytes.
inline constexpr qsizetype kSharedFromBytes = qsizetype(1) << 20;

// When a new picture's memory is taken: all of it at once, which costs the least for a decoder
// that writes every row; or page by page as the decoder writes it, for a file whose bytes do not
// bound the picture it claims (a decoder that stops early on it then took only what it wrote).
enum class Commit { AtOnce, AsWritten };

// A new picture for a decoder to write once, uninitialised. While the decoder helper serves (see
// shareDecodedPictures) a picture of kSharedFromBytes and more lives in a memory file that can be
// handed over; any other is an ordinary large image (imageops::allocateImage, or with
// Commit::AsWritten Qt's own). Null when the size is out of bounds or the memory cannot be had.
QImage allocatePicture(int width, int height, QImage::Format format,
                       Commit commit = Commit::AtOnce);

// Called once by the decoder helper before it serves: from then on allocatePicture makes memory
// files.
void shareDecodedPictures();

// The memory file of a picture that allocatePicture made in one, sealed, for the caller to hand
// over and close. `image` is released: it must hold the picture alone, since a file sealed
// against writing has no writable mapping left. -1, `image` untouched, for any other picture;
// -1 and `image` released when the file cannot be sealed.
int takeSealedPicture(QImage& image);

// How a handed-over picture is laid out.
struct Shape {
    QImage::Format format = QImage::Format_Invalid;
    int width = 0;
    int height = 0;
    qint64 bytesPerLine = 0;
};

// The picture in the memory file `fd` (which this takes and closes), mapped read-only: writing to
// it gives the writer a copy of its own. Null, with the reason in *why, unless the shape is one a
// decoder may hand back (the row length the format and width need, a size within the bounds of
// any image) and the file is sealed against shrinking, growing and writing and holds at least the
// picture's bytes.
QImage mapSealedPicture(int fd, const Shape& shape, QString* why);

// A sealed memory file holding a copy of the bytes, for the caller to hand over and close; -1
// when the system refuses.
int sealedCopy(const QByteArray& bytes);

// The bytes of a sealed memory file, mapped read-only for as long as this lives.
class MappedBytes {
  public:
    // Takes and closes `fd`; holds nothing (bytes() empty, ok() false) unless the file is sealed
    // against shrinking, growing and writing and can be mapped.
    explicit MappedBytes(int fd);
    // Takes and closes `fd`, a regular file the program opened read-only; holds nothing unless
    // the file is one, opened for reading only, of exactly `statedSize` bytes, and can be mapped.
    // Another program may still shorten it while it is read: that ends this process, and the
    // program counts it as the file's failure.
    MappedBytes(int fd, qint64 statedSize);
    ~MappedBytes();
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    bool ok() const { return m_start != nullptr; }
    // The bytes, without a copy; valid while this lives.
    QByteArray bytes() const;

  private:
    void* m_start = nullptr;
    std::size_t m_length = 0;
};

} // namespace sharedmemory
