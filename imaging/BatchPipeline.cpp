#include "BatchPipeline.h"

#include <algorithm>

namespace batchpipeline {

Limits& gLimits() {
    static Limits limits;
    return limits;
}

int fncPhotosInFlight(const Limits& limits) {
    if (limits.photos > 0)
        return limits.photos;
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

qint64 fncRowsBudget(const Limits& limits) {
    // The program with its libraries and fonts, and the decoders' and encoders' own buffers.
    constexpr qint64 kProgramBytes = qint64(160) << 20;
    return std::max<qint64>(0, limits.budgetBytes - kProgramBytes);
}

StartOrder::StartOrder(int rows, int window)
    : m_started(std::size_t(std::max(0, rows)), false), m_window(std::max(1, window)) {}

int StartOrder::next(int needed, const std::function<qint64(int)>& costOf,
                     const std::function<bool(qint64)>& fits) const {
    const int rows = int(m_started.size());
    if (m_first >= rows)
        return -1;
    if (needed >= m_first && needed < rows && !isStarted(needed))
        return needed;
    int best = -1;
    qint64 bestCost = -1;
    for (int row = m_first; row < std::min(rows, m_first + m_window); ++row) {
        if (isStarted(row))
            continue;
        const qint64 cost = costOf(row);
        if (cost > bestCost && fits(cost)) {
            best = row;
            bestCost = cost;
        }
    }
    return best;
}

void StartOrder::started(int row) {
    m_started[std::size_t(row)] = true;
    while (m_first < int(m_started.size()) && isStarted(m_first))
        ++m_first;
}

} // namespace batchpipeline
