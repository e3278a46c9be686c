#include "JpegCoefficientStore.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <jerror.h>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace jpegcoefficients {

namespace {

constexpr std::size_t kBlockBytes = sizeof(JBLOCK);

// Bit k set where coefficient k of the block is not zero.
std::uint64_t nonZeroMask(const JCOEF* block) {
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t mask = 0;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const auto* at = reinterpret_cast<const __m128i*>(block + 16 * quarter);
        const __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(at), zero);
        const __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(at + 1), zero);
        const auto zeros = std::uint32_t(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
        mask |= std::uint64_t(~zeros & 0xFFFFu) << (16 * quarter);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int k = 0; k < DCTSIZE2; ++k)
        mask |= std::uint64_t(block[k] != 0) << k;
    return mask;
#endif
}

// Packing a row and unpacking it again is done at every scan of a progressive file. Processors
// that can compress and expand vector lanes by a mask do a block in a few instructions; the
// portable code below does the same one coefficient at a time.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLOMAR_WIDE_PACKING 1
#define QUILLOMAR_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt")))

bool widePackingAvailable() {
    static const bool available = __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi2");
    return available;
}

// The masks of the row's blocks and their non-zero values in order; returns the values' count.
QUILLOMAR_WIDE_TARGET std::size_t packWide(const JBLOCK* blocks, JDIMENSION count,
                                           std::uint64_t* masks, JCOEF* values) {
    JCOEF* value = values;
    for (JDIMENSION b = 0; b < count; ++b) {
        const JCOEF* block = blocks[b];
        const __m512i low = _mm512_loadu_si512(block);
        const __m512i high = _mm512_loadu_si512(block + 32);
        const __mmask32 lowMask = _mm512_test_epi16_mask(low, low);
        const __mmask32 highMask = _mm512_test_epi16_mask(high, high);
        masks[b] = std::uint64_t(lowMask) | (std::uint64_t(highMask) << 32);
        _mm512_mask_compressstoreu_epi16(value, lowMask, low);
        value += __builtin_popcount(lowMask);
        _mm512_mask_compressstoreu_epi16(value, highMask, high);
        value += __builtin_popcount(highMask);
    }
    return std::size_t(value - values);
}

// Every block of the row from its mask and values; the lanes of no value are zero.
QUILLOMAR_WIDE_TARGET void unpackWide(JBLOCK* blocks, JDIMENSION count, const std::uint8_t* masks,
                                      const JCOEF* values) {
    for (JDIMENSION b = 0; b < count; ++b) {
        std::uint64_t mask;
        std::memcpy(&mask, masks + sizeof(mask) * b, sizeof(mask));
        const auto lowMask = __mmask32(mask);
        const auto highMask = __mmask32(mask >> 32);
        JCOEF* block = blocks[b];
        _mm512_storeu_si512(block, _mm512_maskz_expandloadu_epi16(lowMask, values));
        values += __builtin_popcount(lowMask);
        _mm512_storeu_si512(block + 32, _mm512_maskz_expandloadu_epi16(highMask, values));
        values += __builtin_popcount(highMask);
    }
}
#endif

bool gPortableOnly = false;

} // namespace

std::size_t packBlocks(const JBLOCK* blocks, JDIMENSION count, std::uint64_t* masks,
                       JCOEF* values) {
#ifdef QUILLOMAR_WIDE_PACKING
    if (!gPortableOnly && widePackingAvailable())
        return packWide(blocks, count, masks, values);
#endif
    JCOEF* value = values;
    for (JDIMENSION b = 0; b < count; ++b) {
        const JCOEF* block = blocks[b];
        masks[b] = nonZeroMask(block);
        for (std::uint64_t mask = masks[b]; mask != 0; mask &= mask - 1)
            *value++ = block[std::countr_zero(mask)];
    }
    return std::size_t(value - values);
}

namespace {

bool useWidePacking() {
#ifdef QUILLOMAR_WIDE_PACKING
    return !gPortableOnly && widePackingAvailable();
#else
    return false;
#endif
}

// Memory that cannot be had ends the decode through the decoder's own error exit, as its own
// allocator does; nothing of ours is left half made on the way (the store frees what it holds
// when the decoder object goes).
void* allocateOrExit(j_common_ptr cinfo, std::size_t bytes) {
    void* memory = std::malloc(std::max<std::size_t>(bytes, 1));
    if (!memory)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 90);
    return memory;
}

} // namespace

struct Store::Array {
    struct PackedRow {
        std::uint8_t* data = nullptr; // masks of the row's blocks, then their non-zero values
        std::size_t size = 0;         // 0: every coefficient of the row is zero
        std::size_t capacity = 0;
    };

    Array* next = nullptr;
    int pool = JPOOL_IMAGE;
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rows = 0;
    JDIMENSION maxAccess = 0;
    bool realized = false;

    const AcRows* acSource = nullptr; // where the AC coefficients are read from, if not here
    int acComponent = 0;

    PackedRow* packed = nullptr; // one a row
    int* rowSlot = nullptr;      // one a row: the window slot holding it unpacked, or -1

    JDIMENSION slotCount = 0;
    JBLOCK* slotBlocks = nullptr; // slotCount x blocksPerRow
    int* slotRow = nullptr;
    bool* slotDirty = nullptr;
    std::uint64_t* slotUse = nullptr;
    std::uint64_t clock = 0;

    JBLOCKROW* handedOut = nullptr;    // maxAccess row pointers returned to the decoder
    std::uint64_t* rowMasks = nullptr; // blocksPerRow, used while packing
    JCOEF* rowValues = nullptr;        // blocksPerRow x 64, used while packing

    JBLOCKROW slot(int index) const { return slotBlocks + std::size_t(index) * blocksPerRow; }
    // The window's rows and the row of values being packed.
    std::size_t windowBytes() const {
        return std::size_t(slotCount + 1) * blocksPerRow * kBlockBytes;
    }

    void release(Store& store) {
        if (packed) {
            for (JDIMENSION row = 0; row < rows; ++row) {
                store.account(-std::ptrdiff_t(packed[row].capacity));
                std::free(packed[row].data);
            }
        }
        if (realized)
            store.account(-std::ptrdiff_t(windowBytes()));
        std::free(packed);
        std::free(rowSlot);
        std::free(slotBlocks);
        std::free(slotRow);
        std::free(slotDirty);
        std::free(slotUse);
        std::free(handedOut);
        std::free(rowMasks);
        std::free(rowValues);
    }

    void realize(j_common_ptr cinfo, Store& store) {
        slotCount = std::min(rows, maxAccess);
        packed = static_cast<PackedRow*>(allocateOrExit(cinfo, sizeof(PackedRow) * rows));
        std::fill_n(packed, rows, PackedRow{});
        rowSlot = static_cast<int*>(allocateOrExit(cinfo, sizeof(int) * rows));
        std::fill_n(rowSlot, rows, -1);
        slotBlocks = static_cast<JBLOCK*>(
            allocateOrExit(cinfo, std::size_t(slotCount) * blocksPerRow * kBlockBytes));
        slotRow = static_cast<int*>(allocateOrExit(cinfo, sizeof(int) * slotCount));
        std::fill_n(slotRow, slotCount, -1);
        slotDirty = static_cast<bool*>(allocateOrExit(cinfo, sizeof(bool) * slotCount));
        std::fill_n(slotDirty, slotCount, false);
        slotUse =
            static_cast<std::uint64_t*>(allocateOrExit(cinfo, sizeof(std::uint64_t) * slotCount));
        std::fill_n(slotUse, slotCount, 0);
        handedOut = static_cast<JBLOCKROW*>(allocateOrExit(cinfo, sizeof(JBLOCKROW) * maxAccess));
        rowMasks = static_cast<std::uint64_t*>(
            allocateOrExit(cinfo, sizeof(std::uint64_t) * blocksPerRow));
        rowValues = static_cast<JCOEF*>(allocateOrExit(cinfo, kBlockBytes * blocksPerRow));
        realized = true;
        store.account(std::ptrdiff_t(windowBytes()));
    }

    void pack(j_common_ptr cinfo, Store& store, int slotIndex) {
        const JBLOCKROW blocks = slot(slotIndex);
        PackedRow& row = packed[slotRow[slotIndex]];
        const std::size_t nonZero = packBlocks(blocks, blocksPerRow, rowMasks, rowValues);
        if (nonZero == 0) {
            store.account(-std::ptrdiff_t(row.capacity));
            std::free(row.data);
            row = PackedRow{};
            return;
        }
        const std::size_t maskBytes = sizeof(std::uint64_t) * blocksPerRow;
        const std::size_t size = maskBytes + sizeof(JCOEF) * nonZero;
        // Rows only grow from scan to scan; a row that shrank a lot gives the rest back.
        if (size > row.capacity || row.capacity > 2 * size + 65536) {
            // What the row held is written anew below, so it need not be copied over.
            std::free(row.data);
            row.data = static_cast<std::uint8_t*>(std::malloc(size));
            store.account(std::ptrdiff_t(size) - std::ptrdiff_t(row.capacity));
            row.capacity = row.data ? size : 0;
            if (!row.data) {
                row.size = 0;
                ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 91);
            }
        }
        row.size = size;
        std::memcpy(row.data, rowMasks, maskBytes);
        std::memcpy(row.data + maskBytes, rowValues, sizeof(JCOEF) * nonZero);
    }

    void unpack(int rowIndex, int slotIndex) {
        const JBLOCKROW blocks = slot(slotIndex);
        const PackedRow& row = packed[rowIndex];
        const std::size_t maskBytes = sizeof(std::uint64_t) * blocksPerRow;
#ifdef QUILLOMAR_WIDE_PACKING
        if (row.size != 0 && !acSource && useWidePacking()) {
            unpackWide(blocks, blocksPerRow, row.data,
                       reinterpret_cast<const JCOEF*>(row.data + maskBytes));
            return;
        }
#endif
        if (!acSource)
            std::memset(blocks, 0, std::size_t(blocksPerRow) * kBlockBytes);
        else
            unpackAc(blocks, acSource->row(acComponent, JDIMENSION(rowIndex)));
        if (row.size == 0)
            return;
        const auto* value = reinterpret_cast<const JCOEF*>(row.data + maskBytes);
        for (JDIMENSION b = 0; b < blocksPerRow; ++b) {
            std::uint64_t mask;
            std::memcpy(&mask, row.data + sizeof(mask) * b, sizeof(mask));
            JCOEF* block = blocks[b];
            if (acSource) { // the DC alone; the rest came from the other array
                if (mask & 1)
                    block[0] = *value;
                value += std::popcount(mask);
                continue;
            }
            for (; mask != 0; mask &= mask - 1)
                block[std::countr_zero(mask)] = *value++;
        }
    }

    // Every block of the row zero but for the AC coefficients of `row` (of another array).
    void unpackAc(JBLOCKROW blocks, PackedRowView row) const {
        std::memset(blocks, 0, std::size_t(blocksPerRow) * kBlockBytes);
        if (row.size == 0)
            return;
        const std::size_t maskBytes = sizeof(std::uint64_t) * blocksPerRow;
        const auto* value = reinterpret_cast<const JCOEF*>(row.data + maskBytes);
        for (JDIMENSION b = 0; b < blocksPerRow; ++b) {
            std::uint64_t mask;
            std::memcpy(&mask, row.data + sizeof(mask) * b, sizeof(mask));
            value += mask & 1; // that array's DC is not this one's
            JCOEF* block = blocks[b];
            for (mask &= ~std::uint64_t(1); mask != 0; mask &= mask - 1)
                block[std::countr_zero(mask)] = *value++;
        }
    }

    void flush(j_common_ptr cinfo, Store& store) {
        for (JDIMENSION s = 0; s < slotCount; ++s)
            if (slotRow[s] >= 0 && slotDirty[s]) {
                pack(cinfo, store, int(s));
                slotDirty[s] = false;
            }
    }

    // Forgets the rows the window holds (flushed before): they are unpacked anew when asked for.
    void emptyWindow() {
        for (JDIMENSION s = 0; s < slotCount; ++s) {
            if (slotRow[s] >= 0)
                rowSlot[slotRow[s]] = -1;
            slotRow[s] = -1;
            slotUse[s] = 0;
        }
    }

    // Hands out rows start .. start + count - 1, writable or not. The rows after them, up to the
    // most the decoder asks for at once, come too: the decoder's block smoothing (used on files
    // whose refinement scans are missing) reads a row past what it asks for, which its own
    // arrays, held whole in memory, happen to allow.
    JBLOCKARRAY access(j_common_ptr cinfo, Store& store, JDIMENSION start, JDIMENSION count,
                       bool writable) {
        if (!realized || count > maxAccess || start > rows || count > rows - start)
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        const JDIMENSION end = start + std::min(maxAccess, rows - start);
        const std::uint64_t now = ++clock;
        for (JDIMENSION r = start; r < end; ++r)
            if (rowSlot[r] >= 0)
                slotUse[rowSlot[r]] = now;
        for (JDIMENSION r = start; r < end; ++r) {
            if (rowSlot[r] < 0) {
                // The least recently used slot outside the range; there is always one, as the
                // window has room for the most rows the decoder asks for at once.
                int victim = -1;
                for (JDIMENSION s = 0; s < slotCount; ++s)
                    if (slotUse[s] != now && (victim < 0 || slotUse[s] < slotUse[victim]))
                        victim = int(s);
                if (slotRow[victim] >= 0) {
                    if (slotDirty[victim])
                        pack(cinfo, store, victim);
                    rowSlot[slotRow[victim]] = -1;
                }
                unpack(int(r), victim);
                slotRow[victim] = int(r);
                slotDirty[victim] = false;
                slotUse[victim] = now;
                rowSlot[r] = victim;
            }
            if (writable && r < start + count)
                slotDirty[rowSlot[r]] = true;
            handedOut[r - start] = slot(rowSlot[r]);
        }
        for (JDIMENSION i = end - start; i < maxAccess; ++i)
            handedOut[i] = handedOut[end - start - 1];
        return handedOut;
    }
};

Store::~Store() {
    freeArrays(-1);
}

void Store::flush(j_common_ptr cinfo) {
    for (Array* array = mArrays; array; array = array->next)
        if (array->realized)
            array->flush(cinfo, *this);
}

Store::Array* Store::arrayOfComponent(int component) const {
    // The list is newest first.
    int count = 0;
    for (const Array* array = mArrays; array; array = array->next)
        ++count;
    Array* array = mArrays;
    for (int i = count - 1; array && i > component; --i)
        array = array->next;
    return component >= 0 && component < count ? array : nullptr;
}

bool Store::readAcFrom(int component, const AcRows& source) {
    Array* mine = arrayOfComponent(component);
    if (!mine || !mine->realized || mine->blocksPerRow != source.blocksPerRow(component) ||
        mine->rows != source.rows(component))
        return false;
    mine->emptyWindow();
    mine->acSource = &source;
    mine->acComponent = component;
    return true;
}

void Store::install(j_decompress_ptr cinfo) {
    cinfo->client_data = this;
    jpeg_memory_mgr* memory = cinfo->mem;
    mRealizeOriginal = memory->realize_virt_arrays;
    mFreePoolOriginal = memory->free_pool;
    mSelfDestructOriginal = memory->self_destruct;
    memory->request_virt_barray = &Store::requestArray;
    memory->realize_virt_arrays = &Store::realizeArrays;
    memory->access_virt_barray = &Store::accessArray;
    memory->free_pool = &Store::freePool;
    memory->self_destruct = &Store::selfDestruct;
}

Store& Store::of(j_common_ptr cinfo) {
    return *static_cast<Store*>(cinfo->client_data);
}

void Store::account(std::ptrdiff_t bytes) {
    mHeld = std::size_t(std::ptrdiff_t(mHeld) + bytes);
    mPeak = std::max(mPeak, mHeld);
}

jvirt_barray_ptr Store::requestArray(j_common_ptr cinfo, int pool, boolean /*preZero*/,
                                     JDIMENSION blocksPerRow, JDIMENSION rows,
                                     JDIMENSION maxAccess) {
    // Rows never written read as zero whether or not the decoder asks for that.
    if (pool != JPOOL_IMAGE)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    auto* array = static_cast<Array*>(allocateOrExit(cinfo, sizeof(Array)));
    new (array) Array;
    Store& store = of(cinfo);
    array->pool = pool;
    array->blocksPerRow = std::max<JDIMENSION>(blocksPerRow, 1);
    array->rows = rows;
    array->maxAccess = std::max<JDIMENSION>(maxAccess, 1);
    array->next = store.mArrays;
    store.mArrays = array;
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

void Store::realizeArrays(j_common_ptr cinfo) {
    Store& store = of(cinfo);
    store.mRealizeOriginal(cinfo); // the decoder's own sample arrays, if any
    for (Array* array = store.mArrays; array; array = array->next)
        if (!array->realized)
            array->realize(cinfo, store);
}

JBLOCKARRAY Store::accessArray(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION start,
                               JDIMENSION count, boolean writable) {
    return reinterpret_cast<Array*>(handle)->access(cinfo, of(cinfo), start, count, writable);
}

void Store::freePool(j_common_ptr cinfo, int pool) {
    Store& store = of(cinfo);
    store.freeArrays(pool);
    store.mFreePoolOriginal(cinfo, pool);
}

void Store::selfDestruct(j_common_ptr cinfo) {
    Store& store = of(cinfo);
    store.freeArrays(-1);
    cinfo->client_data = nullptr;
    store.mSelfDestructOriginal(cinfo);
}

void Store::freeArrays(int pool) {
    Array** link = &mArrays;
    while (Array* array = *link) {
        if (pool >= 0 && array->pool != pool) {
            link = &array->next;
            continue;
        }
        *link = array->next;
        array->release(*this);
        array->~Array();
        std::free(array);
    }
}

void usePortableCodeOnly(bool portable) {
    gPortableOnly = portable;
}

std::int64_t packedBound(std::int64_t blocks, std::int64_t fileBytes) {
    const std::int64_t masks = blocks * std::int64_t(sizeof(std::uint64_t));
    const std::int64_t values = 2 * std::min(blocks * DCTSIZE2, blocks + 4 * fileBytes);
    return masks + values;
}

} // namespace jpegcoefficients
