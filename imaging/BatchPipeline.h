#pragma once
// Works on several photos of a batch at once and hands the results back in basket order.
//
// The GUI thread submits rows (in basket order, or as StartOrder picks them) and takes them back
// in basket order; worker threads run the preparation (decode, tasks, naming tokens, metadata
// stamp, encode) meanwhile.
// At most `photos` rows are worked on at once. What is in flight (submitted and not yet taken) is
// bounded by memory, not by a count: a row being worked on counts its estimated cost, a finished
// row waiting for its turn counts only what its result holds (an encoded file, a few megabytes),
// so a slow photo does not keep the cores idle while the photos after it wait to be committed.
// The rows in flight stay within fncRowsBudget(limits) (the memory of large images kept for reuse
// takes none of its own: see PixelMemory.h), except that one row is always let in, however large,
// so that a huge photo still gets done. Stopping (or destroying the pipeline) lets the rows under
// way finish, starts no other, and drops every result not taken; cancelling stops the rows under
// way as well (each row's work runs with the pipeline's cancellation token, Cancellation.h) and
// takes nothing more. An exception thrown by a row's work is thrown again by take() on the
// caller's thread.
#include "Cancellation.h"

#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace batchpipeline {

struct Limits {
    int photos = 0;                       // worked on at once; 0: one per core
    qint64 budgetBytes = qint64(1) << 30; // the run's memory at its peak
};

// The limits a batch uses; tests and the benchmark change them.
Limits& gLimits();
// `photos` of the limits with 0 resolved to the number of cores.
int fncPhotosInFlight(const Limits& limits);
// What of the budget the rows in flight may take: the rest is the program's own. The memory of
// large images kept for the next ones needs no share of it: it only ever holds what rows took
// and gave up, and is given back before a row takes fresh memory beside it.
qint64 fncRowsBudget(const Limits& limits);

// Which row to start next. Rows are started out of basket order within a window: the costliest
// of the next `window` rows that fits goes first, so that a large photo late in a run does not
// start last and leave the cores idle while it finishes alone. The run's very first photo is the
// costliest of its first window; when it costs far more than the others it leads (leads()), and
// is given the cores it can use while the others fill the rest. A row is passed over by at most
// window - 1 rows after it, so commits (in basket order) are never held up for long.
class StartOrder {
  public:
    StartOrder(int rows, int window);
    // The row to start now, or -1 when none: `needed` is started whatever it costs (the row the
    // caller must take next), any other row only when fits(costOf(row)).
    int next(int needed, const std::function<qint64(int)>& costOf,
             const std::function<bool(qint64)>& fits) const;
    // Whether `row`, about to start, leads the run: it is the first to start and costs at least
    // kLeadFactor times the middle cost of the window's rows.
    bool leads(int row, const std::function<qint64(int)>& costOf) const;
    void started(int row);
    bool isStarted(int row) const { return m_started[std::size_t(row)]; }

    static constexpr int kLeadFactor = 2;

  private:
    int costliest(const std::function<qint64(int)>& costOf,
                  const std::function<bool(qint64)>& fits) const;

    std::vector<bool> m_started;
    int m_window;
    int m_first = 0; // the first row not started
    bool m_anyStarted = false;
};

template <typename Result> class OrderedPipeline {
  public:
    using Work = std::function<Result()>;
    // The bytes a finished result holds while it waits to be taken.
    using Footprint = std::function<qint64(const Result&)>;

    explicit OrderedPipeline(const Limits& limits, Footprint footprint = {})
        : m_workers(fncPhotosInFlight(limits)), m_budget(fncRowsBudget(limits)),
          m_footprint(std::move(footprint)) {
        for (int i = 0; i < m_workers; ++i)
            m_threads.emplace_back([this] { serve(); });
    }
    ~OrderedPipeline() {
        stop();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    // Whether a row of `cost` bytes fits now: a worker is free for it and its cost fits the
    // budget beside what is in flight.
    bool accepts(qint64 cost) const {
        std::lock_guard lock(m_mutex);
        return m_inFlight == 0 ||
               (m_working + m_reserved < m_workers && m_bytes + cost <= m_budget);
    }
    // `reserve` workers more stay idle while the row is worked on: the cores the row's own
    // threads take (a leading row's).
    void submit(int row, qint64 cost, Work work, int reserve = 0) {
        std::lock_guard lock(m_mutex);
        ++m_inFlight;
        ++m_working;
        m_reserved += reserve;
        m_bytes += cost;
        m_costs[row] = cost;
        m_queue.push_back({row, std::move(work), reserve});
        m_wake.notify_one();
    }
    // Waits for the result of `row` (submitted earlier), calling `whileWaiting` now and then and
    // whenever another row finishes (the caller may submit more rows from it, or cancel). Nothing
    // once the pipeline is cancelled, however far the row got.
    std::optional<Result> take(int row, const std::function<void()>& whileWaiting) {
        std::unique_lock lock(m_mutex);
        while (!m_token.requested() && !m_done.count(row)) {
            if (whileWaiting) {
                m_ready.wait_for(lock, std::chrono::milliseconds(30));
                lock.unlock();
                whileWaiting();
                lock.lock();
            } else {
                m_ready.wait(lock);
            }
        }
        if (m_token.requested())
            return std::nullopt;
        Done done = std::move(m_done[row]);
        m_done.erase(row);
        --m_inFlight;
        m_bytes -= m_costs[row];
        m_costs.erase(row);
        if (done.failure)
            std::rethrow_exception(done.failure); // on the caller's thread, as if it did the work
        return std::move(*done.result);
    }
    // Starts no further row; the rows under way finish and their results are dropped.
    void stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_queue.clear();
        m_wake.notify_all();
    }
    // Stops as stop() does, and the rows under way stop where they are: their work ends at its
    // next look at the token, and take() gives nothing more. Callable from whileWaiting.
    void cancel() {
        m_token.request();
        stop();
    }

  private:
    struct Job {
        int row;
        Work work;
        int reserve;
    };
    struct Done {
        std::unique_ptr<Result> result;
        std::exception_ptr failure;
    };
    void serve() {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopped || !m_queue.empty(); });
            if (m_stopped)
                return;
            Job job = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            Done done;
            qint64 held = 0;
            try {
                const cancellation::Scope scope(&m_token);
                done.result = std::make_unique<Result>(job.work());
                if (m_footprint)
                    held = m_footprint(*done.result);
            } catch (...) {
                done.failure = std::current_exception();
            }
            lock.lock();
            // From here on the row holds only its result.
            m_bytes += held - m_costs[job.row];
            m_costs[job.row] = held;
            --m_working;
            m_reserved -= job.reserve;
            m_done[job.row] = std::move(done);
            m_ready.notify_all();
        }
    }

    const int m_workers;
    const qint64 m_budget;
    const Footprint m_footprint;
    cancellation::Token m_token;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ready;
    std::deque<Job> m_queue;
    std::map<int, Done> m_done;
    std::map<int, qint64> m_costs;
    int m_inFlight = 0; // submitted, not yet taken
    int m_working = 0;  // submitted, not yet finished
    int m_reserved = 0; // workers kept idle for the rows being worked on
    qint64 m_bytes = 0;
    bool m_stopped = false;
    std::vector<std::thread> m_threads;
};

// Estimates the cost of each row of a run on a thread of its own, in row order and a few rows
// ahead of the last row asked for: reading the photos' headers costs the caller's thread (the
// window's) no time. Destroying it stops it after the row under way.
class CostEstimates {
  public:
    CostEstimates(int rows, int ahead, std::function<qint64(int)> estimate);
    ~CostEstimates();
    CostEstimates(const CostEstimates&) = delete;
    CostEstimates& operator=(const CostEstimates&) = delete;

    // The estimated cost of `row`; until it is known, `whileWaiting` is called now and then.
    qint64 costOf(int row, const std::function<void()>& whileWaiting);

  private:
    void serve();

    const int m_ahead;
    const std::function<qint64(int)> m_estimate;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<qint64> m_costs; // -1 until estimated
    int m_asked = 0;             // the highest row asked for
    bool m_stopped = false;
    std::thread m_thread;
};

// Runs `work` on one of the threads kept for work run aside. Those threads stay from one call to
// the next: a thread made or ended takes or gives back its stack, which waits for the process's
// memory map while the batch's workers map and unmap large pictures (up to a tenth of a second
// on a busy machine), and the caller is the window.
void subStartAside(std::function<void()> work);

// Runs `work` aside (subStartAside) and returns what it returns, calling `whileWaiting` on the
// caller's thread now and then until it is done, so that the caller's thread (the window's) goes
// on answering meanwhile. An exception thrown by the work is thrown again here.
template <typename Work> auto fncRunAside(Work work, const std::function<void()>& whileWaiting) {
    auto task =
        std::make_shared<std::packaged_task<std::invoke_result_t<Work&>()>>(std::move(work));
    auto done = task->get_future();
    subStartAside([task] { (*task)(); });
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        whileWaiting();
    return done.get();
}

// How many rows ahead of the first one not started a run looks for its costliest photo: a camera
// card's batch fits in it, and every core finds a photo in it.
int fncStartWindow(const Limits& limits);

// Feeds a pipeline the rows of a run (a batch, an album, a package), all in one order: the row
// the run waits for always goes in, any other while a worker is free and its estimated cost fits
// the budget; among the rows of the window (fncStartWindow) the costliest goes first
// (StartOrder), so that a large photo late in the run does not finish alone while the other cores
// idle. The costs are estimated on a thread of their own, a window ahead (CostEstimates): reading
// the photos' headers costs the caller's thread (the window's) no time, and whileEstimating runs
// while it waits for one. A first row that costs far more than the others leads
// (StartOrder::leads): workOf(row, true) is to run it inside a leading
// imageops::detail::SideBySideWork, and a quarter of the workers stay idle while it runs, their
// cores its own. workOf(row, leads) is called as the row is submitted, which need not be in row
// order.
template <typename Result> class AheadFeeder {
  public:
    using Work = typename OrderedPipeline<Result>::Work;
    AheadFeeder(OrderedPipeline<Result>& pipeline, const Limits& limits, int rows,
                std::function<qint64(int)> estimate, std::function<Work(int, bool)> workOf,
                std::function<void()> whileEstimating)
        : m_pipeline(pipeline), m_photos(fncPhotosInFlight(limits)),
          m_order(rows, fncStartWindow(limits)),
          m_estimates(rows, fncStartWindow(limits), std::move(estimate)),
          m_workOf(std::move(workOf)), m_whileEstimating(std::move(whileEstimating)) {}

    void submitWhileRoom(int needed) {
        const auto cost = [this](int row) {
            return m_estimates.costOf(row, [this] {
                if (m_whileEstimating)
                    m_whileEstimating();
            });
        };
        const auto fits = [this](qint64 rowCost) { return m_pipeline.accepts(rowCost); };
        for (int row = m_order.next(needed, cost, fits); row >= 0;
             row = m_order.next(needed, cost, fits)) {
            const bool leads = m_order.leads(row, cost);
            m_pipeline.submit(row, cost(row), m_workOf(row, leads), leads ? m_photos / 4 : 0);
            m_order.started(row);
            ++m_submitted;
        }
    }
    // What the run does now and then while it waits for `needed` (or for anything else): pump
    // runs, and more rows go in after it. When pump returns false the run is cancelled: the
    // pipeline is (the rows under way stop) and take() gives nothing more.
    void whileWaiting(int needed, const std::function<bool()>& pump) {
        if (pump())
            submitWhileRoom(needed);
        else
            m_pipeline.cancel();
    }
    // The result of `row`, submitting first what fits and waiting as whileWaiting says; nothing
    // once the run is cancelled.
    std::optional<Result> take(int row, const std::function<bool()>& pump) {
        submitWhileRoom(row);
        return m_pipeline.take(row, [&] { whileWaiting(row, pump); });
    }
    // How many rows were submitted so far, and whether `row` was.
    int submitted() const { return m_submitted; }
    bool isSubmitted(int row) const { return m_order.isStarted(row); }

  private:
    OrderedPipeline<Result>& m_pipeline;
    const int m_photos;
    StartOrder m_order;
    CostEstimates m_estimates;
    const std::function<Work(int, bool)> m_workOf;
    const std::function<void()> m_whileEstimating;
    int m_submitted = 0;
};

} // namespace batchpipeline
