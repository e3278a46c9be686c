#pragma once
// A file's bytes read where they lie, a piece at a time into the reader's own buffer, by their
// position in the file (or in bytes already in memory, read the same way).
//
// A decoder that reads a large picture from a mapping of its file brings every page of it into
// the program as it passes, and those pages count as the program's own memory until the mapping
// goes, hundreds of megabytes for a large scan. Read in pieces, the file costs the reader's
// buffers alone, and on this system a piece read costs less than faulting its pages in.
#include <QByteArray>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace filepieces {

class Reader {
  public:
    // The open descriptor `fd` (the caller's, kept open while this is used) of a file of `size`
    // bytes.
    Reader(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    // Bytes in memory, which must outlive the reader; read as they are at each read.
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes.constData()), m_size(bytes.size()) {}

    qint64 size() const { return m_size; }
    // Copies the `length` bytes at `offset` to `out`; false when they do not all lie within the
    // size or the file cannot be read (one shortened meanwhile among them).
    bool read(qint64 offset, void* out, std::size_t length) const;

  private:
    friend class Spans;
    friend class ReadAhead;
    const char* m_bytes = nullptr;
    int m_fd = -1;
    qint64 m_size = 0;
};

// A reader's bytes taken mostly in order, a span of the file read at a time: a walk over a file of
// small parts costs a read for many of them. Bytes in memory are handed out where they lie.
class Spans {
  public:
    // Reads `span` bytes at a time (more when a caller asks for more at once).
    Spans(const Reader& file, std::size_t span);
    // The bytes from `offset`: at least `least` of them (and as many more as the span read holds
    // up to the end of the file), their number in *available. Valid until the next call; null when
    // they do not all lie within the file or it cannot be read.
    const uchar* at(qint64 offset, std::size_t least, std::size_t* available);

  private:
    const Reader& m_file;
    const std::size_t m_span;
    std::unique_ptr<uchar[]> m_buffer;
    std::size_t m_capacity = 0;
    qint64 m_start = 0;     // the file's offset of the buffer's first byte
    std::size_t m_held = 0; // the bytes of the file the buffer holds
};

// A reader's bytes from an offset to its end, taken in order, read a span at a time on a thread
// of its own a few spans ahead of the taker: the taker's work and the reading overlap. Bytes in
// memory are copied out where they lie, with no thread.
class ReadAhead {
  public:
    ReadAhead(const Reader& file, qint64 from, std::size_t span);
    ~ReadAhead(); // stops the reading and waits for it
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Copies the next `length` bytes to `out`; false when the file ends first or cannot be read.
    bool take(void* out, std::size_t length);

  private:
    static constexpr std::size_t kBuffers = 3;
    struct Buffer {
        std::unique_ptr<char[]> bytes;
        std::size_t held = 0; // filled by the reading, taken from the front
        std::size_t taken = 0;
        bool full = false; // the reading's work is in it, for the taker
    };
    void read();

    const Reader& m_file;
    const std::size_t m_span;
    qint64 m_at;     // the taker's offset, for bytes in memory
    qint64 m_readAt; // the reading's offset
    std::vector<Buffer> m_buffers;
    std::size_t m_taking = 0; // the buffer the taker is at
    bool m_ended = false;     // the reading reached the end or failed
    bool m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
};

} // namespace filepieces
