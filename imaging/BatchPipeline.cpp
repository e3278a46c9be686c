/*
 * Implements the batch pipeline's scheduling helpers: a lazily built pool of four non-expiring
 * threads for aside work, the shared limits and the values derived from them, the windowed start
 * order, and the cost-estimating thread. StartOrder keeps one started flag per row plus m_first;
 * next() and leads() only read this state, while started() updates it. CostEstimates shares
 * m_costs and m_asked under one mutex between the caller's costOf() and its own serve() thread.
 */
#include "BatchPipeline.h"

#include "Parallel.h"

#include <QThreadPool>
#include <algorithm>

namespace batchpipeline {

void subStartAside(std::function<void()> work) {
    // A few threads, so that work started aside while another waits for the disk does not queue
    // behind it; they are never ended, and stay parked when the program exits.
    static QThreadPool* const aside = [] {
        auto* pool = new QThreadPool;
        pool->setMaxThreadCount(4);
        pool->setExpiryTimeout(-1);
        return pool;
    }();
    aside->start(std::move(work));
}

Limits& gLimits() {
    static Limits limits;
    return limits;
}

int fncPhotosInFlight(const Limits& limits) {
    if (limits.photos > 0)
        return limits.photos;
    return imageops::detail::coresAvailable();
}

int fncStartWindow(const Limits& limits) {
    // For example, 12 photos in flight give a window of 48 rows; 4 or fewer photos give the floor
    // of 32.
    return std::max(32, 4 * fncPhotosInFlight(limits));
}

qint64 fncRowsBudget(const Limits& limits) {
    // The program with its libraries and fonts, and the decoders' and encoders' own buffers.
    constexpr qint64 kProgramBytes = qint64(160) << 20;
    // The default 1 GiB budget leaves 864 MiB for rows; any budget under 160 MiB leaves 0, so only
    // a lone row in flight is admitted.
    return std::max<qint64>(0, limits.budgetBytes - kProgramBytes);
}

StartOrder::StartOrder(int rows, int window)
    : m_started(std::size_t(std::max(0, rows)), false), m_window(std::max(1, window)) {}

int StartOrder::costliest(const std::function<qint64(int)>& costOf,
                          const std::function<bool(qint64)>& fits) const {
    const int rows = int(m_started.size());
    int best = -1;
    qint64 bestCost = -1;
    for (int row = m_first; row < std::min(rows, m_first + m_window); ++row) {
        if (isStarted(row))
            continue;
        const qint64 cost = costOf(row);
        // The strict comparison keeps the earliest of equally costly rows; rows that do not fit
        // are passed over, so the result is -1 when nothing in the window fits.
        if (cost > bestCost && fits(cost)) {
            best = row;
            bestCost = cost;
        }
    }
    return best;
}

int StartOrder::next(int needed, const std::function<qint64(int)>& costOf,
                     const std::function<bool(qint64)>& fits) const {
    const int rows = int(m_started.size());
    if (m_first >= rows)
        return -1;
    // Before any row has started, the costliest fitting row goes ahead even of `needed`; if none
    // fits, `needed` is returned.
    if (!m_anyStarted)
        if (const int first = costliest(costOf, fits); first >= 0)
            return first;
    if (needed >= m_first && needed < rows && !isStarted(needed))
        return needed;
    return costliest(costOf, fits);
}

bool StartOrder::leads(int row, const std::function<qint64(int)>& costOf) const {
    if (m_anyStarted)
        return false;
    std::vector<qint64> costs;
    for (int r = m_first; r < std::min(int(m_started.size()), m_first + m_window); ++r)
        costs.push_back(costOf(r));
    // For example, window costs 10, 20 and 100 give a middle of 20, so a row costing 100 (at least
    // 40) leads.
    if (costs.size() < 2)
        return false;
    auto middle = costs.begin() + std::ptrdiff_t(costs.size() / 2);
    std::nth_element(costs.begin(), middle, costs.end());
    return costOf(row) >= qint64(kLeadFactor) * *middle;
}

void StartOrder::started(int row) {
    m_started[std::size_t(row)] = true;
    m_anyStarted = true;
    // m_first skips every leading row already started, so the window always begins at the first
    // row still waiting.
    while (m_first < int(m_started.size()) && isStarted(m_first))
        ++m_first;
}

CostEstimates::CostEstimates(int rows, int ahead, std::function<qint64(int)> estimate)
    : m_ahead(std::max(1, ahead)), m_estimate(std::move(estimate)),
      m_costs(std::size_t(std::max(0, rows)), -1) {
    m_thread = std::thread([this] { serve(); });
}

CostEstimates::~CostEstimates() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that serve's wait predicate sees it before the notify below.
        m_stopped = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

qint64 CostEstimates::costOf(int row, const std::function<void()>& whileWaiting) {
    std::unique_lock lock(m_mutex);
    if (row > m_asked) {
        m_asked = row;
        m_changed.notify_all();
    }
    // The caller waits in 20 ms slices and drops the lock while whileWaiting runs, so its thread
    // keeps pumping events without blocking serve().
    while (m_costs[std::size_t(row)] < 0) {
        m_changed.wait_for(lock, std::chrono::milliseconds(20));
        if (m_costs[std::size_t(row)] >= 0)
            break;
        lock.unlock();
        whileWaiting();
        lock.lock();
    }
    return m_costs[std::size_t(row)];
}

void CostEstimates::serve() {
    for (int row = 0; row < int(m_costs.size()); ++row) {
        {
            std::unique_lock lock(m_mutex);
            // With ahead 32 and row 0 asked, rows 0 to 32 are estimated before serve waits for a
            // later request.
            m_changed.wait(lock, [&] { return m_stopped || row <= m_asked + m_ahead; });
            if (m_stopped)
                return;
        }
        qint64 cost = 0;
        try {
            // A negative estimate becomes 0, because -1 marks a row not yet estimated.
            cost = std::max<qint64>(0, m_estimate(row));
        } catch (...) {
            // A row that cannot be estimated costs nothing here; its own work tells what is wrong.
        }
        std::lock_guard lock(m_mutex);
        m_costs[std::size_t(row)] = cost;
        m_changed.notify_all();
    }
}

} // namespace batchpipeline
