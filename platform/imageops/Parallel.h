#pragma once
// Spreads row-wise pixel work over the cores.
#include <QImage>
#include <functional>

namespace imageops::detail {

// How work that may be cancelled (Cancellation.h) stops part way: between slices of a band, a
// few milliseconds of work each (work(begin, end) is then called on consecutive parts of its
// band), or by the work itself, which looks at cancellation::requested() as it goes and returns
// early; for work whose start costs something (a filter's window of rows).
enum class Stopping { BetweenSlices, ByTheWork };

// Runs work(begin, end) over the items [0, count) split into contiguous bands, one per core, and
// returns when every band is done. costPerItem (roughly the pixel operations one item takes)
// decides how many bands pay off: small jobs run on the calling thread alone. work must only
// write to what its band owns, and its result for an item must not depend on where its band
// begins. The threads share the calling thread's cancellation token; when it is requested the
// work stops as `stopping` says, and Cancelled is thrown once every band has stopped.
void parallelBands(int count, qint64 costPerItem,
                   const std::function<void(int begin, int end)>& work,
                   Stopping stopping = Stopping::BetweenSlices);

// While one lives, its thread is one of several working side by side, each on an image of its own
// (the photos of a batch): the cores are shared out among those threads as well as among the
// calls under way, so that eight photos at once do not each start eight band threads. A leading
// one (the batch's costliest photo, which the others leave cores for) takes every core for its
// work as if it worked alone.
class SideBySideWork {
  public:
    explicit SideBySideWork(bool leading = false);
    ~SideBySideWork();
    SideBySideWork(const SideBySideWork&) = delete;
    SideBySideWork& operator=(const SideBySideWork&) = delete;

  private:
    bool m_leading;
};

// While one lives, the calling thread spreads a piece of work over threads of its own (as
// parallelBands does): it counts among the calls under way that the cores are shared out among,
// and cores() is its share, every core when the thread works alone or leads, else the cores
// divided among the photos worked on side by side and the calls under way; at least one.
class CoreShare {
  public:
    CoreShare();
    ~CoreShare();
    CoreShare(const CoreShare&) = delete;
    CoreShare& operator=(const CoreShare&) = delete;
    int cores() const { return m_cores; }

  private:
    int m_cores;
};

// True when the calling thread's share of the cores is more than one: it works alone, leads, or
// works among fewer photos than there are cores (the last photos of a batch). Work that costs more
// CPU to end sooner, such as a decode spread over threads, pays only then.
bool coresToSpare();

// The cores this process may run on (its processor affinity, which a container or `taskset` may
// narrow to fewer than the machine has); at least one.
int coresAvailable();

// Calls rowWork(line, y) for every row of a 32-bit image, bands of rows spread over the cores.
template <typename RowWork> void forEachRow(QImage& image, qint64 costPerPixel, RowWork rowWork) {
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    parallelBands(image.height(), image.width() * costPerPixel, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            rowWork(reinterpret_cast<QRgb*>(bits + y * stride), y);
    });
}

} // namespace imageops::detail
