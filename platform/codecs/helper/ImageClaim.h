#pragma once
// A check made before any decoder sees a file: does the file's size fit the image its header
// claims? A few hundred bytes that claim 20000 x 20000 pixels would make a decoder allocate
// gigabytes and spend seconds filling them with nothing; such a file is damaged or hostile and
// is refused at once.
//
// Every kind of picture the program reads has a weigher in its row of the table of readers
// (ReaderTable.h): it reads the sides the header claims and what the file's bytes can hold of
// them. Each format compresses at best by a known factor (runs, deflate, Huffman codes); a file
// that claims more pixels than its bytes could ever encode at that factor, whose stored pixels
// lie past its end, or whose parts (PNG chunks, JPEG segments, TIFF strips) run past its end or
// share their bytes, is refused. Formats whose bytes do not bound what they can draw (JPEG 2000's
// empty code blocks, a lossless WebP's one-colour codes, a metafile's shapes) are weighed at a
// bound no real picture comes near. A file of no kind the table knows, or of a kind it knows but
// does not read, is refused here as well, the kind named.
#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace imageclaim {

struct Refusal {
    QString why;           // empty: the file may hold what it claims
    bool tooLarge = false; // the claimed size is beyond the bounds on any image
    bool refused() const { return !why.isEmpty(); }
};

// What a header claims: the sides, the most pixels a byte of the file can stand for (0: the
// sides alone are weighed), and where the weigher measured the data itself, why the data cannot
// hold the picture. A JPEG 2000 image's components are weighed as such.
struct Claim {
    qint64 width = 0;
    qint64 height = 0;
    qint64 pixelsPerByte = 0;
    qint64 jpeg2000Components = 0;
    QString shortfall{};
};

// A row's weigher: the claim of a file of `fileSize` bytes, read from `file`, whose first bytes
// (up to readertable::kHeadBytes) are `head`; nullopt with the reason for the user in *why when
// its header is damaged. A claim of no size passes: the decoder then tells what it finds.
using Weigher = std::optional<Claim> (*)(QIODevice& file, qint64 fileSize, const QByteArray& head,
                                         QString* why);

// Whether the file (read from its start, `fileSize` bytes long) may hold the image its header
// claims; the reason for the user when not. An empty file holds none; a file of no kind the
// table of readers knows, or of a kind it does not read, is refused with that reason. A claimed
// size beyond the bounds on any image is refused as too large before the file's size is weighed.
// Leaves the device's position where it found it. `extension` (any case) is the file name's, by
// which formats without a signature are known.
Refusal refusal(QIODevice& file, qint64 fileSize, QStringView extension = {});

// The same for the whole file in memory.
Refusal refusal(const QByteArray& bytes, QStringView extension = {});

// Bytes of a file: offset, length.
using ByteRange = std::pair<std::uint64_t, std::uint64_t>;

// True when two of the ranges overlap; empty ranges never do.
bool rangesShareBytes(std::vector<ByteRange> ranges);

// A TIFF page as its directory describes it.
struct TiffPage {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint32_t bitsPerSample = 1;
    std::uint32_t samplesPerPixel = 1;
    std::uint32_t compression = 1;
    bool separatePlanes = false;
    std::uint64_t rowsPerStrip = UINT32_MAX;
    bool tiled = false;
    std::uint64_t tileWidth = 0;
    std::uint64_t tileLength = 0;
    // Subsampled YCbCr (PhotometricInterpretation 6) stored side by side lies in blocks of this
    // many luma samples across and down, each followed by one Cb and one Cr sample; 1 x 1 for
    // every other page.
    std::uint32_t blockWidth = 1;
    std::uint32_t blockHeight = 1;
    std::vector<ByteRange> pieces; // its strips or tiles, in order
};

// Why the page's strips (or tiles) cannot hold the pixels it claims, in words that follow "is
// damaged: "; empty when they may. A page lacks pieces its rows need, or a piece lies past the
// file's end ("its data ends early"), or the pieces hold fewer bytes than the page's compression
// could pack its pixels into at best: plain pixels exactly, packed ones at that compression's
// best ratio. A compression the check does not know is not weighed.
QString tiffPageShortfall(const TiffPage& page, qint64 fileSize);

// Whether a JPEG 2000 image of these sides and components may be decoded: within the bounds on
// any image, and with no more samples than OpenJPEG, which holds each in 32 bits, keeps in 4 GiB.
// The reason for the user when not. The check above weighs a JPEG 2000 header by it on every road,
// and our own reader weighs by it what OpenJPEG read of the header.
QString jpeg2000Refusal(qint64 width, qint64 height, qint64 components);

// Where a JPEG 2000 decoder stopped on a file: reading its header, or decoding its picture.
enum class Jpeg2000Stage { Header, Data };
// Why a JPEG 2000 file's decoder stopped, for the user: a header it could not read, data that
// ends before its codestream's end marker, or else coded data it could not decode.
QString jpeg2000Failure(const QByteArray& bytes, Jpeg2000Stage stage);

// The bits a sample of each component of a JPEG 2000 file (a jp2 file or a bare codestream), as
// its SIZ segment gives them; empty when the file is of neither kind or its header is damaged.
std::vector<int> jpeg2000Precisions(const QByteArray& bytes);
// The same for a file read from its start, `fileSize` bytes long.
std::vector<int> jpeg2000Precisions(QIODevice& file, qint64 fileSize);

// The size the file's header claims, for the formats the check knows; an empty size otherwise
// or when the header is damaged. Leaves the device's position where it found it.
QSize claimedSize(QIODevice& file, qint64 fileSize, QStringView extension = {});

// The words of the refusals every road gives, for a file no row of the table knows and one of
// a kind a row knows but does not read (named by the row).
QString notAPicture();
QString kindNotRead(QLatin1StringView kind);
// The refusal of a file of colours for other pictures (named), which holds no picture itself.
QString holdsNoPicture(QLatin1StringView kind);
// Why a file's data ends before the picture it claims, and why a file of `fileSize` bytes cannot
// hold a picture of these sides.
QString endsEarly();
QString cannotHold(qint64 fileSize, qint64 width, qint64 height);
// A damage's words: "The image is damaged: " and `why`.
QString damaged(const QString& why);

} // namespace imageclaim
