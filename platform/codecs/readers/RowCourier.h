#pragma once
// Rows a decoder makes one after another, laid into their picture by a thread of their own. The
// first write to a large picture's fresh memory costs more than decoding a row of a compressed
// file: laid in on the side, it goes on while the decoder reads the next rows, which it writes into
// a few small buffers that stay warm.
#include <QImage>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class RowCourier {
  public:
    // Rows of `picture`, which must outlive this and is not touched elsewhere while it lives,
    // handed over from the first to the last.
    explicit RowCourier(QImage& picture);
    // Waits for the threads, which lay in what they were handed (after a failure the picture is
    // dropped anyway).
    ~RowCourier();
    RowCourier(const RowCourier&) = delete;
    RowCourier& operator=(const RowCourier&) = delete;

    // The buffer row y is to be decoded into, bytesPerLine long; waits while every buffer is
    // still on its way.
    uchar* take(int y);
    // Row y, the one last taken, is decoded.
    void give(int y);
    // Waits until every row given is in the picture.
    void finish();

  private:
    struct Batch {
        std::vector<uchar> rows;
        int firstRow = 0;
        int rowCount = 0;
        bool free = true;
    };

    void layRows();
    void stop();

    uchar* m_bits;
    int m_height;
    qsizetype m_rowBytes;
    int m_rowsPerBatch;
    std::vector<Batch> m_batches;
    std::mutex m_lock;
    std::condition_variable m_changed;
    qint64 m_handed = 0;  // batches given, in all
    qint64 m_claimed = 0; // batches a thread has begun to lay in
    qint64 m_laid = 0;    // batches laid in
    int m_batchFirstRow = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
