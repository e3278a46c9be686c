#include "Parallel.h"

#include "Cancellation.h"

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

namespace imageops::detail {

namespace {
// Below this much work per band, starting a thread costs more than it saves.
constexpr qint64 kMinCostPerBand = 200'000;
// Work that may be cancelled goes in slices of about this much (a few milliseconds), the token
// looked at between them.
constexpr qint64 kCostPerSlice = 4'000'000;
// Calls under way on any thread. When several photos are worked on at once, each already has a
// core of its own: the cores are shared out among the callers instead of each taking them all.
std::atomic<int> gCallers{0};
// Threads inside a SideBySideWork.
std::atomic<int> gSideBySide{0};

// Set on the thread of a leading SideBySideWork.
thread_local bool t_leading = false;

// Asked once: a call is a system call, and parallelBands is called for every row operation.
int coresHere() {
    static const int cores = coresAvailable();
    return cores;
}

} // namespace

int coresAvailable() {
    // The machine's count would put a photo or a band on cores the process may not use, where
    // the threads only take turns with each other.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

SideBySideWork::SideBySideWork(bool leading) : m_leading(leading) {
    ++gSideBySide;
    if (m_leading)
        t_leading = true;
}

SideBySideWork::~SideBySideWork() {
    --gSideBySide;
    if (m_leading)
        t_leading = false;
}

CoreShare::CoreShare() {
    const int callers = ++gCallers;
    const int cores = coresHere();
    m_cores = t_leading ? cores : std::max(1, cores / std::max(callers, gSideBySide.load()));
}

CoreShare::~CoreShare() {
    --gCallers;
}

bool coresToSpare() {
    return t_leading || coresHere() / std::max({1, gCallers.load(), gSideBySide.load()}) >= 2;
}

void parallelBands(int count, qint64 costPerItem, const std::function<void(int, int)>& work,
                   Stopping stopping) {
    if (count <= 0)
        return;
    const cancellation::Token* token = cancellation::current();
    const qint64 itemCost = std::max<qint64>(1, costPerItem);
    const qint64 total = qint64(count) * itemCost;
    const int slice = int(std::clamp<qint64>(kCostPerSlice / itemCost, 1, count));
    const auto runBand = [&](int begin, int end) {
        const cancellation::Scope scope(token);
        if (!token || stopping == Stopping::ByTheWork) {
            work(begin, end);
            return;
        }
        for (int at = begin; at < end && !token->requested(); at += std::min(slice, end - at))
            work(at, at + std::min(slice, end - at));
    };
    const CoreShare share;
    const int bands =
        int(std::clamp<qint64>(total / kMinCostPerBand, 1, std::min(share.cores(), count)));
    if (bands == 1) {
        runBand(0, count);
    } else {
        std::vector<std::thread> threads;
        threads.reserve(bands - 1);
        const auto bandStart = [&](int band) { return int(qint64(count) * band / bands); };
        for (int band = 1; band < bands; ++band)
            threads.emplace_back([&runBand, begin = bandStart(band), end = bandStart(band + 1)] {
                runBand(begin, end);
            });
        runBand(0, bandStart(1));
        for (std::thread& thread : threads)
            thread.join();
    }
    if (cancellation::requested(token))
        throw cancellation::Cancelled{};
}

} // namespace imageops::detail
