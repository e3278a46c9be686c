#pragma once
// The AC scans of a progressive JPEG, each decoded on a thread of its own, all at once.
//
// Entropy decoding a scan is serial, and a progressive file is a chain of scans: the luminance's
// AC coefficients alone are most of a camera photo's data, in four scans or so, each refining what
// the one before left. The scans of a component still run side by side row by row: a scan takes a
// row of blocks once the scan before it on that component is past the row, so the chain costs
// little more than its slowest scan. Rows under way stay unpacked in a ring of a few dozen rows;
// a row the component's last scan is past is packed (JpegCoefficientStore.h) and its place in the
// ring taken by a row further down, which the first scan waits for. The coefficients are those
// one decoder reading every scan in turn makes: every scan sees each of its rows as the scans
// before it left them.
#include "JpegCoefficientStore.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace jpegcoefficients {

class AcPipeline final : public AcRows {
  public:
    // The most rows a decoder asks for at once: five row groups of four rows, which its block
    // smoothing would read.
    static constexpr JDIMENSION kMaxAccess = 20;

    // acScans[c]: the number of AC scans of component c (frame order).
    explicit AcPipeline(std::vector<int> acScans);
    ~AcPipeline() override;
    AcPipeline(const AcPipeline&) = delete;
    AcPipeline& operator=(const AcPipeline&) = delete;

    // What one decoder of one AC scan reaches the pipeline through; it must outlive the decoder.
    class Reader {
      public:
        Reader(AcPipeline& pipeline, int component, int order)
            : mPipeline(pipeline), mComponent(component), mOrder(order) {}
        // Lets the pipeline serve the block arrays of `cinfo`, which decodes a stream holding the
        // `order`th AC scan of `component` alone. Call after jpeg_read_header.
        void install(j_decompress_ptr cinfo);
        // The decoder has read its scan to the end (call within its error handling).
        void finished(j_common_ptr cinfo);

      private:
        friend class AcPipeline;
        struct Handle {
            int component = 0;
        };
        static jvirt_barray_ptr requestArray(j_common_ptr cinfo, int pool, boolean preZero,
                                             JDIMENSION blocksPerRow, JDIMENSION rows,
                                             JDIMENSION maxAccess);
        static void realizeArrays(j_common_ptr cinfo);
        static JBLOCKARRAY accessArray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start,
                                       JDIMENSION count, boolean writable);
        static Reader& of(j_common_ptr cinfo);

        AcPipeline& mPipeline;
        const int mComponent;
        const int mOrder;
        Handle mHandles[MAX_COMPONENTS];
        int mRequested = 0;
        JBLOCKROW mHandedOut[kMaxAccess] = {};
        void (*mRealizeOriginal)(j_common_ptr) = nullptr;
    };

    // A decoder failed: every scan waiting for it gives up too.
    void fail();
    bool failed() const;

    JDIMENSION blocksPerRow(int component) const override;
    JDIMENSION rows(int component) const override;
    // Once every reader has finished.
    PackedRowView row(int component, JDIMENSION row) const override;

    std::size_t peakBytes() const { return mPeak; }

  private:
    struct PackedRow {
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };
    struct Lane; // one component's rows and the progress of its scans

    bool define(int component, JDIMENSION blocksPerRow, JDIMENSION rows);
    bool realize();
    // Waits until `order` may work on rows start .. start + count - 1 and notes that it is past
    // the rows before them; false when the decode failed meanwhile or memory ran out.
    bool claim(int component, int order, JDIMENSION start, JDIMENSION count);
    JBLOCKROW ringRow(int component, JDIMENSION row) const;
    // Packs the rows from where packing stands up to `end`, which the component's last scan is
    // past, with the lane's lock held on entry and on return (not in between).
    bool packRows(Lane& lane, std::unique_lock<std::mutex>& lock, JDIMENSION end);
    void account(std::ptrdiff_t bytes);

    std::vector<Lane> mLanes;
    std::mutex mMutex; // while the arrays are defined and made
    std::atomic<bool> mFailed = false;
    std::atomic<bool> mRealized = false;
    std::mutex mAccountMutex;
    std::size_t mHeld = 0;
    std::size_t mPeak = 0;
};

} // namespace jpegcoefficients
