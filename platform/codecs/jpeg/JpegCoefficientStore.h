#pragma once
// Keeps a progressive JPEG's DCT coefficients packed while it decodes.
//
// A progressive file refines every coefficient over several scans, so the decoder holds all of
// them until the last scan: two bytes for each of the 64 coefficients of every 8 x 8 block of
// every component, 144 MB for a 24-megapixel photo without chroma subsampling, whatever the
// output scale. Most of those coefficients are zero. This store takes over the decoder's block
// arrays: it keeps a few rows of blocks unpacked as the decoder's window and every other row as a
// bit mask of its non-zero coefficients followed by their values, which for camera photos is a
// fifth to a third of the size. Values and their order are kept exactly, so the pixels are the
// same as with the decoder's own arrays.
#include <cstddef>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>

namespace jpegcoefficients {

// A row of blocks packed: the bit masks of its blocks' non-zero coefficients (eight bytes a
// block), then those coefficients' values in order. Empty (size 0) when every one is zero.
struct PackedRowView {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Packs `count` blocks: their masks into `masks`, their non-zero values into `values` (room for
// every coefficient); returns the number of values.
std::size_t packBlocks(const JBLOCK* blocks, JDIMENSION count, std::uint64_t* masks, JCOEF* values);

// The AC coefficients of a progressive file's components, decoded apart from its DC scans.
class AcRows {
  public:
    virtual ~AcRows() = default;
    virtual JDIMENSION blocksPerRow(int component) const = 0;
    virtual JDIMENSION rows(int component) const = 0;
    // A row of the component's blocks, of which only the AC coefficients count.
    virtual PackedRowView row(int component, JDIMENSION row) const = 0;
};

// Lets the store serve the block arrays of `cinfo`'s decode. Call after jpeg_read_header and
// before jpeg_start_decompress; the arrays are freed with the decoder's image pool. The store
// must outlive the decoder object (the decoder reaches it through cinfo->client_data).
class Store {
  public:
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();

    void install(j_decompress_ptr cinfo);

    // Packs every row the decoder's window still holds changed. Call within the decode's error
    // handling (it may end through the decoder's error exit when memory runs out).
    void flush(j_common_ptr cinfo);

    // From now on the block array of `component` (the decoder asks for one array a component, in
    // the frame's order) reads its AC coefficients from `source`, and keeps only its DC
    // coefficients of its own: for a progressive file whose DC and AC scans were decoded apart.
    // Call after flush; `source` must outlive the reads. False when the sizes do not match.
    bool readAcFrom(int component, const AcRows& source);

    // Bytes held now for packed rows and windows, and the most held at once so far.
    std::size_t heldBytes() const { return mHeld; }
    std::size_t peakBytes() const { return mPeak; }

  private:
    struct Array;
    static jvirt_barray_ptr requestArray(j_common_ptr cinfo, int pool, boolean preZero,
                                         JDIMENSION blocksPerRow, JDIMENSION rows,
                                         JDIMENSION maxAccess);
    static void realizeArrays(j_common_ptr cinfo);
    static JBLOCKARRAY accessArray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start,
                                   JDIMENSION count, boolean writable);
    static void freePool(j_common_ptr cinfo, int pool);
    static void selfDestruct(j_common_ptr cinfo);
    static Store& of(j_common_ptr cinfo);

    void freeArrays(int pool); // every pool when pool < 0
    Array* arrayOfComponent(int component) const;
    void account(std::ptrdiff_t bytes);

    Array* mArrays = nullptr; // a list, newest first
    std::size_t mHeld = 0;
    std::size_t mPeak = 0;
    void (*mRealizeOriginal)(j_common_ptr) = nullptr;
    void (*mFreePoolOriginal)(j_common_ptr, int) = nullptr;
    void (*mSelfDestructOriginal)(j_common_ptr) = nullptr;
};

// Packs and unpacks with the portable code alone, also on a processor whose vector instructions
// would serve (for tests of both; the result is the same either way). Not for use while a decode
// runs.
void usePortableCodeOnly(bool portable);

// An upper bound on what the store holds for a progressive JPEG of `blocks` blocks (all
// components) in a file of `fileBytes`: every block's mask and DC value, and two bytes for each
// non-zero AC coefficient, of which the entropy-coded data can hold at most four a byte (each
// takes a code of at least one bit and a magnitude or sign bit). Never more than the unpacked
// arrays would take, plus the mask.
std::int64_t packedBound(std::int64_t blocks, std::int64_t fileBytes);

} // namespace jpegcoefficients
