#pragma once
// A large file read whole by mapping its pages read-only rather than copying them into fresh
// memory, which costs far more than reading the pages where they are.
//
// The bytes are a view (QByteArray::fromRawData) into the mapping: whoever keeps the bytes keeps
// the Mapping that holds them (a shared_ptr travels beside the bytes), and no copy of the view
// may outlive it.
//
// Another program may shorten the file while it is mapped. Touching a page past the file's new
// end would raise SIGBUS; a handler installed with the first mapping lays zero memory over that
// mapping instead and marks it, so the read goes on over zeros. The reader asks
// changedWhileRead() after its use (which also tells a file whose size changed otherwise) and
// fails that file with its reason.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace mappedfile {

// Files smaller than this are read into memory. Measured here: a read into memory the allocator
// hands out again costs about 0.05 ms a MB, a mapping about 0.1 ms a MB; a read into fresh memory
// costs ten times a mapping. From a few MB on, what a mapping can lose is a fraction of a
// millisecond, and what it can win is tens of them.
inline constexpr qint64 kMapFromBytes = qint64(4) << 20;

class Mapping {
  public:
    // The file open in `file` (opened by regularfile::open), mapped whole and read-only; it keeps
    // a descriptor of its own. Null when the file is empty or cannot be mapped.
    static std::shared_ptr<const Mapping> of(const QFile& file);
    ~Mapping();
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    // The file's bytes as they were mapped, without a copy; valid while this lives.
    QByteArray bytes() const;
    // The read-only descriptor of the mapped file, for handing to another process.
    int descriptor() const { return m_fd; }
    // True when a read fell past the file's end (its pages now read as zeros) or the file's size
    // is no longer the size it was mapped at.
    bool changedWhileRead() const;

  private:
    Mapping() = default;
    void* m_start = nullptr;
    qint64 m_length = 0;
    int m_fd = -1;
    int m_slot = -1; // where the signal handler finds this mapping
};

// The whole content of a file.
struct Contents {
    QByteArray bytes;                       // a view into `mapping` when that is set
    std::shared_ptr<const Mapping> mapping; // holds the pages of a large file
    bool changedWhileRead() const { return mapping && mapping->changedWhileRead(); }
};

// The whole of the open `file` from its start: mapped when it holds kMapFromBytes or more and
// can be mapped, read otherwise.
Contents readWhole(QFile& file);

// A duplicate of the descriptor of the live mapping whose bytes are exactly `bytes` (its view or
// a copy of the view), for the caller to hand over and close; -1 when `bytes` are no such view.
int duplicateDescriptorOf(const QByteArray& bytes);

// The reason a file changed under its reader is told, naming the file.
QString changedMessage(const QString& path);

} // namespace mappedfile
