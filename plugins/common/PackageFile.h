#pragma once
// The byte layout of a package: a template plug-in program with JPEG images, an optional
// slideshow options record, an index and a trailer appended behind the program's own bytes.
//
//   template | 0 | image 1 | 0 | ... | image n | 0 | [options, 6 bytes] | index text | 0 | trailer
//
// Integers are little-endian; index lines are "name;offset;length;" CR LF, the slideshow adds
// "OPTIONS;offset;" last. The 15-byte trailer holds the index offset as ten left-aligned
// characters, so a runtime finds everything by reading its own file from the end.
// The writer writes strictly in file order, so it can stream to any sequential device.
#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace package {

// Marks the options line of a slideshow index.
inline constexpr char kOptionsName[] = "OPTIONS";
// Index pad byte plus trailer: what follows the index text.
inline constexpr qint64 kTailSize = 16;

// One image of the index (an entry of the runtime's image table).
struct PackageEntry {
    QByteArray Name;
    qint64 Offset = 0;
    qint64 Length = 0; // without the pad byte that follows the image
    bool operator==(const PackageEntry&) const = default;
};

// The slideshow's options record (6 bytes).
struct SlideShowOptions {
    std::int32_t BackColor = 0; // OLE colour
    std::int16_t Interval = 3;  // seconds between two pictures
    static constexpr qint64 kSize = 6;
    QByteArray toBytes() const;
    static SlideShowOptions fromBytes(const QByteArray& bytes); // needs kSize bytes
    bool operator==(const SlideShowOptions&) const = default;
};

// The 15-byte trailer that holds the index offset.
namespace PackageTrailer {
inline constexpr qint64 kSize = 15;
// nullopt when the offset needs more than ten digits.
std::optional<QByteArray> encode(qint64 indexOffset);
// The ten characters of the number field (file bytes F - 11 .. F - 2) read as the index
// offset: trimmed decimal digits; nullopt for anything else.
std::optional<qint64> decodeNumber(const QByteArray& tenCharacters);
} // namespace PackageTrailer

namespace PackageIndex {
// The index text; the options line is written last when an offset is given.
QByteArray encode(const QList<PackageEntry>& images, std::optional<qint64> optionsOffset);
// A name as it can stand in an index line: ';' and line breaks would split the line, so they
// become '_'; a name reading "OPTIONS" would pass for a slideshow's options line, so it gets a
// '_' appended.
QByteArray entryName(const QString& name);
} // namespace PackageIndex

// Writes one package in file order to a sequential device. Each piece goes out with its pad byte
// in one write; offsets are the bytes written so far. Calls after a failed write do nothing.
class PackageWriter {
  public:
    explicit PackageWriter(QIODevice& out) : out_(out) {}

    bool writeTemplate(const QByteArray& program);
    bool addImage(const QString& name, const QByteArray& jpeg);
    bool writeOptions(const SlideShowOptions& options);
    // Index, pad and trailer; the package is complete afterwards.
    bool finish();

    qint64 bytesWritten() const { return written_; }
    const QList<PackageEntry>& images() const { return images_; }
    bool failed() const { return failed_; }
    QString errorString() const { return error_; }

  private:
    bool put(const QByteArray& bytes);

    QIODevice& out_;
    qint64 written_ = 0;
    QList<PackageEntry> images_;
    std::optional<qint64> optionsOffset_;
    bool failed_ = false;
    QString error_;
};

struct PackageImage {
    QString Name;
    QByteArray Jpeg;
};

// The mode of a written package: a program everyone may run and only its owner may change (0755).
QFileDevice::Permissions fncPackagePermissions();

// Writes a whole package file (temporary file and rename, executable mode 0755). The options
// record is written only for a slideshow. False with a message in `error` on failure; an
// existing file is then left as it was.
bool writePackageFile(const QString& path, const QByteArray& program,
                      const QList<PackageImage>& images,
                      const std::optional<SlideShowOptions>& options, QString* error = nullptr);

} // namespace package
