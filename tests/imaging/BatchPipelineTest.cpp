// The batch works on several photos at once: whatever the number in flight, the files it writes,
// their bytes, the outcome of every row, the progress and where a cancel stops are those of a
// batch that works on one photo at a time.
#include "BatchPipeline.h"

#include "BasketItem.h"
#include "ImageBox.h"
#include "JpegScaledDecode.h"
#include "ListRoles.h"
#include "TaskEngineFixtures.h"
#include "TestSupport.h"
#include "modINI.h"
#include "modVessaro.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sched.h>
#include <thread>

namespace {

using namespace taskfixtures;

class Observer : public BatchObserver {
  public:
    void setValue(int value) override { values.push_back(value); }
    void itemFinished(const BatchItemResult& /*item*/) override {
        if (cancelAfter == ++finished)
            modMain::gCancel = true;
    }
    // The scenarios that write over their own sources mean to.
    bool confirmReplaceOriginals(int /*count*/) override { return true; }
    int cancelAfter = -1;
    int finished = 0;
    std::vector<int> values;
};

void makeJpeg(const QString& path, int w, int h, unsigned seed, bool progressive = false) {
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(w, h, seed)));
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Make"), QStringLiteral("Canon")));
    box.JpegQuality = 90;
    box.JpegProgressive = progressive;
    ASSERT_TRUE(box.SaveFile(path));
}

// Everything a run leaves: each file under the root with its bytes, and each row's outcome with
// its paths made relative to the root.
struct RunRecord {
    std::map<QString, QByteArray> files;
    QStringList items;
    std::vector<int> progress;
    bool result = false;
};

struct Scenario {
    const char* name;
    // Makes the photos under `root` and fills the basket; sets the options.
    std::function<void(const QString& root, QStandardItemModel& basket)> setUp;
    std::vector<TaskRecord> tasks;
    int cancelAfter = -1;
};

// Six photos p1..p6; the first is the largest, so that later ones are done first in parallel.
void sixPhotos(const QString& root, QStandardItemModel& basket) {
    QDir().mkpath(root + QStringLiteral("/photos"));
    QDir().mkpath(root + QStringLiteral("/out"));
    for (int i = 1; i <= 6; ++i) {
        const QString path = root + QStringLiteral("/photos/p%1.jpg").arg(i);
        makeJpeg(path, i == 1 ? 1200 : 200 + 40 * i, i == 1 ? 900 : 150 + 30 * i, i);
        addBasketRow(basket, QStringLiteral("p%1").arg(i), path);
    }
    auto& s = modINI::gSetup.BatchSaveSettings;
    s = {};
    s.JPEGQuality = 85;
    s.UseDestinationFolder = 1;
    s.DestinationFolder = root + QStringLiteral("/out");
}

RunRecord runBatch(const Scenario& scenario, int photosInFlight) {
    QTemporaryDir dir;
    const QString root = dir.path();
    QStandardItemModel basket;
    scenario.setUp(root, basket);
    auto tasks = std::make_unique<QStandardItemModel>();
    for (const TaskRecord& record : scenario.tasks)
        subAppendTaskRecord(*tasks, record);

    const batchpipeline::Limits saved = batchpipeline::gLimits();
    batchpipeline::gLimits().photos = photosInFlight;
    Observer observer;
    observer.cancelAfter = scenario.cancelAfter;
    ImageBox box;
    BatchSummary summary;
    RunRecord record;
    record.result =
        modVessaro::fncSaveSinglePage(basket, *tasks, box, &observer, nullptr, &summary);
    batchpipeline::gLimits() = saved;
    modMain::gCancel = false;

    record.progress = observer.values;
    const auto relative = [&](QString path) { return path.replace(root, QStringLiteral("~")); };
    for (const BatchItemResult& item : summary.items)
        record.items << QStringLiteral("%1 %2 %3 %4")
                            .arg(item.row)
                            .arg(int(item.outcome))
                            .arg(relative(item.output), relative(item.reason));
    if (summary.cancelled)
        record.items << QStringLiteral("cancelled");
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        record.files[relative(file.fileName())] = file.readAll();
    }
    return record;
}

TEST(ParallelBatchTest, WritesWhatAOneAtATimeBatchWrites) {
    const std::vector<TaskRecord> shrinkAndSharpen{row("3", {"False", "50"}), row("7", {"2"})};
    const Scenario scenarios[] = {
        {"counters and measured names",
         [](const QString& root, QStandardItemModel& basket) {
             sixPhotos(root, basket);
             auto& s = modINI::gSetup.BatchSaveSettings;
             s.NamingMode = 1;
             s.PrefixToken = QStringLiteral("[Resulting size]");
             s.Separator1 = QStringLiteral("_");
             s.Separator2 = QStringLiteral("-");
             s.SuffixToken = QStringLiteral("[Resulting resolution]");
         },
         shrinkAndSharpen},
        {"generic names with a counter",
         [](const QString& root, QStandardItemModel& basket) {
             sixPhotos(root, basket);
             auto& s = modINI::gSetup.BatchSaveSettings;
             s.NamingMode = 2;
             s.GenericName = QStringLiteral("Sample");
             s.CounterStart = QStringLiteral("[Starting 1001]");
         },
         shrinkAndSharpen},
        {"a name taken twice and an existing file",
         [](const QString& root, QStandardItemModel& basket) {
             sixPhotos(root, basket);
             for (int i = 1; i < 6; i += 2)
                 basket.item(i, 0)->setText(QStringLiteral("same"));
             makeJpeg(root + QStringLiteral("/out/same.jpg"), 20, 20, 9);
             modINI::gSetup.BatchSaveSettings.Overwrite = 1;
         },
         {}},
        {"a source written to by a later row",
         [](const QString& root, QStandardItemModel& basket) {
             sixPhotos(root, basket);
             // p1 is replaced by its own output, p2's output is named p3 while p3 still comes,
             // and p4's output replaces p1 after p1's row.
             basket.item(1, 0)->setText(QStringLiteral("p3"));
             basket.item(3, 0)->setText(QStringLiteral("p1"));
             auto& s = modINI::gSetup.BatchSaveSettings;
             s.UseDestinationFolder = 0;
             s.Overwrite = 1;
         },
         shrinkAndSharpen},
        {"failed photos in the middle",
         [](const QString& root, QStandardItemModel& basket) {
             sixPhotos(root, basket);
             basket.item(2, 0)->setData(root + QStringLiteral("/photos/gone.jpg"), kTagRole);
             QFile damaged(root + QStringLiteral("/photos/p5.jpg"));
             ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
             damaged.resize(200);
         },
         shrinkAndSharpen},
        {"a large progressive photo last, its scans read side by side",
         [](const QString& root, QStandardItemModel& basket) {
             sixPhotos(root, basket);
             const QString path = root + QStringLiteral("/photos/large.jpg");
             makeJpeg(path, 2450, 1650, 8, true);
             ASSERT_TRUE(jpegscale::readsScansSideBySide(QSize(2450, 1650)));
             addBasketRow(basket, QStringLiteral("large"), path);
         },
         shrinkAndSharpen},
        {"cancel after the third photo",
         [](const QString& root, QStandardItemModel& basket) { sixPhotos(root, basket); },
         shrinkAndSharpen, 3},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        const RunRecord one = runBatch(scenario, 1);
        const RunRecord many = runBatch(scenario, 4);
        EXPECT_EQ(many.items, one.items);
        EXPECT_EQ(many.progress, one.progress);
        EXPECT_EQ(many.result, one.result);
        ASSERT_EQ(many.files.size(), one.files.size());
        for (const auto& [name, bytes] : one.files) {
            ASSERT_TRUE(many.files.count(name)) << name.toStdString();
            EXPECT_TRUE(many.files.at(name) == bytes) << name.toStdString() << " differs";
        }
    }
}

TEST(ParallelBatchTest, ACancelledRunWritesNothingPastTheCancel) {
    Scenario scenario{
        "cancel",
        [](const QString& root, QStandardItemModel& basket) { sixPhotos(root, basket); },
        {},
        3};
    const RunRecord run = runBatch(scenario, 6);
    QStringList outputs;
    for (const auto& [name, bytes] : run.files)
        if (name.startsWith(QLatin1String("~/out/")))
            outputs << name;
    EXPECT_EQ(outputs, (QStringList{"~/out/p1.jpg", "~/out/p2.jpg", "~/out/p3.jpg"}));
    EXPECT_EQ(run.progress, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ParallelBatchTest, TheBudgetAdmitsOnePhotoLargerThanItself) {
    Scenario scenario{
        "tiny budget",
        [](const QString& root, QStandardItemModel& basket) { sixPhotos(root, basket); },
        {}};
    const batchpipeline::Limits saved = batchpipeline::gLimits();
    batchpipeline::gLimits().budgetBytes = 1;
    const RunRecord run = runBatch(scenario, 4);
    batchpipeline::gLimits() = saved;
    EXPECT_EQ(run.progress, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(run.files.size(), 12u);
}

// A slow photo holds up the commits, not the cores: the rows after it are let in and finished
// while it works, the finished ones weighing only what their results hold.
TEST(OrderedPipelineTest, RowsAfterASlowOneKeepTheWorkersBusy) {
    batchpipeline::Limits limits;
    limits.photos = 2;
    // 100 bytes for the rows, beside what the budget keeps for the program.
    limits.budgetBytes += 100 - batchpipeline::fncRowsBudget(limits);
    std::mutex lock;
    std::condition_variable changed;
    int finishedAfterTheSlowOne = 0;
    // The rows wait for the first two to be let in: a row finished before the budget is asked
    // again weighs only its result, and would let a third in.
    bool started = false;
    batchpipeline::OrderedPipeline<int> pipeline(limits, [](const int&) { return qint64(1); });
    int submitted = 0;
    const auto submitWhileRoom = [&] {
        // A row costs 40 while it is worked on: two fit the budget at once, a third does not.
        while (submitted < 8 && pipeline.accepts(40)) {
            const int row = submitted++;
            pipeline.submit(row, 40, [&, row] {
                std::unique_lock guard(lock);
                changed.wait_for(guard, std::chrono::seconds(20), [&] { return started; });
                if (row == 0) // the slow photo: done once the seven after it are
                    changed.wait_for(guard, std::chrono::seconds(20),
                                     [&] { return finishedAfterTheSlowOne == 7; });
                else
                    ++finishedAfterTheSlowOne;
                changed.notify_all();
                return row;
            });
        }
    };
    submitWhileRoom();
    EXPECT_EQ(submitted, 2);
    {
        std::lock_guard guard(lock);
        started = true;
    }
    changed.notify_all();
    EXPECT_EQ(pipeline.take(0, submitWhileRoom), 0);
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(finishedAfterTheSlowOne, 7) << "the slow photo waited for nothing";
    }
    for (int row = 1; row < 8; ++row)
        EXPECT_EQ(pipeline.take(row, submitWhileRoom), row);
}

// Cancelling while the run waits stops the rows under way at their next look at the token and
// takes nothing more, however far a row got: the one awaited and the ones finished after it.
TEST(OrderedPipelineTest, ACancelStopsTheRowsUnderWayAndTakesNothingMore) {
    batchpipeline::Limits limits;
    limits.photos = 3;
    std::atomic<int> stopped{0};
    {
        batchpipeline::OrderedPipeline<int> pipeline(limits);
        pipeline.submit(0, 1, [&] {
            // Works until its token asks it to stop; a pipeline that never asks holds the test.
            while (!cancellation::requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++stopped;
            cancellation::throwIfRequested();
            return 0;
        });
        pipeline.submit(1, 1, [] { return 1; });
        int waits = 0;
        const std::optional<int> taken = pipeline.take(0, [&] {
            if (++waits == 3)
                pipeline.cancel();
        });
        EXPECT_FALSE(taken.has_value());
        EXPECT_EQ(waits, 3) << "the take ends at the cancel";
        EXPECT_FALSE(pipeline.take(1, {}).has_value()) << "row 1 may be done; it came too late";
        EXPECT_FALSE(cancellation::requested()) << "the token is the workers', not the caller's";
    } // joins the workers
    EXPECT_EQ(stopped, 1);
}

// A leading row keeps workers idle for its own threads while it works, and gives them back when
// it is done: the rows after it fill only the rest.
TEST(OrderedPipelineTest, ALeadingRowKeepsItsReservedWorkersIdleUntilItEnds) {
    batchpipeline::Limits limits;
    limits.photos = 4;
    batchpipeline::OrderedPipeline<int> pipeline(limits, [](const int&) { return qint64(1); });
    std::mutex lock;
    std::condition_variable changed;
    int released = 0; // rows before this one may end
    const auto held = [&](int row) {
        return [&, row] {
            std::unique_lock guard(lock);
            changed.wait_for(guard, std::chrono::seconds(20), [&] { return row < released; });
            return row;
        };
    };
    const auto release = [&](int rows) {
        {
            std::lock_guard guard(lock);
            released = rows;
        }
        changed.notify_all();
    };
    // Submits rows from `row` while the pipeline accepts them; returns the row after the last.
    const auto fill = [&](int row) {
        while (row < 20 && pipeline.accepts(1)) {
            pipeline.submit(row, 1, held(row));
            ++row;
        }
        return row;
    };
    pipeline.submit(0, 1, held(0), 1);
    const int afterLead = fill(1);
    EXPECT_EQ(afterLead, 3) << "the leading row and two others; one worker idle for its threads";
    release(afterLead);
    for (int row = 0; row < afterLead; ++row)
        EXPECT_EQ(pipeline.take(row, nullptr), row);
    EXPECT_EQ(fill(afterLead), afterLead + 4) << "every worker is free again";
    release(20);
    for (int row = afterLead; row < afterLead + 4; ++row)
        EXPECT_EQ(pipeline.take(row, nullptr), row);
}

} // namespace

// Large photos start early within a short window, so that one does not start last and finish
// alone; no row is passed over by more than the window's other rows, and the row the run waits
// for starts whatever it costs.
TEST(StartOrderTest, TheCostliestOfTheNextRowsStartsFirst) {
    const std::vector<qint64> costs{1, 1, 1, 1, 9, 1, 9, 1};
    const auto costOf = [&](int row) { return costs[std::size_t(row)]; };
    const auto always = [](qint64) { return true; };
    batchpipeline::StartOrder order(int(costs.size()), 3);
    std::vector<int> started;
    for (int row = order.next(0, costOf, always); row >= 0; row = order.next(0, costOf, always)) {
        started.push_back(row);
        order.started(row);
    }
    EXPECT_EQ(started, (std::vector<int>{0, 1, 4, 2, 3, 6, 5, 7}));

    // Nothing fits: only the row the run needs starts; what fits goes before what does not.
    batchpipeline::StartOrder tight(int(costs.size()), 3);
    const auto nothing = [](qint64) { return false; };
    EXPECT_EQ(tight.next(0, costOf, nothing), 0);
    tight.started(0);
    EXPECT_EQ(tight.next(0, costOf, nothing), -1);
    const auto small = [](qint64 cost) { return cost < 5; };
    tight.started(1);
    tight.started(2);
    EXPECT_EQ(tight.next(1, costOf, small), 3); // row 4 costs too much now
    EXPECT_EQ(tight.next(4, costOf, nothing), 4);
}

// The album's and the packages' feeder starts the costliest row of its window first, the row
// the run waits for next, and gives every result back in row order; a row past the window waits.
TEST(AheadFeederTest, TheCostliestRowOfTheWindowStartsFirstAndResultsComeInRowOrder) {
    batchpipeline::Limits limits;
    limits.photos = 2;
    // Row 40 costs the most, but lies past the window of the first 32 rows.
    std::vector<qint64> costs(41, 1);
    costs[3] = 7;
    costs[40] = 9;
    ASSERT_EQ(batchpipeline::fncStartWindow(limits), 32);
    batchpipeline::OrderedPipeline<int> pipeline(limits);
    std::mutex lock;
    std::vector<std::pair<int, bool>> submitted;
    std::promise<void> release;
    const std::shared_future<void> go = release.get_future().share();
    batchpipeline::AheadFeeder<int> feeder(
        pipeline, limits, int(costs.size()), [&](int row) { return costs[std::size_t(row)]; },
        [&](int row, bool leads) {
            std::lock_guard guard(lock);
            submitted.emplace_back(row, leads);
            return [row, go] {
                go.wait(); // the workers stay taken until the first rows are seen
                return 10 * row;
            };
        },
        {});
    feeder.submitWhileRoom(0);
    {
        std::lock_guard guard(lock);
        // Row 3 costs far more than the window's middle row: it leads. Both workers are then taken.
        EXPECT_EQ(submitted, (std::vector<std::pair<int, bool>>{{3, true}, {0, false}}));
    }
    release.set_value();
    for (int row = 0; row < int(costs.size()); ++row)
        EXPECT_EQ(feeder.take(row, [] { return true; }), std::optional<int>(10 * row));
    EXPECT_EQ(feeder.submitted(), int(costs.size()));
}

// The run's first photo is the costliest of its first window, before the row it waits for; it
// leads when it costs far more than the others, and only the first photo leads.
TEST(StartOrderTest, TheCostliestPhotoOfTheRunStartsFirstAndLeads) {
    const auto always = [](qint64) { return true; };
    struct Case {
        std::vector<qint64> costs;
        std::vector<int> started;
        bool leads;
    };
    const Case cases[] = {
        {{1, 1, 1, 9, 1}, {3, 0, 1, 2, 4}, true},
        {{2, 3, 2, 3, 2}, {1, 0, 3, 2, 4}, false}, // no photo stands out
    };
    for (const Case& c : cases) {
        const auto costOf = [&](int row) { return c.costs[std::size_t(row)]; };
        batchpipeline::StartOrder order(int(c.costs.size()), 5);
        std::vector<int> started;
        std::vector<bool> leading;
        for (int row = order.next(0, costOf, always); row >= 0;
             row = order.next(0, costOf, always)) {
            leading.push_back(order.leads(row, costOf));
            started.push_back(row);
            order.started(row);
        }
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(leading.front(), c.leads);
        EXPECT_EQ(std::count(leading.begin(), leading.end(), true), c.leads ? 1 : 0);
    }
}

// The costs are estimated on a thread of their own: the caller goes on answering while a slow
// one is awaited, and gets each row's own cost.
TEST(CostEstimatesTest, TheCallerAnswersWhileASlowEstimateIsAwaited) {
    std::atomic<bool> release = false;
    std::atomic<bool> onCallersThread = false;
    const std::thread::id caller = std::this_thread::get_id();
    batchpipeline::CostEstimates estimates(4, 4, [&](int row) {
        onCallersThread = onCallersThread || std::this_thread::get_id() == caller;
        while (row == 2 && !release)
            std::this_thread::yield();
        return qint64(10 * row + 1);
    });
    int answered = 0;
    const auto answer = [&] {
        if (++answered == 3)
            release = true;
    };
    EXPECT_EQ(estimates.costOf(2, answer), 21);
    EXPECT_GE(answered, 3);
    EXPECT_EQ(estimates.costOf(0, answer), 1);
    EXPECT_EQ(estimates.costOf(3, answer), 31);
    EXPECT_FALSE(onCallersThread);
}

// Estimates go no further than a few rows past the last asked for, so that a cancelled run of a
// large basket leaves the rest of its files unread.
TEST(CostEstimatesTest, EstimatesStayAFewRowsAheadOfTheLastAsked) {
    std::mutex lock;
    std::condition_variable changed;
    int furthest = -1;
    {
        batchpipeline::CostEstimates estimates(100, 3, [&](int row) {
            std::lock_guard guard(lock);
            furthest = std::max(furthest, row);
            changed.notify_all();
            return qint64(1);
        });
        EXPECT_EQ(estimates.costOf(5, [] {}), 1);
        std::unique_lock guard(lock);
        ASSERT_TRUE(
            changed.wait_for(guard, std::chrono::seconds(20), [&] { return furthest >= 8; }));
    }
    EXPECT_EQ(furthest, 8);
}

// A photo per core means the cores the program may run on: a run held to fewer (a container,
// taskset) must not start a photo for every core of the machine.
TEST(OrderedPipelineTest, APhotoPerCoreCountsOnlyTheCoresTheProgramMayUse) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    for (const std::size_t held : {std::size_t(1), std::size_t(2)}) {
        if (held > cpus.size())
            continue;
        int photos = 0;
        std::thread([&] {
            cpu_set_t narrowed;
            CPU_ZERO(&narrowed);
            for (std::size_t i = 0; i < held; ++i)
                CPU_SET(cpus[i], &narrowed);
            if (sched_setaffinity(0, sizeof narrowed, &narrowed) == 0)
                photos = batchpipeline::fncPhotosInFlight(batchpipeline::Limits{});
        }).join();
        EXPECT_EQ(photos, int(held)) << "held to " << held << " of " << cpus.size() << " cores";
    }
}
