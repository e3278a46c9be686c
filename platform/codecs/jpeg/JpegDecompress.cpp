#include "JpegDecompress.h"

#include "Cancellation.h"
#include "JpegAcPipeline.h"
#include "JpegCodec.h"
#include "JpegCoefficientStore.h"
#include "JpegScanSelection.h"

#include <QtGlobal>
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <jerror.h>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace jpegdecompress {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char latest[JMSG_LENGTH_MAX]; // the warning being looked at
    bool damageReported;
};

// Looked at by the decoder as it goes: the scan limit, and the token of the work the decode is
// part of (the thread's that started it).
struct ScanLimit {
    jpeg_progress_mgr base;
    const cancellation::Token* token;
};

ErrorManager& errorsOf(j_common_ptr cinfo) {
    return *reinterpret_cast<ErrorManager*>(cinfo->err);
}

[[noreturn]] void exitOnError(j_common_ptr cinfo) {
    ErrorManager& errors = errorsOf(cinfo);
    (*cinfo->err->format_message)(cinfo, errors.message);
    std::longjmp(errors.jump, 1);
}

void noteMessage(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return; // trace output
    ErrorManager& errors = errorsOf(cinfo);
    if (errors.damageReported)
        return;
    (*cinfo->err->format_message)(cinfo, errors.latest);
    errors.damageReported = jpegcodec::isDamageWarning(errors.latest);
    if (cinfo->err->num_warnings == 0 || errors.damageReported)
        std::memcpy(errors.message, errors.latest, sizeof(errors.message));
    ++cinfo->err->num_warnings;
}

void limitScans(j_common_ptr cinfo) {
    if (cancellation::requested(reinterpret_cast<ScanLimit*>(cinfo->progress)->token)) {
        ErrorManager& errors = errorsOf(cinfo);
        std::snprintf(errors.message, sizeof(errors.message), "The decode was cancelled");
        std::longjmp(errors.jump, 1);
    }
    if (!cinfo->is_decompressor ||
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxScans)
        return;
    ErrorManager& errors = errorsOf(cinfo);
    std::snprintf(errors.message, sizeof(errors.message),
                  "Progressive JPEG image has more than %d scans", kMaxScans);
    std::longjmp(errors.jump, 1);
}

J_COLOR_SPACE colorSpaceOf(Layout layout) {
    if (layout == Layout::Cmyk)
        return JCS_CMYK;
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
}

// Everything the decode touches between setjmp and a longjmp lives here, in memory, so that
// nothing the error path reads is held in a register the jump leaves stale.
struct Decode {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    ScanLimit scanLimit;
    jpegcoefficients::Store store;
    std::vector<JSAMPROW> rows;
    std::vector<unsigned char> strip; // decoded rows on their way into a turned layout
    QByteArray readScans;             // the file without the scans the decode does not read
    bool created = false;
};

// Rows handed through a turn that makes them columns go a strip of this many at a time.
constexpr int kStripRows = 16;

// Decodes into the caller's rows as they stand, or flipped top to bottom.
void readInPlace(Decode& decode, const Output& output) {
    jpeg_decompress_struct& cinfo = decode.cinfo;
    const QSize size(output.width, output.height);
    for (int y = 0; y < output.height; ++y)
        decode.rows[std::size_t(y)] =
            output.pixels +
            std::size_t(output.turn.place(QPoint(0, y), size).y()) * output.bytesPerLine;
    const bool mirrored = output.turn.place(QPoint(0, 0), size).x() != 0;
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION read =
            jpeg_read_scanlines(&cinfo, decode.rows.data() + first, cinfo.output_height - first);
        if (read == 0)
            break;
        if (mirrored)
            for (JDIMENSION y = first; y < first + read; ++y) {
                auto* row = reinterpret_cast<quint32*>(decode.rows[y]);
                std::reverse(row, row + output.width);
            }
    }
}

// Decodes a strip of rows at a time and lays each into the caller's pixels as columns.
void readThroughStrip(Decode& decode, const Output& output) {
    jpeg_decompress_struct& cinfo = decode.cinfo;
    const std::size_t stride = std::size_t(output.width) * 4;
    for (int k = 0; k < kStripRows; ++k)
        decode.rows[std::size_t(k)] = decode.strip.data() + std::size_t(k) * stride;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int first = int(cinfo.output_scanline);
        int filled = 0;
        while (filled < kStripRows && cinfo.output_scanline < cinfo.output_height) {
            const JDIMENSION read = jpeg_read_scanlines(&cinfo, decode.rows.data() + filled,
                                                        JDIMENSION(kStripRows - filled));
            if (read == 0)
                break;
            filled += int(read);
        }
        if (filled == 0)
            break;
        pixelturn::placeRows(decode.strip.data(), qsizetype(stride), first, filled,
                             QSize(output.width, output.height), output.turn, output.pixels,
                             qsizetype(output.bytesPerLine));
    }
}

// Sets up the error handling every read shares; the caller sets the jump point.
void useErrorManager(jpeg_decompress_struct& cinfo, ErrorManager& errors) {
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = exitOnError;
    errors.base.emit_message = noteMessage;
}

// The header read lives in memory for the same reason as Decode.
struct HeaderRead {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    bool created = false;
};

void readHeaderInto(HeaderRead& read, const QByteArray& jpeg, Header& header) {
    jpeg_decompress_struct& cinfo = read.cinfo;
    jpeg_create_decompress(&cinfo);
    read.created = true;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    header.width = int(cinfo.image_width);
    header.height = int(cinfo.image_height);
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        header.colours = StoredColours::Grey;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        header.colours = StoredColours::Inks;
        break;
    case JCS_RGB:
    case JCS_YCbCr:
        header.colours = StoredColours::Colour;
        break;
    default:
        std::snprintf(read.errors.message, sizeof(read.errors.message),
                      "Could not determine colorspace");
        std::longjmp(read.errors.jump, 1);
    }
    header.ok = true;
}

// Reads the header of `jpeg` and sets the output the caller asked for.
void startReading(jpeg_decompress_struct& cinfo, const QByteArray& jpeg, const Output& output) {
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = colorSpaceOf(output.layout);
    cinfo.scale_num = unsigned(output.scaleNum);
    cinfo.scale_denom = unsigned(output.scaleDenom);
    jpeg_calc_output_dimensions(&cinfo);
}

// A component whose scaled block is a single pixel is made from its DC coefficients alone.
std::vector<bool> componentsReadingAc(const jpeg_decompress_struct& cinfo) {
    std::vector<bool> readsAc;
    for (int c = 0; c < cinfo.num_components; ++c) {
#if JPEG_LIB_VERSION >= 70
        const jpeg_component_info& component = cinfo.comp_info[c];
        readsAc.push_back(component.DCT_h_scaled_size > 1 || component.DCT_v_scaled_size > 1);
#else
        readsAc.push_back(cinfo.comp_info[c].DCT_scaled_size > 1);
#endif
    }
    return readsAc;
}

// Lays the decoded rows into the caller's pixels.
void readRows(Decode& decode, const Output& output) {
    if (output.turn.swapsSides())
        readThroughStrip(decode, output);
    else
        readInPlace(decode, output);
}

// Fails the decode when it does not give the size the caller's pixels were made for.
void checkOutputSize(Decode& decode, const Output& output) {
    const jpeg_decompress_struct& cinfo = decode.cinfo;
    if (int(cinfo.output_width) != output.width || int(cinfo.output_height) != output.height ||
        cinfo.output_components != 4) {
        std::snprintf(decode.errors.message, sizeof(decode.errors.message),
                      "The decoder gives %u x %u pixels where %d x %d were expected",
                      cinfo.output_width, cinfo.output_height, output.width, output.height);
        std::longjmp(decode.errors.jump, 1);
    }
}

void prepare(Decode& decode, const Output& output) {
    std::memset(&decode.cinfo, 0, sizeof(decode.cinfo));
    std::memset(&decode.errors, 0, sizeof(decode.errors));
    std::memset(&decode.scanLimit, 0, sizeof(decode.scanLimit));
    useErrorManager(decode.cinfo, decode.errors);
    decode.scanLimit.base.progress_monitor = limitScans;
    decode.scanLimit.token = cancellation::current();
    decode.rows.resize(std::size_t(output.turn.swapsSides() ? kStripRows : output.height));
    if (output.turn.swapsSides())
        decode.strip.resize(std::size_t(kStripRows) * std::size_t(output.width) * 4);
}

// Returns with decode.cinfo finished, or by a jump to decode.errors.jump.
void run(Decode& decode, const QByteArray& jpeg, const Output& output) {
    jpeg_decompress_struct& cinfo = decode.cinfo;
    jpeg_create_decompress(&cinfo);
    decode.created = true;
    cinfo.progress = &decode.scanLimit.base;
    startReading(cinfo, jpeg, output);
    if (output.skipUnreadScans && cinfo.progressive_mode) {
        try {
            decode.readScans =
                jpegscanselection::withoutUnreadScans(jpeg, componentsReadingAc(cinfo), kMaxScans);
        } catch (const std::bad_alloc&) {
            decode.readScans.clear(); // no room for the shorter copy: the whole file is decoded
        }
        if (!decode.readScans.isEmpty()) {
            jpeg_abort_decompress(&cinfo);
            startReading(cinfo, decode.readScans, output);
            // Smoothing estimates AC coefficients a file has not sent yet; the whole file sends
            // them all, so its decode does not smooth, and neither may this one.
            cinfo.do_block_smoothing = FALSE;
        }
    }
    decode.store.install(&cinfo);
    checkOutputSize(decode, output);
    jpeg_start_decompress(&cinfo);
    readRows(decode, output);
    jpeg_finish_decompress(&cinfo);
}

// One AC scan of a progressive file decoded on a thread of its own, into the pipeline. Its stream
// holds that scan alone, which the decoder remarks on (the order it expects) without decoding it
// any differently; any other remark fails the decode.
struct ScanPart {
    ScanPart(jpegcoefficients::AcPipeline& pipeline, int component, int order)
        : reader(pipeline, component, order), pipeline(pipeline) {}
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    ScanLimit progress{{}, cancellation::current()};
    jpegcoefficients::AcPipeline::Reader reader;
    jpegcoefficients::AcPipeline& pipeline;
    QByteArray stream;
    bool created = false;
};

void noteScanPartMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code != JWRN_BOGUS_PROGRESSION)
        ++cinfo->err->num_warnings;
}

void readScanPart(ScanPart& part) {
    jpeg_decompress_struct& cinfo = part.cinfo;
    jpeg_create_decompress(&cinfo);
    part.created = true;
    part.progress.base.progress_monitor = limitScans;
    cinfo.progress = &part.progress.base;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(part.stream.constData()),
                 static_cast<unsigned long>(part.stream.size()));
    jpeg_read_header(&cinfo, TRUE);
    part.reader.install(&cinfo);
    jpeg_read_coefficients(&cinfo);
    part.reader.finished(reinterpret_cast<j_common_ptr>(&cinfo));
}

void runScanPart(ScanPart& part) {
    std::memset(&part.cinfo, 0, sizeof(part.cinfo));
    std::memset(&part.errors, 0, sizeof(part.errors));
    useErrorManager(part.cinfo, part.errors);
    part.errors.base.emit_message = noteScanPartMessage;
    if (setjmp(part.errors.jump) != 0 || (readScanPart(part), part.errors.base.num_warnings > 0))
        part.pipeline.fail(); // and every scan waiting for this one gives up
}

// Threads a decode may start for its AC scans; a file with more is read on one thread.
constexpr int kMaxScanThreads = 24;

// A decode whose scans are read side by side: the DC scans by the decoder that makes the
// pixels, every AC scan by a part of its own.
struct SideBySide {
    explicit SideBySide(std::vector<int> acScans) : pipeline(std::move(acScans)) {}
    Decode decode;
    QByteArray dcScans;
    jpegcoefficients::AcPipeline pipeline;
    std::vector<std::unique_ptr<ScanPart>> parts;
    std::vector<std::thread> threads;

    void join() {
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
    }
    ~SideBySide() {
        pipeline.fail(); // nothing waits for a scan that never comes
        join();
        for (auto& part : parts)
            if (part->created)
                jpeg_destroy_decompress(&part->cinfo);
    }
};

// Returns with the pixels made, or by a jump to the decode's error exit.
void runSideBySide(SideBySide& run, const Output& output) {
    jpeg_decompress_struct& cinfo = run.decode.cinfo;
    jpeg_create_decompress(&cinfo);
    run.decode.created = true;
    cinfo.progress = &run.decode.scanLimit.base;
    startReading(cinfo, run.dcScans, output);
    // The whole file refines every coefficient, so its decode does not smooth; this decoder sees
    // the AC coefficients missing and would.
    cinfo.do_block_smoothing = FALSE;
    cinfo.buffered_image = TRUE;
    run.decode.store.install(&cinfo);
    checkOutputSize(run.decode, output);
    jpeg_start_decompress(&cinfo);
    for (int read = JPEG_SUSPENDED; read != JPEG_REACHED_EOI;) {
        read = jpeg_consume_input(&cinfo);
        if (read == JPEG_SUSPENDED)
            ERREXIT(&cinfo, JERR_INPUT_EMPTY);
    }
    run.decode.store.flush(reinterpret_cast<j_common_ptr>(&cinfo));
    run.join();
    bool joined = !run.pipeline.failed();
    for (int c = 0; joined && c < cinfo.num_components; ++c)
        joined = run.decode.store.readAcFrom(c, run.pipeline);
    if (!joined) {
        std::snprintf(run.decode.errors.message, sizeof(run.decode.errors.message),
                      "The AC scans could not be read apart");
        std::longjmp(run.decode.errors.jump, 1);
    }
    jpeg_start_output(&cinfo, cinfo.input_scan_number);
    readRows(run.decode, output);
    jpeg_finish_output(&cinfo);
    jpeg_finish_decompress(&cinfo);
}

// The decode with its scans read side by side; nullopt when the file is not one for it or any
// part of it had a word to say (the caller then decodes it on one thread, and reports that).
std::optional<Outcome> decompressSideBySide(const QByteArray& jpeg, const Output& output) {
    using jpegscanselection::Scan;
    const std::optional<jpegscanselection::ScanList> list =
        jpegscanselection::checkedScans(jpeg, kMaxScans);
    if (!list)
        return std::nullopt;
    std::vector<int> acScans(std::size_t(list->components), 0);
    for (const Scan& scan : list->scans)
        if (scan.firstCoefficient > 0)
            ++acScans[std::size_t(scan.components.front())];
    if (std::accumulate(acScans.begin(), acScans.end(), 0) > kMaxScanThreads)
        return std::nullopt;
    std::unique_ptr<SideBySide> run;
    try {
        run = std::make_unique<SideBySide>(acScans);
        run->dcScans = jpegscanselection::withScans(
            jpeg, *list, [](const Scan& scan) { return scan.firstCoefficient == 0; });
        std::vector<int> order(acScans.size(), 0);
        for (const Scan& scan : list->scans) {
            if (scan.firstCoefficient == 0)
                continue;
            const int c = scan.components.front();
            auto part = std::make_unique<ScanPart>(run->pipeline, c, order[std::size_t(c)]++);
            part->stream = jpegscanselection::withScans(
                jpeg, *list, [&scan](const Scan& kept) { return kept.from == scan.from; });
            run->parts.push_back(std::move(part));
        }
        for (auto& part : run->parts)
            run->threads.emplace_back(runScanPart, std::ref(*part));
    } catch (const std::exception&) {
        return std::nullopt; // no memory or no thread to be had: one thread decodes it all
    }
    prepare(run->decode, output);
    Outcome outcome;
    if (setjmp(run->decode.errors.jump) == 0) {
        runSideBySide(*run, output);
        if (run->decode.errors.base.num_warnings == 0)
            outcome.status = Outcome::Status::Whole;
    }
    run->join();
    if (run->decode.created)
        jpeg_destroy_decompress(&run->decode.cinfo);
    if (outcome.status != Outcome::Status::Whole)
        return std::nullopt;
    outcome.scansReadSideBySide = true;
    outcome.peakCoefficientBytes = run->decode.store.peakBytes() + run->pipeline.peakBytes();
    return outcome;
}

} // namespace

Outcome decompress(const QByteArray& jpeg, const Output& output) {
    Outcome outcome;
    if (jpeg.isEmpty() || output.width <= 0 || output.height <= 0 || !output.pixels) {
        outcome.message = "No JPEG data or no pixels to decode into";
        return outcome;
    }
    if (!output.turn.isNone() && output.layout != Layout::Rgb32) {
        outcome.message = "Only 32-bit pixels can be decoded turned";
        return outcome;
    }
    if (output.scansSideBySide && !output.skipUnreadScans) {
        if (const std::optional<Outcome> sideBySide = decompressSideBySide(jpeg, output))
            return *sideBySide;
        cancellation::throwIfRequested(); // not read side by side because it was cancelled
    }
    Decode decode;
    prepare(decode, output);

    if (setjmp(decode.errors.jump) == 0) {
        run(decode, jpeg, output);
        outcome.status =
            decode.errors.base.num_warnings > 0 ? Outcome::Status::Warned : Outcome::Status::Whole;
    } else {
        outcome.status = Outcome::Status::Failed;
    }
    if (outcome.status != Outcome::Status::Whole)
        outcome.message = QByteArray(decode.errors.message);
    if (decode.created)
        jpeg_destroy_decompress(&decode.cinfo);
    if (outcome.status == Outcome::Status::Failed)
        cancellation::throwIfRequested(); // no damage: the work it was part of was cancelled
    outcome.peakCoefficientBytes = decode.store.peakBytes();
    return outcome;
}

Header readHeader(const QByteArray& jpeg) {
    Header header;
    if (jpeg.isEmpty()) {
        header.message = "No JPEG data";
        return header;
    }
    HeaderRead read;
    std::memset(&read.cinfo, 0, sizeof(read.cinfo));
    std::memset(&read.errors, 0, sizeof(read.errors));
    useErrorManager(read.cinfo, read.errors);
    if (setjmp(read.errors.jump) != 0) {
        header = Header{};
        header.message = QByteArray(read.errors.message);
    } else {
        readHeaderInto(read, jpeg, header);
    }
    if (read.created)
        jpeg_destroy_decompress(&read.cinfo);
    return header;
}

} // namespace jpegdecompress
