#include "JpegCompress.h"

#include "Cancellation.h"
#include "JpegSplitCompress.h"
#include "Parallel.h"

#include <QtGlobal>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace jpegcompress {

namespace {

// Rows handed to the encoder at a time: the work's token is looked at before each strip.
constexpr JDIMENSION kStripRows = 64;
// Below this quality the TurboJPEG call takes the fast integer DCT; from it, the accurate one.
constexpr int kAccurateFromQuality = 96;

// Everything the encode touches between setjmp and a longjmp lives here, in memory, so that
// nothing the error path reads is held in a register the jump leaves stale.
struct Compress {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    jpeg_progress_mgr progress;
    const cancellation::Token* token;
    jpeg_destination_mgr destination;
    QByteArray out; // the file as it grows; its size is the buffer's
    bool created;
    bool finished;
    bool cancelled;
};

Compress& compressOf(j_common_ptr cinfo) {
    return *static_cast<Compress*>(cinfo->client_data);
}

Compress& compressOf(j_compress_ptr cinfo) {
    return *static_cast<Compress*>(cinfo->client_data);
}

[[noreturn]] void exitOnError(j_common_ptr cinfo) {
    Compress& c = compressOf(cinfo);
    (*cinfo->err->format_message)(cinfo, c.message);
    std::longjmp(c.jump, 1);
}

void ignoreMessage(j_common_ptr, int) {}

// Called by the encoder before each strip and each row of blocks of its last passes.
void watchToken(j_common_ptr cinfo) {
    Compress& c = compressOf(cinfo);
    if (!cancellation::requested(c.token))
        return;
    c.cancelled = true;
    std::snprintf(c.message, sizeof(c.message), "The encode was cancelled");
    std::longjmp(c.jump, 1);
}

void startOutput(j_compress_ptr cinfo) {
    Compress& c = compressOf(cinfo);
    c.destination.next_output_byte = reinterpret_cast<JOCTET*>(c.out.data());
    c.destination.free_in_buffer = std::size_t(c.out.size());
}

// The buffer is full: it doubles.
boolean growOutput(j_compress_ptr cinfo) {
    Compress& c = compressOf(cinfo);
    const qsizetype used = c.out.size();
    bool grown = true;
    try {
        c.out.resize(2 * used);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    c.destination.next_output_byte = reinterpret_cast<JOCTET*>(c.out.data()) + used;
    c.destination.free_in_buffer = std::size_t(c.out.size() - used);
    return TRUE;
}

void finishOutput(j_compress_ptr cinfo) {
    Compress& c = compressOf(cinfo);
    c.out.resize(c.out.size() - qsizetype(c.destination.free_in_buffer));
}

// Creates c's encoder, writing into c's buffer, and sets it up for the picture.
void setUp(Compress& c, const Input& input, const Settings& settings) {
    jpeg_create_compress(&c.cinfo);
    c.created = true;
    c.cinfo.progress = &c.progress;
    c.cinfo.dest = &c.destination;
    configure(&c.cinfo, input.width, input.height, input.layout, settings);
}

// Returns with the file written, or by a jump to c.jump.
void run(Compress& c, const Input& input, const Settings& settings) {
    jpeg_compress_struct& cinfo = c.cinfo;
    setUp(c, input, settings);
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW rows[kStripRows];
    while (cinfo.next_scanline < cinfo.image_height) {
        const JDIMENSION first = cinfo.next_scanline;
        const JDIMENSION count = std::min(kStripRows, cinfo.image_height - first);
        for (JDIMENSION k = 0; k < count; ++k)
            rows[k] = const_cast<JSAMPROW>(input.pixels + (first + k) * input.bytesPerLine);
        jpeg_write_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_compress(&cinfo);
    c.finished = true;
}

// Returns with the file written from the blocks the bands' workers make, or by a jump to c.jump.
void runSplit(Compress& c, const Input& input, const Settings& settings, BlockBands& bands) {
    jpeg_compress_struct& cinfo = c.cinfo;
    setUp(c, input, settings);
    jpeg_write_coefficients(&cinfo, bands.install(&cinfo));
    bands.start(&cinfo);
    jpeg_finish_compress(&cinfo);
    c.finished = true;
}

} // namespace

void configure(jpeg_compress_struct* cinfo, int width, int height, Layout layout,
               const Settings& settings) {
    cinfo->image_width = JDIMENSION(width);
    cinfo->image_height = JDIMENSION(height);
    const bool grey = layout == Layout::Grey8;
    if (grey) {
        cinfo->input_components = 1;
        cinfo->in_color_space = JCS_GRAYSCALE;
    } else {
        cinfo->input_components = 4;
        cinfo->in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    }
    jpeg_set_defaults(cinfo);
    const int quality = std::clamp(settings.quality, 1, 100);
    jpeg_set_quality(cinfo, quality, TRUE);
    cinfo->dct_method = quality >= kAccurateFromQuality ? JDCT_ISLOW : JDCT_IFAST;
    jpeg_set_colorspace(cinfo, grey ? JCS_GRAYSCALE : JCS_YCbCr);
    if (settings.progressive)
        jpeg_simple_progression(cinfo);
    // Colour: the brightness at full size, the two colour differences at half of each side.
    cinfo->comp_info[0].h_samp_factor = grey ? 1 : 2;
    cinfo->comp_info[0].v_samp_factor = grey ? 1 : 2;
    for (int k = 1; k < cinfo->num_components; ++k) {
        cinfo->comp_info[k].h_samp_factor = 1;
        cinfo->comp_info[k].v_samp_factor = 1;
    }
}

namespace {

// The file, made from the blocks of `bands` when given; see compress.
QByteArray encode(const Input& input, const Settings& settings, BlockBands* bands, QString* error) {
    if (!input.pixels || input.width <= 0 || input.height <= 0) {
        *error = QStringLiteral("No pixels to encode");
        return {};
    }
    std::unique_ptr<Compress> c;
    try {
        c = std::make_unique<Compress>();
        // A photo's file takes a few bits a pixel: room for four, grown if it needs more.
        c->out = QByteArray(qsizetype(input.width) * input.height / 2 + 65536, Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        *error = QStringLiteral("There is not enough memory to encode the picture");
        return {};
    }
    c->cinfo.err = jpeg_std_error(&c->errors);
    c->errors.error_exit = exitOnError;
    c->errors.emit_message = ignoreMessage;
    c->cinfo.client_data = c.get();
    c->progress.progress_monitor = watchToken;
    c->token = cancellation::current();
    c->destination.init_destination = startOutput;
    c->destination.empty_output_buffer = growOutput;
    c->destination.term_destination = finishOutput;
    if (setjmp(c->jump) == 0) {
        if (bands)
            runSplit(*c, input, settings, *bands);
        else
            run(*c, input, settings);
    }
    if (bands)
        bands->stop();
    if (c->created)
        jpeg_destroy_compress(&c->cinfo);
    if (c->cancelled)
        throw cancellation::Cancelled{};
    if (!c->finished) {
        *error = QString::fromUtf8(c->message);
        return {};
    }
    return std::move(c->out);
}

// Bands of `workers` threads for the picture; null when there is no memory for them.
std::unique_ptr<BlockBands> bandsOf(const Input& input, const Settings& settings, int workers) {
    try {
        return std::make_unique<BlockBands>(input, settings, workers);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

QByteArray compress(const Input& input, const Settings& settings, QString* error) {
    // A large picture's rows are shared out among the cores this work may take now.
    const imageops::detail::CoreShare share;
    std::unique_ptr<BlockBands> bands;
    if (share.cores() >= 2 && qint64(input.width) * input.height >= kSplitFromPixels)
        bands = bandsOf(input, settings, share.cores() - 1);
    return encode(input, settings, bands.get(), error);
}

QByteArray compressSplit(const Input& input, const Settings& settings, int workers,
                         QString* error) {
    const std::unique_ptr<BlockBands> bands =
        workers > 0 ? bandsOf(input, settings, workers) : nullptr;
    return encode(input, settings, bands.get(), error);
}

} // namespace jpegcompress
