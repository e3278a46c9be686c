#include "JpegAcPipeline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <jerror.h>

namespace jpegcoefficients {

namespace {

// Rows of a component held unpacked at once: the scans of a chain drift apart by this much at
// most, the first waiting for the last.
constexpr JDIMENSION kRingRows = 32;
// Scans waiting for another are woken when it is this many rows further (or waits itself):
// waking them at every row costs more than the rows.
constexpr JDIMENSION kTellEvery = 8;
// The most rows a scan reads at once: a row group (the component's vertical sampling).
constexpr JDIMENSION kRowGroup = 4;

} // namespace

struct AcPipeline::Lane {
    // The scans of one component wait for one another alone.
    std::mutex mutex;
    std::condition_variable changed;
    int scans = 0;
    bool defined = false;
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rows = 0;
    JDIMENSION ringRows = 0;
    JBLOCK* ring = nullptr;
    std::vector<JDIMENSION> progress; // the rows each scan is past
    JDIMENSION packedUpTo = 0;
    bool packing = false;           // rows are being packed, by one thread at a time
    PackedRow* packed = nullptr;    // one a row
    std::uint64_t* masks = nullptr; // used while packing
    JCOEF* values = nullptr;
};

AcPipeline::AcPipeline(std::vector<int> acScans) : mLanes(acScans.size()) {
    for (std::size_t c = 0; c < acScans.size(); ++c) {
        mLanes[c].scans = acScans[c];
        mLanes[c].progress.assign(std::size_t(std::max(0, acScans[c])), 0);
    }
}

AcPipeline::~AcPipeline() {
    for (Lane& lane : mLanes) {
        if (lane.packed)
            for (JDIMENSION r = 0; r < lane.rows; ++r)
                std::free(lane.packed[r].data);
        std::free(lane.packed);
        std::free(lane.ring);
        std::free(lane.masks);
        std::free(lane.values);
    }
}

void AcPipeline::fail() {
    mFailed = true;
    for (Lane& lane : mLanes) {
        std::lock_guard lock(lane.mutex);
        lane.changed.notify_all();
    }
}

bool AcPipeline::failed() const {
    return mFailed;
}

JDIMENSION AcPipeline::blocksPerRow(int component) const {
    return mLanes[std::size_t(component)].blocksPerRow;
}

JDIMENSION AcPipeline::rows(int component) const {
    return mLanes[std::size_t(component)].rows;
}

PackedRowView AcPipeline::row(int component, JDIMENSION row) const {
    const PackedRow& packed = mLanes[std::size_t(component)].packed[row];
    return {packed.data, packed.size};
}

void AcPipeline::account(std::ptrdiff_t bytes) {
    std::lock_guard lock(mAccountMutex);
    mHeld = std::size_t(std::ptrdiff_t(mHeld) + bytes);
    mPeak = std::max(mPeak, mHeld);
}

bool AcPipeline::define(int component, JDIMENSION blocksPerRow, JDIMENSION rows) {
    std::lock_guard lock(mMutex);
    if (component < 0 || std::size_t(component) >= mLanes.size())
        return false;
    Lane& lane = mLanes[std::size_t(component)];
    if (!lane.defined) {
        lane.defined = true;
        lane.blocksPerRow = std::max<JDIMENSION>(blocksPerRow, 1);
        lane.rows = rows;
        return true;
    }
    return lane.blocksPerRow == std::max<JDIMENSION>(blocksPerRow, 1) && lane.rows == rows;
}

bool AcPipeline::realize() {
    std::lock_guard lock(mMutex);
    if (mRealized)
        return true;
    for (Lane& lane : mLanes) {
        if (!lane.defined || lane.scans < 1)
            return false;
        // Each scan of the chain may stand a row group behind the one before it while the first
        // waits for room: the ring holds at least that.
        lane.ringRows =
            std::min(lane.rows, std::max(kRingRows, JDIMENSION(lane.scans + 1) * kRowGroup));
        const std::size_t rowBytes = std::size_t(lane.blocksPerRow) * sizeof(JBLOCK);
        lane.ring =
            static_cast<JBLOCK*>(std::calloc(std::max<JDIMENSION>(lane.ringRows, 1), rowBytes));
        lane.packed = static_cast<PackedRow*>(
            std::calloc(std::max<JDIMENSION>(lane.rows, 1), sizeof(PackedRow)));
        lane.masks = static_cast<std::uint64_t*>(
            std::malloc(std::size_t(lane.blocksPerRow) * sizeof(std::uint64_t)));
        lane.values = static_cast<JCOEF*>(std::malloc(rowBytes));
        if (!lane.ring || !lane.packed || !lane.masks || !lane.values)
            return false; // what was had is freed with the pipeline
        std::lock_guard held(mAccountMutex);
        mHeld += std::size_t(lane.ringRows + 1) * rowBytes;
        mPeak = std::max(mPeak, mHeld);
    }
    mRealized = true;
    return true;
}

JBLOCKROW AcPipeline::ringRow(int component, JDIMENSION row) const {
    const Lane& lane = mLanes[std::size_t(component)];
    return lane.ring + std::size_t(row % lane.ringRows) * lane.blocksPerRow;
}

bool AcPipeline::claim(int component, int order, JDIMENSION start, JDIMENSION count) {
    if (!mRealized)
        return false;
    Lane& lane = mLanes[std::size_t(component)];
    const JDIMENSION end = start + count;
    std::unique_lock lock(lane.mutex);
    if (order < 0 || order >= lane.scans || count > lane.ringRows || end > lane.rows)
        return false;
    // Past the rows before these whether or not it gets these now.
    JDIMENSION& past = lane.progress[std::size_t(order)];
    const JDIMENSION before = past;
    past = std::max(past, start);
    if (past / kTellEvery != before / kTellEvery)
        lane.changed.notify_all();
    for (;;) {
        if (mFailed)
            return false;
        if (order > 0) {
            // Once the scan before it is past the rows.
            if (lane.progress[std::size_t(order - 1)] >= end)
                return true;
        } else {
            // Once the ring has room for the rows. The first scan, light next to the ones that
            // refine, packs what the last is past, which keeps that one's thread on its scan.
            if (end <= lane.packedUpTo + lane.ringRows)
                return true;
            const JDIMENSION done = lane.progress.back();
            if (!lane.packing && done > lane.packedUpTo) {
                if (!packRows(lane, lock, done))
                    return false;
                continue;
            }
        }
        // What it is past is told before it waits, so that no scan waits for one that waits
        // for it.
        lane.changed.notify_all();
        lane.changed.wait(lock);
    }
}

bool AcPipeline::packRows(Lane& lane, std::unique_lock<std::mutex>& lock, JDIMENSION end) {
    const JDIMENSION from = lane.packedUpTo;
    lane.packing = true;
    lock.unlock();
    const std::size_t rowBytes = std::size_t(lane.blocksPerRow) * sizeof(JBLOCK);
    const std::size_t maskBytes = std::size_t(lane.blocksPerRow) * sizeof(std::uint64_t);
    bool ok = true;
    // The rows before `end` are no scan's any more, and nobody else packs meanwhile.
    for (JDIMENSION r = from; ok && r < end; ++r) {
        const JBLOCKROW blocks = lane.ring + std::size_t(r % lane.ringRows) * lane.blocksPerRow;
        const std::size_t values = packBlocks(blocks, lane.blocksPerRow, lane.masks, lane.values);
        if (values > 0) {
            PackedRow& row = lane.packed[r];
            row.size = maskBytes + values * sizeof(JCOEF);
            row.data = static_cast<std::uint8_t*>(std::malloc(row.size));
            if (!row.data) {
                row.size = 0;
                ok = false;
                break;
            }
            std::memcpy(row.data, lane.masks, maskBytes);
            std::memcpy(row.data + maskBytes, lane.values, values * sizeof(JCOEF));
            account(std::ptrdiff_t(row.size));
        }
        std::memset(blocks, 0, rowBytes); // the row that takes its place starts from nothing
    }
    lock.lock();
    lane.packing = false;
    if (ok)
        lane.packedUpTo = std::max(lane.packedUpTo, end);
    else
        mFailed = true;
    lane.changed.notify_all();
    return ok;
}

void AcPipeline::Reader::install(j_decompress_ptr cinfo) {
    cinfo->client_data = this;
    jpeg_memory_mgr* memory = cinfo->mem;
    mRealizeOriginal = memory->realize_virt_arrays;
    memory->request_virt_barray = &Reader::requestArray;
    memory->realize_virt_arrays = &Reader::realizeArrays;
    memory->access_virt_barray = &Reader::accessArray;
}

AcPipeline::Reader& AcPipeline::Reader::of(j_common_ptr cinfo) {
    return *static_cast<Reader*>(cinfo->client_data);
}

jvirt_barray_ptr AcPipeline::Reader::requestArray(j_common_ptr cinfo, int pool, boolean /*preZero*/,
                                                  JDIMENSION blocksPerRow, JDIMENSION rows,
                                                  JDIMENSION maxAccess) {
    Reader& reader = of(cinfo);
    // The coefficient controller asks for one array a component, in the frame's order.
    if (pool != JPOOL_IMAGE || reader.mRequested >= MAX_COMPONENTS || maxAccess > kMaxAccess)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    const int component = reader.mRequested++;
    if (!reader.mPipeline.define(component, blocksPerRow, rows))
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    Handle& handle = reader.mHandles[component];
    handle.component = component;
    return reinterpret_cast<jvirt_barray_ptr>(&handle);
}

void AcPipeline::Reader::realizeArrays(j_common_ptr cinfo) {
    Reader& reader = of(cinfo);
    reader.mRealizeOriginal(cinfo);
    if (!reader.mPipeline.realize())
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 92);
}

JBLOCKARRAY AcPipeline::Reader::accessArray(j_common_ptr cinfo, jvirt_barray_ptr array,
                                            JDIMENSION start, JDIMENSION count,
                                            boolean /*writable*/) {
    Reader& reader = of(cinfo);
    const int component = reinterpret_cast<Handle*>(array)->component;
    // A scan of one component's AC coefficients touches that component's rows alone.
    if (component != reader.mComponent || count > kRowGroup ||
        !reader.mPipeline.claim(component, reader.mOrder, start, count))
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    for (JDIMENSION i = 0; i < count; ++i)
        reader.mHandedOut[i] = reader.mPipeline.ringRow(component, start + i);
    return reader.mHandedOut;
}

void AcPipeline::Reader::finished(j_common_ptr cinfo) {
    AcPipeline& pipeline = mPipeline;
    Lane& lane = pipeline.mLanes[std::size_t(mComponent)];
    std::unique_lock lock(lane.mutex);
    lane.progress[std::size_t(mOrder)] = lane.rows;
    lane.changed.notify_all();
    if (mOrder != lane.scans - 1)
        return;
    // The last scan packs the rows the first did not.
    lane.changed.wait(lock, [&] { return !lane.packing || pipeline.mFailed; });
    if (pipeline.mFailed ||
        (lane.packedUpTo < lane.rows && !pipeline.packRows(lane, lock, lane.rows))) {
        lock.unlock();
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 93);
    }
}

} // namespace jpegcoefficients
