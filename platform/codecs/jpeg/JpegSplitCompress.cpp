#include "JpegSplitCompress.h"

#include "Cancellation.h"

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <jpegint.h>
// clang-format on

namespace jpegcompress {

namespace {

// About this many pixels a band: a few milliseconds of work, and few enough bands that starting
// an encoder for each costs nothing to speak of.
constexpr long long kBandPixels = 1 << 20;
// Bands a worker may be ahead of the writer, so that no worker waits on a band slower than the
// others.
constexpr int kBandsAheadPerWorker = 2;

} // namespace

// One component's blocks as the writer reads them: row r of blocks lies at rows[r].
struct Component {
    BlockBands::State* state = nullptr;
    JDIMENSION v = 1;            // rows of blocks in a row of MCUs
    JDIMENSION stride = 0;       // blocks of a row in the ring
    std::vector<JBLOCKROW> rows; // every row of the picture, into the ring
    std::unique_ptr<JBLOCK[]> ring;
};

struct BlockBands::State {
    Input input;
    Settings settings;
    int workers = 1;
    const cancellation::Token* token = cancellation::current();

    int components = 0;
    Component component[MAX_COMPONENTS];
    jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
    JDIMENSION mcuRows = 0;      // rows of MCUs of the picture
    JDIMENSION mcuRowPixels = 8; // rows of pixels in a row of MCUs
    JDIMENSION bandMcuRows = 1;  // rows of MCUs in a band
    JDIMENSION ringMcuRows = 1;  // rows of MCUs the ring holds: all of them for a progressive file
    int bands = 0;

    std::mutex mutex;
    std::condition_variable changed;
    int nextBand = 0;
    std::vector<char> done;
    JDIMENSION writerAt = 0; // the row of MCUs the writer reads; those before it are free
    bool stopping = false;
    bool failed = false;
    int failureCode = 0; // the library's message code of a worker's failure
    decltype(jpeg_error_mgr::msg_parm) failureParameters{};
    std::vector<std::thread> threads;

    // The band for a worker to encode next, once the ring has room for it; -1 when there is none.
    int claim() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
            return stopping || failed || nextBand >= bands ||
                   JDIMENSION(nextBand + 1) * bandMcuRows <= writerAt + ringMcuRows;
        });
        if (stopping || failed || nextBand >= bands)
            return -1;
        if (cancellation::requested(token)) {
            failed = true;
            changed.notify_all();
            return -1;
        }
        return nextBand++;
    }
    void finished(int band) {
        std::lock_guard lock(mutex);
        done[std::size_t(band)] = 1;
        changed.notify_all();
    }
    void fail(const jpeg_error_mgr& errors) {
        std::lock_guard lock(mutex);
        if (!failed) {
            failureCode = errors.msg_code;
            failureParameters = errors.msg_parm;
        }
        failed = true;
        changed.notify_all();
    }
    // Waits until the row of MCUs is encoded; false when it never will be.
    bool waitFor(JDIMENSION mcuRow) {
        std::unique_lock lock(mutex);
        if (mcuRow > writerAt) {
            writerAt = mcuRow;
            changed.notify_all();
        }
        const std::size_t band = mcuRow / bandMcuRows;
        changed.wait(lock, [&] { return done[band] || failed || stopping; });
        return done[band] != 0;
    }
};

namespace {

using State = BlockBands::State;

// A worker's encoder; everything its error path reads lives here, in memory.
struct Worker {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    jpeg_destination_mgr sink;
    JOCTET discarded[4096];
    State* state;
    bool created;
    JDIMENSION firstMcuRow; // of the band under way
    JDIMENSION mcu;         // MCUs of the band encoded so far
};

Worker& workerOf(j_compress_ptr cinfo) {
    return *static_cast<Worker*>(cinfo->client_data);
}

[[noreturn]] void workerError(j_common_ptr cinfo) {
    std::longjmp(workerOf(reinterpret_cast<j_compress_ptr>(cinfo)).jump, 1);
}

void ignoreMessage(j_common_ptr, int) {}

// The markers and tables a band's encoder writes are no part of the file.
void startDiscarding(j_compress_ptr cinfo) {
    Worker& w = workerOf(cinfo);
    w.sink.next_output_byte = w.discarded;
    w.sink.free_in_buffer = sizeof(w.discarded);
}

boolean discard(j_compress_ptr cinfo) {
    startDiscarding(cinfo);
    return TRUE;
}

void stopDiscarding(j_compress_ptr) {}

// Takes the band's MCUs where the entropy coder would code them: each block goes to its place in
// the ring; the dummy blocks past the picture's edges are made again by the writer.
boolean keepMcu(j_compress_ptr cinfo, JBLOCKROW* blocks) {
    Worker& w = workerOf(cinfo);
    const JDIMENSION mcuRow = w.mcu / cinfo->MCUs_per_row;
    const JDIMENSION mcuColumn = w.mcu % cinfo->MCUs_per_row;
    ++w.mcu;
    int block = 0;
    for (int ci = 0; ci < cinfo->comps_in_scan; ++ci) {
        const jpeg_component_info& info = *cinfo->cur_comp_info[ci];
        Component& target = w.state->component[info.component_index];
        for (int y = 0; y < info.MCU_height; ++y) {
            const JDIMENSION row = mcuRow * JDIMENSION(info.MCU_height) + JDIMENSION(y);
            for (int x = 0; x < info.MCU_width; ++x, ++block) {
                const JDIMENSION column = mcuColumn * JDIMENSION(info.MCU_width) + JDIMENSION(x);
                if (row < info.height_in_blocks && column < info.width_in_blocks)
                    std::memcpy(target.rows[w.firstMcuRow * target.v + row][column],
                                blocks[block][0], sizeof(JBLOCK));
            }
        }
    }
    return TRUE;
}

void nothingToFinish(j_compress_ptr) {}

// Encodes one band's rows into the ring, through an encoder set up as the whole picture's.
void encodeBand(Worker& w, int band) {
    const State& s = *w.state;
    const JDIMENSION firstRow = JDIMENSION(band) * s.bandMcuRows * s.mcuRowPixels;
    const JDIMENSION rows =
        std::min(s.bandMcuRows * s.mcuRowPixels, JDIMENSION(s.input.height) - firstRow);
    configure(&w.cinfo, s.input.width, int(rows), s.input.layout, {s.settings.quality, false});
    jpeg_start_compress(&w.cinfo, TRUE);
    w.cinfo.entropy->encode_mcu = keepMcu;
    w.cinfo.entropy->finish_pass = nothingToFinish;
    w.firstMcuRow = JDIMENSION(band) * s.bandMcuRows;
    w.mcu = 0;
    constexpr JDIMENSION kStripRows = 16;
    JSAMPROW strip[kStripRows];
    while (w.cinfo.next_scanline < rows) {
        const JDIMENSION first = w.cinfo.next_scanline;
        const JDIMENSION count = std::min(kStripRows, rows - first);
        for (JDIMENSION k = 0; k < count; ++k)
            strip[k] = const_cast<JSAMPROW>(s.input.pixels +
                                            (firstRow + first + k) * s.input.bytesPerLine);
        jpeg_write_scanlines(&w.cinfo, strip, count);
    }
    jpeg_abort_compress(&w.cinfo);
}

void runWorker(State& s) {
    const auto w = std::make_unique<Worker>();
    w->state = &s;
    w->created = false;
    w->cinfo.err = jpeg_std_error(&w->errors);
    w->errors.error_exit = workerError;
    w->errors.emit_message = ignoreMessage;
    w->cinfo.client_data = w.get();
    w->sink.init_destination = startDiscarding;
    w->sink.empty_output_buffer = discard;
    w->sink.term_destination = stopDiscarding;
    if (setjmp(w->jump) == 0) {
        jpeg_create_compress(&w->cinfo);
        w->created = true;
        w->cinfo.dest = &w->sink;
        for (int band = s.claim(); band >= 0; band = s.claim()) {
            encodeBand(*w, band);
            s.finished(band);
        }
    } else {
        s.fail(w->errors);
    }
    if (w->created)
        jpeg_destroy_compress(&w->cinfo);
}

// The writer reads its blocks here, a row of MCUs at a time, once the workers have made them.
JBLOCKARRAY accessBlocks(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION startRow,
                         JDIMENSION /*count*/, boolean /*writable*/) {
    auto& component = *reinterpret_cast<Component*>(array);
    State& s = *component.state;
    if (!s.waitFor(startRow / component.v)) {
        // Work that is to stop says so through the writer's own look at it; any other failure
        // is the worker's, in its words.
        if (cancellation::requested(s.token) && cinfo->progress)
            (*cinfo->progress->progress_monitor)(cinfo);
        if (s.failureCode == 0) // no worker could be started
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 11);
        cinfo->err->msg_code = s.failureCode;
        cinfo->err->msg_parm = s.failureParameters;
        (*cinfo->err->error_exit)(cinfo);
    }
    return &component.rows[startRow];
}

} // namespace

BlockBands::BlockBands(const Input& input, const Settings& settings, int workers)
    : m(std::make_unique<State>()) {
    m->input = input;
    m->settings = settings;
    m->workers = std::max(1, workers);
}

BlockBands::~BlockBands() {
    stop();
}

jvirt_barray_control** BlockBands::install(jpeg_compress_struct* writer) {
    for (int c = 0; c < MAX_COMPONENTS; ++c) {
        m->component[c].state = m.get();
        m->arrays[c] = reinterpret_cast<jvirt_barray_ptr>(&m->component[c]);
    }
    writer->mem->access_virt_barray = accessBlocks;
    return m->arrays;
}

void BlockBands::start(jpeg_compress_struct* writer) {
    State& s = *m;
    s.components = writer->num_components;
    s.mcuRows = writer->total_iMCU_rows;
    s.mcuRowPixels = JDIMENSION(writer->max_v_samp_factor * DCTSIZE);
    const long long mcuRowArea = (long long)(writer->image_width) * s.mcuRowPixels;
    s.bandMcuRows = JDIMENSION(std::clamp<long long>(kBandPixels / mcuRowArea, 1, s.mcuRows));
    s.bands = int((s.mcuRows + s.bandMcuRows - 1) / s.bandMcuRows);
    const bool whole = writer->progressive_mode != 0;
    s.ringMcuRows =
        whole
            ? s.mcuRows
            : std::min(s.mcuRows, s.bandMcuRows * JDIMENSION(kBandsAheadPerWorker * s.workers + 1));
    s.done.assign(std::size_t(s.bands), 0);
    for (int c = 0; c < s.components; ++c) {
        const jpeg_component_info& info = writer->comp_info[c];
        Component& component = s.component[c];
        component.v = JDIMENSION(info.v_samp_factor);
        const JDIMENSION mcuWidth = JDIMENSION(info.h_samp_factor);
        component.stride = (info.width_in_blocks + mcuWidth - 1) / mcuWidth * mcuWidth;
        const std::size_t ringBlocks = std::size_t(s.ringMcuRows) * component.v * component.stride;
        component.ring.reset(new (std::nothrow) JBLOCK[ringBlocks]);
        bool laidOut = component.ring != nullptr;
        if (laidOut) {
            try {
                component.rows.resize(std::size_t(s.mcuRows) * component.v);
            } catch (const std::bad_alloc&) {
                laidOut = false;
            }
        }
        if (!laidOut)
            ERREXIT1(writer, JERR_OUT_OF_MEMORY, 10);
        for (std::size_t row = 0; row < component.rows.size(); ++row) {
            const std::size_t mcuRow = row / component.v % s.ringMcuRows;
            component.rows[row] = component.ring.get() +
                                  (mcuRow * component.v + row % component.v) * component.stride;
        }
    }
    // A worker that cannot be started leaves its bands to the others; with none, the writer's
    // wait for the first band fails.
    for (int t = 0; t < s.workers && t < s.bands; ++t) {
        try {
            s.threads.emplace_back([&s] { runWorker(s); });
        } catch (const std::system_error&) {
            break;
        }
    }
    if (s.threads.empty()) {
        std::lock_guard lock(s.mutex);
        s.failed = true;
    }
}

void BlockBands::stop() {
    {
        std::lock_guard lock(m->mutex);
        m->stopping = true;
    }
    m->changed.notify_all();
    for (std::thread& thread : m->threads)
        thread.join();
    m->threads.clear();
}

} // namespace jpegcompress
