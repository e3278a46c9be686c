/*
 * Lays decoded rows into a picture on a worker thread. The decoder fills rows in a ring of
 * kBatches buffers through take and give, which must be called for each row in order from the
 * first. A full batch, or the one holding the last row, is handed over; the worker copies its rows
 * to their place and marks it free for reuse. Counters m_handed, m_claimed and m_laid, read and
 * written under m_lock, keep the two sides in step.
 */
#include "RowCourier.h"

#include <algorithm>
#include <cstring>

namespace {
// Buffers of about this size: small enough to stay in the cache, large enough that handing one
// over costs nothing against laying it in.
constexpr qsizetype kBatchBytes = qsizetype(512) << 10;
// One thread keeps up with the decoder: on a 20000 x 20000 picture, three were no faster.
constexpr int kThreads = 1;
constexpr int kBatches = 2 * kThreads + 2;
} // namespace

RowCourier::RowCourier(QImage& picture)
    : m_bits(picture.bits()), m_height(picture.height()), m_rowBytes(picture.bytesPerLine()),
      m_rowsPerBatch(int(std::max<qsizetype>(1, kBatchBytes / std::max<qsizetype>(1, m_rowBytes)))),
      m_batches(kBatches) {
    for (Batch& batch : m_batches)
        batch.rows.resize(std::size_t(m_rowBytes) * std::size_t(m_rowsPerBatch));
    for (int i = 0; i < kThreads; ++i)
        m_threads.emplace_back([this] { layRows(); });
}

RowCourier::~RowCourier() {
    stop();
}

uchar* RowCourier::take(int y) {
    Batch& batch = m_batches[std::size_t(m_handed % kBatches)];
    // A batch is reused only at its first row, where take waits until the worker has laid its
    // previous rows.
    if (y == m_batchFirstRow) {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [&batch] { return batch.free; });
        batch.firstRow = y;
    }
    return batch.rows.data() + qsizetype(y - m_batchFirstRow) * m_rowBytes;
}

void RowCourier::give(int y) {
    const int count = y - m_batchFirstRow + 1;
    // Hands the batch over when it is full or at the picture's last row, which may leave a short
    // final batch.
    if (count < m_rowsPerBatch && y < m_height - 1)
        return;
    {
        std::lock_guard guard(m_lock);
        Batch& batch = m_batches[std::size_t(m_handed % kBatches)];
        batch.rowCount = count;
        batch.free = false;
        ++m_handed;
    }
    m_batchFirstRow = y + 1;
    m_changed.notify_all();
}

void RowCourier::finish() {
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [this] { return m_laid == m_handed; });
    }
    stop();
}

void RowCourier::stop() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

void RowCourier::layRows() {
    for (;;) {
        Batch* batch = nullptr;
        {
            std::unique_lock guard(m_lock);
            m_changed.wait(guard, [this] { return m_stopping || m_claimed < m_handed; });
            // With stopping set, claimed equals handed only when nothing is left, so a stop still
            // lays every batch already handed.
            if (m_claimed == m_handed)
                return; // stopping, nothing left
            batch = &m_batches[std::size_t(m_claimed % kBatches)];
            ++m_claimed;
        }
        for (int r = 0; r < batch->rowCount; ++r)
            std::memcpy(m_bits + qsizetype(batch->firstRow + r) * m_rowBytes,
                        batch->rows.data() + qsizetype(r) * m_rowBytes, std::size_t(m_rowBytes));
        {
            std::lock_guard guard(m_lock);
            batch->free = true;
            ++m_laid;
        }
        m_changed.notify_all();
    }
}
