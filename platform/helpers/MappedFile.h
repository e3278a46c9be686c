#pragma once
// A large file read whole by mapping its pages read-only rather than copying them into fresh
// memory, which costs far more than reading the pages where they are.
//
// The bytes are a view (QByteArray::fromRawData) into the mapping: whoever keeps the bytes keeps
// the Mapping that holds them (a shared_ptr travels beside the bytes), and no copy of the view
// may outlive it.
//
// Another program may write to the file while it is read: a picture decoded from it would then be
// a mixture of two. Every whole read keeps the file's stamp (which file, its size, when it was
// last written and changed) from its start, and the reader asks changedWhileRead() after its use
// of the bytes and fails that file with its reason when the stamp moved. Since the times do not
// always move (a writer through a shared mapping leaves them once its pages are dirty, tmpfs
// never moves them for it, and coarse kernel stamps miss a rewrite within their tick), the bytes
// are compared too. A file read into memory is compared once its copy is complete, with the file
// read again; a mapped one keeps a checksum of its pages taken before anybody reads them and
// compares it with one taken when asked, since its pages are read as the decoder reaches them.
// A reader that reads most of the file in pieces (filepieces::Reader) and the mapping only here
// and there has both sums read from the file, which leaves the pages it does not touch out.
//
// Another program may also shorten a mapped file. Touching a page past the file's new end would
// raise SIGBUS; a handler installed with the first mapping lays zero memory over that mapping
// instead and marks it, so the read goes on over zeros and is told as changed. When that memory
// cannot be laid, the signal takes its ordinary course (the program ends) rather than fault again.
#include "ByteChecksum.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <ctime>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace mappedfile {

// Which file an open descriptor reads and how it stood. A file rewritten in place keeps its inode
// and its size; its times move (compared in full, to the nanosecond).
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileStamp& other) const;
};

// The stamp of the open descriptor `fd` now; nullopt when the system cannot tell it.
std::optional<FileStamp> stampOf(int fd);

// Files smaller than this are read into memory. A copy is checked after the read against the file
// mapped for the comparison (readWhole below), so from a few pages on a mapping to begin with
// costs less: no fresh memory to fill, and a checksum in place of the comparison. Measured here on
// camera photos of 1.4 to 4.2 MB, the batch took 15 % less CPU and 18 % less time with them
// mapped, and a folder of 154 small photos took no longer. A tiny file is still read: it costs
// less than a descriptor and a guarded mapping of its own.
inline constexpr qint64 kMapFromBytes = qint64(64) << 10;

// How a mapped file's checksums are taken: over the mapping's pages, or by reading the file.
enum class Sums { OfPages, ByReading };

class Mapping {
  public:
    // The file open in `file` (opened by regularfile::open), mapped whole and read-only; it keeps
    // a descriptor of its own. Null when the file is empty or cannot be mapped.
    static std::shared_ptr<const Mapping> of(const QFile& file, Sums sums = Sums::OfPages);
    ~Mapping();
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    // The file's bytes as they were mapped, without a copy; valid while this lives.
    QByteArray bytes() const;
    // The read-only descriptor of the mapped file, for handing to another process.
    int descriptor() const { return m_fd; }
    // True when a read fell past the file's end (its pages now read as zeros), the file's stamp
    // is no longer the one it was mapped with, or its pages no longer hold the bytes they held
    // then. Sums the whole file again: ask once a reader is done.
    bool changedWhileRead() const;

  private:
    Mapping() = default;
    FileStamp m_opened;
    bytechecksum::Checksum m_mapped; // of the pages before anybody read them
    Sums m_sums = Sums::OfPages;
    void* m_start = nullptr;
    qint64 m_length = 0;
    int m_fd = -1;
    int m_slot = -1; // where the signal handler finds this mapping
};

// The stamp and a checksum of an open file kept from now, for a reader that reads the file by
// itself (a library given its name): once that reader is done, changed() tells whether the file
// moved meanwhile, reading it again. The file must stay open until then.
class OpenedStamp {
  public:
    explicit OpenedStamp(const QFile& file);
    bool changed() const;

  private:
    int m_fd = -1;
    std::optional<FileStamp> m_opened;
    std::optional<bytechecksum::Checksum> m_read;
};

// The whole content of a file.
struct Contents {
    QByteArray bytes;                       // a view into `mapping` when that is set
    std::shared_ptr<const Mapping> mapping; // holds the pages of a large file
    bool copyChanged = false;               // the file moved while it was read into `bytes`
    // Asked after the last use of `bytes`: whatever was made of them is not the file's.
    bool changedWhileRead() const {
        return copyChanged || (mapping && mapping->changedWhileRead());
    }
};

// The whole of the open `file` from its start: mapped when it holds kMapFromBytes or more and
// can be mapped (its checksums taken as `sums` says), read otherwise.
Contents readWhole(QFile& file, Sums sums = Sums::OfPages);

// For tests: `afterTake` runs at the end of every readWhole with the file's descriptor, once the
// bytes are taken (mapped or read) and before they are compared; `failRemaps` makes the SIGBUS
// handler find that it cannot lay zero memory over a mapping.
namespace testing {
using AfterTake = void (*)(int fd);
void setAfterTake(AfterTake hook);
void setFailRemaps(bool fail);
} // namespace testing

// A duplicate of the descriptor of the live mapping whose bytes are exactly `bytes` (its view or
// a copy of the view), for the caller to hand over and close; -1 when `bytes` are no such view.
int duplicateDescriptorOf(const QByteArray& bytes);

// The reason a file changed under its reader is told, naming the file.
QString changedMessage(const QString& path);

} // namespace mappedfile
