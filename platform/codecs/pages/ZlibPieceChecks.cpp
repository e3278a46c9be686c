#include "ZlibPieceChecks.h"

#include "Parallel.h"

#include <algorithm>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <zlib.h>

namespace zlibpiecechecks {

namespace {

// A piece that inflates to up to this is inflated at once, the way the TIFF library inflates it
// (with a decoder half again as fast as a stream's): a tile, or a strip of a few rows. A larger
// one goes a slice at a time, so that it is never held whole.
constexpr std::uint64_t kMostAtOnce = std::uint64_t(16) << 20;
constexpr std::size_t kSlice = std::size_t(64) << 10;

struct Decompressor {
    libdeflate_decompressor* at = libdeflate_alloc_decompressor();
    ~Decompressor() {
        if (at)
            libdeflate_free_decompressor(at);
    }
    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// What each band of pieces works in, made once for its pieces.
struct Workspace {
    Decompressor whole;
    std::vector<char> in;
    std::vector<char> out;
};

struct Stream {
    z_stream z{};
    bool open = false;
    Stream() { open = inflateInit(&z) == Z_OK; }
    ~Stream() {
        if (open)
            inflateEnd(&z);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

// The piece inflated a slice at a time: slower, but it tells why a stream fails.
Verdict bySlices(const Piece& piece, const ReadBytes& read, Workspace& space) {
    Stream stream;
    if (!stream.open)
        return Verdict::Whole; // no memory to check it: the decoder reads it as it did
    space.in.resize(kSlice);
    space.out.resize(kSlice);
    std::uint64_t inflated = 0;
    for (std::uint64_t at = 0; at < piece.length;) {
        const auto size = std::size_t(std::min<std::uint64_t>(kSlice, piece.length - at));
        if (!read(piece.offset + at, size, space.in.data()))
            return Verdict::Unread;
        at += size;
        stream.z.next_in = reinterpret_cast<Bytef*>(space.in.data());
        stream.z.avail_in = uInt(size);
        while (stream.z.avail_in > 0) {
            stream.z.next_out = reinterpret_cast<Bytef*>(space.out.data());
            stream.z.avail_out = uInt(kSlice);
            const int status = inflate(&stream.z, Z_NO_FLUSH);
            inflated += kSlice - stream.z.avail_out;
            if (status == Z_STREAM_END)
                return Verdict::Whole;
            if (status == Z_DATA_ERROR)
                return stream.z.msg && std::strcmp(stream.z.msg, "incorrect data check") == 0
                           ? Verdict::FailsCheck
                           : Verdict::Corrupt;
            if (status == Z_NEED_DICT || status == Z_STREAM_ERROR)
                return Verdict::Corrupt;
            if (status == Z_MEM_ERROR)
                return Verdict::Whole; // out of memory: not the file's fault
            if (inflated > 2 * piece.holds + kSlice)
                return Verdict::Overlong;
        }
    }
    return Verdict::CutShort;
}

Verdict checkPiece(const Piece& piece, const ReadBytes& read, Workspace& space) {
    if (piece.length == 0)
        return Verdict::Whole; // none stored: the decoder tells what that means
    if (piece.holds > kMostAtOnce || piece.length > kMostAtOnce || !space.whole.at)
        return bySlices(piece, read, space);
    space.in.resize(std::size_t(piece.length));
    space.out.resize(std::size_t(piece.holds) + kSlice);
    if (!read(piece.offset, std::size_t(piece.length), space.in.data()))
        return Verdict::Unread;
    std::size_t inflated = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress(space.whole.at, space.in.data(), space.in.size(),
                                   space.out.data(), space.out.size(), &inflated);
    // A stream that fails, or gives more than a piece, is inflated anew to tell why.
    return result == LIBDEFLATE_SUCCESS ? Verdict::Whole : bySlices(piece, read, space);
}

} // namespace

Outcome check(const std::vector<Piece>& pieces, const ReadBytes& read) {
    if (pieces.empty())
        return {};
    std::vector<Verdict> verdicts(pieces.size(), Verdict::Whole);
    std::uint64_t inflated = 0;
    for (const Piece& piece : pieces)
        inflated += piece.holds;
    // Inflating costs about a pixel operation a byte.
    const auto perPiece = qint64(std::min<std::uint64_t>(inflated / pieces.size(), 1u << 30));
    imageops::detail::parallelBands(int(pieces.size()), perPiece, [&](int begin, int end) {
        Workspace space;
        for (int i = begin; i < end; ++i)
            verdicts[std::size_t(i)] = checkPiece(pieces[std::size_t(i)], read, space);
    });
    const auto first = std::find_if(verdicts.begin(), verdicts.end(),
                                    [](Verdict verdict) { return verdict != Verdict::Whole; });
    if (first == verdicts.end())
        return {};
    return {*first, std::size_t(first - verdicts.begin())};
}

} // namespace zlibpiecechecks
