// The hand-offs between threads that the test programs rely on, as
// scripts/tsan.sh checks them before the test programs run: queued signals
// and calls, a task on Qt's thread pool, an OpenMP team. Each planted race
// runs in a program of its own: the sanitizer must stay silent where the
// hand-off orders one side after the other, and must report each race
// planted in code of ours. Built in the ThreadSanitizer configuration only,
// and not a CTest test: a planted race fails its program by design.
#include "waituntil.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The program registers no library.
void zuvRegisterLibraries() {}

namespace {

//! A signal argument of ours: the sending thread copies it into the event, the receiving one reads and destroys it.
struct Reading
{
    QString what;
    std::vector<int> values;
};

} // namespace

Q_DECLARE_METATYPE(Reading)

namespace {

class Sender : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void measured(const Reading &reading);
};

//! A queued slot of ours on the main thread: it reads what the sending thread wrote.
class Probe : public QObject
{
    Q_OBJECT

public:
    explicit Probe(const int *shared, std::mutex *lock = nullptr)
        : mShared(shared)
        , mLock(lock)
    {
    }

    void take(const Reading &reading)
    {
        if (mLock) {
            const std::lock_guard<std::mutex> locked(*mLock);
            seen = *mShared;
        } else {
            seen = *mShared;
        }
        values = reading.values;
    }

    int seen = 0;
    std::vector<int> values;

private:
    const int *mShared;
    std::mutex *mLock;
};

/*!
 * A worker thread writes shared, emits reading to a slot on the main thread
 * that reads shared, then does after, and stays until the main thread has
 * run the slot (a thread of Qt's that ends posts to the main thread, which
 * would order what it did before).
 */
void emitFromAWorker(Sender &sender, Probe &probe, int &shared, const Reading &reading,
                     const std::function<void()> &after)
{
    qRegisterMetaType<Reading>();
    QObject::connect(&sender, &Sender::measured, &probe, &Probe::take);
    std::atomic<bool> slotRan{false};
    std::thread worker([&] {
        shared = 42;
        Q_EMIT sender.measured(reading);
        after();
        while (!slotRan)
            std::this_thread::yield();
    });
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return probe.seen != 0; }, 10000));
    slotRan = true;
    worker.join();
    EXPECT_EQ(probe.values, reading.values);
}

const Reading level{QStringLiteral("level"), {1, 2, 3}};

TEST(QueuedHandOff, ASlotOnTheMainThreadSeesWhatTheWorkerWroteBeforeEmitting)
{
    Sender sender;
    int shared = 0;
    Probe probe(&shared);
    emitFromAWorker(sender, probe, shared, level, [] {});
    EXPECT_EQ(probe.seen, 42);
}

TEST(QueuedHandOff, AWriteAfterTheEmitUnderTheSlotsLockIsOrdered)
{
    Sender sender;
    int shared = 0;
    std::mutex lock;
    Probe probe(&shared, &lock);
    emitFromAWorker(sender, probe, shared, level, [&] {
        const std::lock_guard<std::mutex> locked(lock);
        shared = 43;
    });
    EXPECT_GE(probe.seen, 42);
}

//! An object living in a thread of its own that runs an event loop until the end of the test.
struct InAThread
{
    InAThread()
    {
        thread.start();
        object.moveToThread(&thread);
    }
    ~InAThread()
    {
        thread.quit();
        thread.wait();
    }
    QThread thread;
    QObject object;
};

TEST(QueuedHandOff, ACallIntoAThreadWithAnEventLoopSeesWhatTheCallerWrote)
{
    InAThread receiver;
    int shared = 7;
    std::atomic<int> seen{0};
    QMetaObject::invokeMethod(&receiver.object, [&] { seen = shared; }, Qt::QueuedConnection);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return seen.load() != 0; }, 10000));
    EXPECT_EQ(seen.load(), 7);
}

TEST(QueuedHandOff, ABlockingCallReturnsWithWhatTheSlotWrote)
{
    InAThread receiver;
    int written = 0;
    QMetaObject::invokeMethod(&receiver.object, [&] { written = 5; }, Qt::BlockingQueuedConnection);
    EXPECT_EQ(written, 5);
}

TEST(PoolHandOff, ATaskSeesWhatItsStarterWroteAndTheWaiterWhatTheTaskWrote)
{
    std::vector<int> problem{1, 2, 3};
    int answer = 0;
    QFuture<void> done = QtConcurrent::run([&] {
        answer = problem[0] + problem[1] + problem[2];
    });
    done.waitForFinished();
    problem.clear();
    EXPECT_EQ(answer, 6);
}

//! Counts of ours that the threads of an OpenMP team bump.
struct Tally
{
    __attribute__((noinline)) void bump() { ++count; }
    int count = 0;
};

TEST(TeamHandOff, TheTeamSeesWhatTheCallerWroteAndTheCallerWhatTheTeamDid)
{
    const int threads = 4;
    std::vector<int> input(threads, 0);
    for (int i = 0; i < threads; ++i)
        input[i] = i + 1;
    std::vector<int> output(threads, 0);
    Tally tally;
    int team = 0;
#pragma omp parallel num_threads(threads)
    {
        const int id = omp_get_thread_num();
        if (id == 0)
            team = omp_get_num_threads();
        output[id] = 2 * input[id];
#pragma omp critical
        tally.bump();
    }
    ASSERT_EQ(team, threads);
    EXPECT_EQ(output, (std::vector<int>{2, 4, 6, 8}));
    EXPECT_EQ(tally.count, threads);
}

// The races the check must find. A queued slot: the worker writes again after
// the emit, with nothing that orders the write and the slot's read.
TEST(PlantedRace, AWriteAfterTheEmitRacesWithTheQueuedSlot)
{
    Sender sender;
    int shared = 0;
    Probe probe(&shared);
    emitFromAWorker(sender, probe, shared, level, [&] { shared = 43; });
    EXPECT_GE(probe.seen, 42);
}

// An OpenMP team: its threads bump one count with no critical section.
TEST(PlantedRace, TheThreadsOfATeamBumpOneCountUnordered)
{
    Tally tally;
#pragma omp parallel num_threads(2)
    tally.bump();
    EXPECT_GE(tally.count, 1);
}

} // namespace

#include "tsanhandoff_check.moc"
