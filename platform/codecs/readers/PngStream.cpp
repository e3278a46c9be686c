#include "PngStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>
#include <vector>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pngstream {

namespace {

std::uint32_t be32(const uchar* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

constexpr std::uint32_t chunkType(const char (&name)[5]) {
    return std::uint32_t(uchar(name[0])) << 24 | std::uint32_t(uchar(name[1])) << 16 |
           std::uint32_t(uchar(name[2])) << 8 | uchar(name[3]);
}

struct Layout {
    int width = 0;
    int height = 0;
    int channels = 0;         // 3 (RGB) or 4 (RGBA)
    std::size_t rowBytes = 0; // of samples, without the filter byte
    qint64 firstData = 0;     // where the first IDAT chunk begins
};

// The CRC of a chunk of type `type` holding `data`, begun: the data follows in pieces.
uLong chunkCrc(std::uint32_t type) {
    const uchar name[4] = {uchar(type >> 24), uchar(type >> 16), uchar(type >> 8), uchar(type)};
    return crc32(crc32(0, nullptr, 0), name, 4);
}

// Whether a chunk's type is four letters.
bool lettersOnly(const uchar* type) {
    for (int k = 0; k < 4; ++k) {
        if (!((type[k] >= 'A' && type[k] <= 'Z') || (type[k] >= 'a' && type[k] <= 'z')))
            return false;
    }
    return true;
}

// The file's chunks from IHDR up to the first IDAT, each lying within the file with a right CRC;
// no critical chunk among them but IHDR and PLTE, and no transparent colour. The rest of the file
// (the image data, and the chunks after it to IEND) is checked as it is read.
bool readHead(const filepieces::Reader& file, Layout& layout) {
    static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uchar head[8];
    const qint64 size = file.size();
    if (!file.read(0, head, 8) || std::memcmp(head, signature, 8) != 0)
        return false;
    std::vector<uchar> chunk;
    for (qint64 at = 8;;) {
        if (size - at < 12 || !file.read(at, head, 8))
            return false;
        const std::uint32_t length = be32(head);
        const std::uint32_t type = be32(head + 4);
        if (length > size - at - 12 || !lettersOnly(head + 4))
            return false;
        if (type == chunkType("IDAT")) {
            layout.firstData = at;
            return at > 8;
        }
        chunk.resize(std::size_t(length) + 4);
        if (!file.read(at + 8, chunk.data(), chunk.size()) ||
            crc32(chunkCrc(type), chunk.data(), length) != be32(chunk.data() + length))
            return false;
        const uchar* data = chunk.data();
        const bool critical = (type & 0x20000000u) == 0;
        if (at == 8) {
            if (type != chunkType("IHDR") || length != 13)
                return false;
            layout.width = int(be32(data));
            layout.height = int(be32(data + 4));
            const int colorType = data[9];
            // 8 bits, RGB or RGBA, the one compression and filter method, not interlaced.
            if (data[8] != 8 || (colorType != 2 && colorType != 6) || data[10] != 0 ||
                data[11] != 0 || data[12] != 0 || layout.width <= 0 || layout.height <= 0)
                return false;
            layout.channels = colorType == 6 ? 4 : 3;
            layout.rowBytes = std::size_t(layout.width) * std::size_t(layout.channels);
        } else if (critical && type != chunkType("PLTE")) {
            return false; // IEND before any image data among them
        } else if (type == chunkType("tRNS")) {
            return false; // a transparent colour is the whole road's
        }
        at += 12 + qint64(length);
    }
}

// Undoes a row's filter, laying its pixels out four bytes each (R, G, B and A, or 0xFF for the
// alpha of an RGB file) as they are in `prior`, the row above laid out the same (zeros above the
// first row); `filtered` holds the row's Bpp-byte pixels as the file stores them, with at least
// one byte more after them. False for a filter out of range. Each filter works on a pixel's
// samples side by side, which gives the bytes it gives sample by sample.
template <int Bpp>
bool unfilterRow(int filter, const uchar* filtered, const uchar* prior, uchar* row, int width) {
    static_assert(Bpp == 3 || Bpp == 4);
    constexpr std::uint32_t kFill = Bpp == 3 ? 0xFF000000u : 0u;
    constexpr std::uint32_t kSamples = Bpp == 3 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    const auto sample = [filtered](int x) {
        std::uint32_t v;
        std::memcpy(&v, filtered + std::size_t(x) * Bpp, 4);
        return v & kSamples;
    };
    const auto above = [prior](int x) {
        std::uint32_t v;
        std::memcpy(&v, prior + std::size_t(x) * 4, 4);
        return v & kSamples;
    };
    const auto put = [row](int x, std::uint32_t v) {
        v = (v & kSamples) | kFill;
        std::memcpy(row + std::size_t(x) * 4, &v, 4);
    };
    // Byte-wise sums within a pixel, each sample wrapping on its own.
    const auto add = [](std::uint32_t p, std::uint32_t q) {
        return ((p & 0x7F7F7F7Fu) + (q & 0x7F7F7F7Fu)) ^ ((p ^ q) & 0x80808080u);
    };
    switch (filter) {
    case 0:
        for (int x = 0; x < width; ++x)
            put(x, sample(x));
        return true;
    case 1: {
        std::uint32_t left = 0;
        for (int x = 0; x < width; ++x)
            put(x, left = add(sample(x), left));
        return true;
    }
    case 2:
        for (int x = 0; x < width; ++x)
            put(x, add(sample(x), above(x)));
        return true;
    case 3: {
        std::uint32_t left = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t b = above(x);
            // The floor of each pair of samples' mean, with no carry from one sample to the next.
            const std::uint32_t mean = (left & b) + (((left ^ b) & 0xFEFEFEFEu) >> 1);
            put(x, left = add(sample(x), mean) & kSamples);
        }
        return true;
    }
    case 4: {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        __m128i a = zero; // left
        __m128i c = zero; // upper left
        for (int x = 0; x < width; ++x) {
            const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(above(x))), zero);
            const __m128i ab = _mm_sub_epi16(b, c);
            const __m128i ac = _mm_sub_epi16(a, c);
            const __m128i abc = _mm_add_epi16(ab, ac);
            const __m128i pa = _mm_max_epi16(ab, _mm_sub_epi16(zero, ab));
            const __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
            const __m128i pc = _mm_max_epi16(abc, _mm_sub_epi16(zero, abc));
            // Left unless pa is above pb or pc; then above unless pb is above pc.
            const __m128i notLeft = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
            const __m128i notAbove = _mm_cmpgt_epi16(pb, pc);
            const __m128i aboveOrUpperLeft =
                _mm_or_si128(_mm_and_si128(notAbove, c), _mm_andnot_si128(notAbove, b));
            const __m128i predicted = _mm_or_si128(_mm_and_si128(notLeft, aboveOrUpperLeft),
                                                   _mm_andnot_si128(notLeft, a));
            const std::uint32_t value =
                add(sample(x),
                    std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(predicted, predicted))));
            put(x, value);
            a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(value & kSamples)), zero);
            c = b;
        }
#else
        std::uint32_t left = 0, upperLeft = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t up = above(x);
            std::uint32_t predicted = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = int(left >> shift) & 0xFF, b = int(up >> shift) & 0xFF,
                          c = int(upperLeft >> shift) & 0xFF;
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                predicted |= std::uint32_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c) << shift;
            }
            put(x, left = add(sample(x), predicted) & kSamples);
            upperLeft = up;
        }
#endif
        return true;
    }
    default:
        return false;
    }
}

// Inflated rows, each with its filter byte first.
struct FilteredBand {
    std::vector<uchar> bytes;
    int rows = 0;
};

// The second thread's work: the checksum of the inflated data, the filters undone, the bands
// handed on. Returns the checksum, or nullopt when a row's filter is out of range or `take`
// stopped.
std::optional<uLong> unfilterBands(rowbands::Handover<FilteredBand>& inflated, const Layout& layout,
                                   const rowbands::TakeBand& take) {
    uLong checksum = adler32(0, nullptr, 0);
    std::vector<uchar> prior(std::size_t(layout.width) * 4, 0);
    const QImage::Format format =
        layout.channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888;
    const std::size_t filteredRow = layout.rowBytes + 1;
    for (FilteredBand band; inflated.take(&band);) {
        checksum = adler32_z(checksum, band.bytes.data(), std::size_t(band.rows) * filteredRow);
        QImage rows(layout.width, band.rows, format);
        if (rows.isNull())
            return std::nullopt;
        for (int r = 0; r < band.rows; ++r) {
            const uchar* filtered = band.bytes.data() + std::size_t(r) * filteredRow;
            const uchar* above = r == 0 ? prior.data() : rows.constScanLine(r - 1);
            uchar* row = rows.scanLine(r);
            const bool undone =
                layout.channels == 4
                    ? unfilterRow<4>(filtered[0], filtered + 1, above, row, layout.width)
                    : unfilterRow<3>(filtered[0], filtered + 1, above, row, layout.width);
            if (!undone)
                return std::nullopt;
        }
        std::memcpy(prior.data(), rows.constScanLine(band.rows - 1), prior.size());
        if (!take(std::move(rows)))
            return std::nullopt;
    }
    return checksum;
}

// A span of the file as the reading thread hands it on: which of its buffers holds it, and the
// parts of it that are image data, in order (where they begin in the buffer, and their length).
struct DataSpan {
    std::size_t buffer = 0;
    std::vector<std::pair<std::size_t, std::uint32_t>> parts;
};

// The file is read a megabyte at a time, a few spans ahead of the inflating.
constexpr std::size_t kSpan = std::size_t(1) << 20;
constexpr std::size_t kBuffers = 3;

// The reading thread's work: the file from the first IDAT chunk to IEND read a span at a time
// into the free buffers, each IDAT chunk's CRC checked and its data handed on; the image data's
// chunks one after another, and after them no critical chunk but IEND, each with a right CRC.
// True when the file held all that up to IEND.
bool readData(const filepieces::Reader& file, qint64 from, std::vector<std::vector<uchar>>& buffers,
              rowbands::Handover<std::size_t>& free, rowbands::Handover<DataSpan>& spans) {
    enum class Next { Head, Data, Crc, Chunk };
    Next next = Next::Head;
    std::uint32_t length = 0; // of the chunk under way
    std::uint32_t left = 0;   // of its data, not yet handed on
    uLong crc = 0;
    bool dataEnded = false;
    const qint64 size = file.size();
    for (qint64 at = from;;) {
        // What the next step needs whole in the span: a chunk's head, some of its data, its CRC,
        // or a whole chunk after the image data.
        const std::size_t needed = next == Next::Head   ? 8
                                   : next == Next::Data ? std::min<std::uint32_t>(left, 1)
                                   : next == Next::Crc  ? 4
                                                        : std::size_t(length) + 12;
        DataSpan span;
        if (!free.take(&span.buffer))
            return false; // the inflating stopped
        std::vector<uchar>& buffer = buffers[span.buffer];
        const auto spanBytes =
            std::size_t(std::min<qint64>(qint64(std::max(kSpan, needed)), size - at));
        if (spanBytes < needed || spanBytes == 0)
            return false; // the file ends early
        buffer.resize(std::max(buffer.size(), spanBytes));
        if (!file.read(at, buffer.data(), spanBytes))
            return false;
        std::size_t pos = 0;
        bool done = false;
        while (!done) {
            const std::size_t inSpan = spanBytes - pos;
            const uchar* p = buffer.data() + pos;
            if (next == Next::Head) {
                if (inSpan < 8)
                    break;
                length = be32(p);
                const std::uint32_t type = be32(p + 4);
                if (length > size - (at + qint64(pos)) - 12 || !lettersOnly(p + 4))
                    return false;
                if (type == chunkType("IDAT")) {
                    if (dataEnded)
                        return false;
                    left = length;
                    crc = chunkCrc(type);
                    next = Next::Data;
                    pos += 8;
                    span.parts.emplace_back(pos, 0); // an empty chunk is data too
                } else {
                    dataEnded = true;
                    if ((type & 0x20000000u) == 0 && type != chunkType("IEND"))
                        return false;
                    next = Next::Chunk;
                }
            } else if (next == Next::Data) {
                const auto taken = std::uint32_t(std::min<std::size_t>(left, inSpan));
                if (taken == 0 && left > 0)
                    break;
                crc = crc32(crc, p, taken);
                if (span.parts.empty() || span.parts.back().first + span.parts.back().second != pos)
                    span.parts.emplace_back(pos, 0);
                span.parts.back().second += taken;
                pos += taken;
                left -= taken;
                if (left == 0)
                    next = Next::Crc;
            } else if (next == Next::Crc) {
                if (inSpan < 4)
                    break;
                if (be32(p) != crc)
                    return false;
                pos += 4;
                next = Next::Head;
            } else {
                if (inSpan < std::size_t(length) + 12)
                    break;
                const std::uint32_t type = be32(p + 4);
                if (crc32(chunkCrc(type), p + 8, length) != be32(p + 8 + length))
                    return false;
                pos += std::size_t(length) + 12;
                next = Next::Head;
                done = type == chunkType("IEND");
            }
        }
        at += qint64(pos);
        if (!spans.put(std::move(span)))
            return false;
        if (done)
            return true;
    }
}

// The image data inflated as the reading thread hands it on.
class Inflater {
  public:
    Inflater(std::vector<std::vector<uchar>>& buffers, rowbands::Handover<std::size_t>& free,
             rowbands::Handover<DataSpan>& spans)
        : m_buffers(buffers), m_free(free), m_spans(spans) {
        m_ready = inflateInit(&m_stream) == Z_OK;
        // The checksum is the other thread's to take.
        if (m_ready)
            inflateValidate(&m_stream, 0);
    }
    ~Inflater() {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Fills `length` bytes at `out`; false when the data is damaged or ends first.
    bool fill(uchar* out, std::size_t length) {
        m_stream.next_out = out;
        m_stream.avail_out = uInt(length);
        while (m_ready && m_stream.avail_out > 0 && !m_ended) {
            if (m_stream.avail_in == 0 && !nextInput())
                return false;
            const Bytef* before = m_stream.next_in;
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            // The last four bytes the stream takes are its checksum.
            for (const Bytef* b =
                     m_stream.next_in - std::min<std::ptrdiff_t>(m_stream.next_in - before, 4);
                 b < m_stream.next_in; ++b)
                m_lastFour = m_lastFour << 8 | *b;
            m_ended = status == Z_STREAM_END;
            if (!m_ended && status != Z_OK && !(status == Z_BUF_ERROR && m_stream.avail_in == 0))
                return false;
        }
        return m_ready && m_stream.avail_out == 0;
    }
    // Whether the stream ended where the rows did, with no data in the file after it (not even an
    // empty IDAT chunk), and the file was read whole to IEND.
    bool endsHere() {
        uchar spare = 0;
        if (fill(&spare, 1) || !m_ended || m_stream.avail_out != 1 || m_stream.avail_in != 0 ||
            m_part < m_span.parts.size())
            return false;
        for (;;) {
            if (m_holding)
                m_free.put(m_span.buffer);
            m_holding = m_spans.take(&m_span);
            if (!m_holding)
                return m_spans.ok();
            if (!m_span.parts.empty())
                return false;
        }
    }
    std::uint32_t storedChecksum() const { return m_lastFour; }

  private:
    // Points the stream at the next part of the image data; false when the data is done or the
    // reading failed.
    bool nextInput() {
        while (m_part == m_span.parts.size()) {
            if (m_holding)
                m_free.put(m_span.buffer);
            m_holding = m_spans.take(&m_span);
            if (!m_holding)
                return false;
            m_part = 0;
        }
        const auto& [offset, length] = m_span.parts[m_part++];
        m_stream.next_in = m_buffers[m_span.buffer].data() + offset;
        m_stream.avail_in = uInt(length);
        return true;
    }

    std::vector<std::vector<uchar>>& m_buffers;
    rowbands::Handover<std::size_t>& m_free;
    rowbands::Handover<DataSpan>& m_spans;
    DataSpan m_span;
    bool m_holding = false; // m_span's buffer is the inflating's
    std::size_t m_part = 0; // the next of its parts
    z_stream m_stream{};
    bool m_ready = false;
    std::uint32_t m_lastFour = 0;
    bool m_ended = false;
};

// The first thread's work: inflates the image data into bands of filtered rows, exactly as many
// as the image has, the stream ending with them. The stream's own checksum (its last four
// bytes) goes to *stored.
bool inflateBands(Inflater& inflater, const Layout& layout,
                  rowbands::Handover<FilteredBand>& inflated, std::uint32_t* stored) {
    const std::size_t filteredRow = layout.rowBytes + 1;
    const int bandRows = rowbands::bandRows(layout.width);
    for (int first = 0; first < layout.height; first += bandRows) {
        FilteredBand band;
        band.rows = std::min(bandRows, layout.height - first);
        // One byte more: a pixel of three samples is read four bytes at a time.
        band.bytes.resize(std::size_t(band.rows) * filteredRow + 1);
        if (!inflater.fill(band.bytes.data(), std::size_t(band.rows) * filteredRow) ||
            !inflated.put(std::move(band)))
            return false;
    }
    *stored = inflater.storedChecksum();
    return inflater.endsHere();
}

} // namespace

bool decodeBands(const filepieces::Reader& file, const rowbands::TakeBand& take, QString* why) {
    Layout layout;
    if (!readHead(file, layout)) {
        *why = QStringLiteral("the PNG's chunks are not of the kind read in bands");
        return false;
    }
    // The file's image data comes in on a thread of its own, ahead of the inflating.
    std::vector<std::vector<uchar>> buffers(kBuffers);
    rowbands::Handover<std::size_t> free;
    rowbands::Handover<DataSpan> spans;
    for (std::size_t b = 0; b < kBuffers; ++b)
        free.put(b);
    std::thread reading([&] {
        bool read = false;
        try {
            read = readData(file, layout.firstData, buffers, free, spans);
        } catch (const std::exception&) {
            read = false; // no memory to be had
        }
        spans.close(read);
    });
    rowbands::Handover<FilteredBand> inflated;
    std::optional<uLong> computed;
    std::thread unfiltering([&] {
        try {
            computed = unfilterBands(inflated, layout, take);
        } catch (const std::exception&) {
            computed.reset(); // no memory to be had
        }
        if (!computed)
            inflated.stop(); // the inflating stops at its next band
    });
    std::uint32_t stored = 0;
    bool whole = false;
    try {
        Inflater inflater(buffers, free, spans);
        whole = inflateBands(inflater, layout, inflated, &stored);
    } catch (const std::exception&) {
        whole = false; // no memory to be had: the other threads stop before this returns
    }
    // The reading stops at its next span, or finds no free buffer for it.
    spans.stop();
    free.close(false);
    reading.join();
    inflated.close(whole);
    unfiltering.join();
    if (!whole || !computed || *computed != stored) {
        *why = QStringLiteral("the PNG data is damaged or ends early");
        return false;
    }
    return true;
}

} // namespace pngstream
