#include "framework/core/VDQAudioThreadHandOver.h"
#include "support/AllocationCounter.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace
{
/** Counts how many of its kind are alive; its two values always agree while it is alive. */
struct Tracked
{
    explicit Tracked (int v, std::atomic<int>& aliveCount) : value (v), check (-v), alive (aliveCount) { ++alive; }
    ~Tracked()
    {
        check = 12345; // a reader that saw a freed object would read an inconsistent pair
        --alive;
    }

    bool isIntact() const noexcept { return check == -value; }

    int value;
    int check;
    std::atomic<int>& alive;
};

using HandOver = VDQ::AudioThreadHandOver<Tracked>;
} // namespace

TEST (AudioThreadHandOver, AReaderSeesWhatWasLastPublished)
{
    std::atomic<int> alive { 0 };
    HandOver handOver;

    {
        HandOver::ScopedRead read (handOver);
        EXPECT_EQ (read.get(), nullptr);
    }

    handOver.publish (std::make_unique<Tracked> (1, alive));
    handOver.publish (std::make_unique<Tracked> (2, alive));

    HandOver::ScopedRead read (handOver);
    ASSERT_NE (read.get(), nullptr);
    EXPECT_EQ (read.get()->value, 2);
    EXPECT_EQ (alive.load(), 1); // the first was freed: nobody was reading
}

TEST (AudioThreadHandOver, AnObjectStaysAliveWhileAReaderHoldsItAndIsFreedOffTheReadersThreadLater)
{
    std::atomic<int> alive { 0 };
    HandOver handOver;
    handOver.publish (std::make_unique<Tracked> (1, alive));

    {
        HandOver::ScopedRead read (handOver);
        const auto* seen = read.get();

        handOver.publish (std::make_unique<Tracked> (2, alive));
        handOver.publish (std::make_unique<Tracked> (3, alive));

        EXPECT_EQ (alive.load(), 3);
        EXPECT_TRUE (seen->isIntact());
        EXPECT_EQ (seen->value, 1);
    }

    // Ending the read frees nothing; the writer's next release does.
    EXPECT_EQ (alive.load(), 3);
    handOver.releaseRetired();
    EXPECT_EQ (alive.load(), 1);
    EXPECT_EQ (handOver.getNumKept(), 1u);
}

TEST (AudioThreadHandOver, OnlyOneReaderTakesAnObjectAndItStaysValidUntilItsReadEnds)
{
    std::atomic<int> alive { 0 };
    HandOver handOver;
    handOver.publish (std::make_unique<Tracked> (7, alive));

    HandOver::ScopedRead first (handOver);
    HandOver::ScopedRead second (handOver);

    auto* taken = first.take();
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (second.take(), nullptr);
    EXPECT_EQ (handOver.getPublished(), nullptr);

    handOver.releaseRetired(); // readers are inside: nothing may go
    EXPECT_EQ (alive.load(), 1);
    EXPECT_TRUE (taken->isIntact());
}

TEST (AudioThreadHandOver, ATakeFailsWhenAWriterReplacedOrWithdrewTheObjectMeanwhile)
{
    std::atomic<int> alive { 0 };
    HandOver handOver;
    handOver.publish (std::make_unique<Tracked> (1, alive));

    {
        HandOver::ScopedRead read (handOver);
        handOver.publish (std::make_unique<Tracked> (2, alive));
        EXPECT_EQ (read.take(), nullptr);
        EXPECT_EQ (handOver.getPublished()->value, 2);
    }

    {
        HandOver::ScopedRead read (handOver);
        handOver.withdraw();
        EXPECT_EQ (read.take(), nullptr);
    }

    handOver.releaseRetired();
    EXPECT_EQ (alive.load(), 0);
}

TEST (AudioThreadHandOver, ReadingAndTakingAllocateNothing)
{
    std::atomic<int> alive { 0 };
    HandOver handOver;
    handOver.publish (std::make_unique<Tracked> (1, alive));

    brolk::test::AllocationCounter counter;
    {
        HandOver::ScopedRead read (handOver);
        EXPECT_EQ (read.get()->value, 1);
        EXPECT_NE (read.take(), nullptr);
    }
    EXPECT_EQ (counter.count(), 0u);
}

TEST (AudioThreadHandOver, AReaderThreadNeverSeesAFreedObjectWhileAWriterPublishesAndReleases)
{
    std::atomic<int> alive { 0 };
    HandOver handOver;
    handOver.publish (std::make_unique<Tracked> (0, alive));

    std::atomic<bool> stop { false };
    std::atomic<int> brokenReads { 0 };
    std::atomic<int> reads { 0 };

    std::thread reader ([&] {
        int last = -1;
        while (! stop)
        {
            HandOver::ScopedRead read (handOver);

            if (const auto* object = read.get())
            {
                if (! object->isIntact() || object->value < last)
                    ++brokenReads;

                last = object->value;
            }

            ++reads;
        }
    });

    for (int i = 1; i <= 20000; ++i)
    {
        handOver.publish (std::make_unique<Tracked> (i, alive));

        if (i % 64 == 0)
            std::this_thread::yield();
    }

    while (reads.load() < 1000)
        std::this_thread::yield();

    stop = true;
    reader.join();

    EXPECT_EQ (brokenReads.load(), 0);
    handOver.releaseRetired();
    EXPECT_EQ (alive.load(), 1);
    EXPECT_EQ (handOver.getPublished()->value, 20000);
}

//==============================================================================
// Every interleaving of one writer and one reader, stepped through one atomic operation at a
// time: the writer's stores and loads against the reader's increment, load and take.
namespace
{
thread_local char currentRole = 0;

/**
    Lets the atomic operations of a writer thread ('W') and a reader thread ('R') through one
    at a time, in the order of its turns ("WRRRW"). A thread that has no more operations to
    make says so, and its remaining turns are skipped; operations once the turns are used up,
    and those of any other thread, pass at once.
*/
class Schedule
{
public:
    explicit Schedule (std::string turnsToUse) : turns (std::move (turnsToUse)) {}

    template <typename Operation>
    auto run (Operation&& operation)
    {
        const auto role = currentRole;
        std::unique_lock<std::mutex> lock (mutex);
        turnChanged.wait (lock, [&] { return role == 0 || next >= turns.size() || turns[next] == role; });

        auto result = operation();

        if (role != 0 && next < turns.size())
        {
            ++next;
            skipFinishedTurns();
        }

        turnChanged.notify_all();
        return result;
    }

    /** The calling thread makes no more operations that need a turn. */
    void finish()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        finished += currentRole;
        skipFinishedTurns();
        turnChanged.notify_all();
    }

private:
    void skipFinishedTurns()
    {
        while (next < turns.size() && finished.find (turns[next]) != std::string::npos)
            ++next;
    }

    const std::string turns;
    std::string finished;
    size_t next = 0;
    std::mutex mutex;
    std::condition_variable turnChanged;
};

Schedule* activeSchedule = nullptr;

/** std::atomic's operations that the hand-over uses, each one waiting for its turn. */
template <typename T>
class SteppedAtomic
{
public:
    SteppedAtomic (T initial) noexcept : value (initial) {}

    // clang-format off
    T load() const                                          { return step ([&] { return value.load(); }); }
    void store (T desired)                                  { step ([&] { value.store (desired); return true; }); }
    T fetch_add (T delta)                                   { return step ([&] { return value.fetch_add (delta); }); }
    T fetch_sub (T delta)                                   { return step ([&] { return value.fetch_sub (delta); }); }
    bool compare_exchange_strong (T& expected, T desired)   { return step ([&] { return value.compare_exchange_strong (expected, desired); }); }
    // clang-format on

private:
    template <typename Operation>
    static auto step (Operation&& operation)
    {
        return activeSchedule != nullptr ? activeSchedule->run (operation) : operation();
    }

    std::atomic<T> value;
};

/** Which objects are alive, known without touching a freed one to ask it. */
class LiveObjects
{
public:
    // clang-format off
    void add (const void* object)               { const std::lock_guard<std::mutex> lock (mutex); alive.insert (object); }
    void remove (const void* object)            { const std::lock_guard<std::mutex> lock (mutex); alive.erase (object); }
    bool contains (const void* object)          { const std::lock_guard<std::mutex> lock (mutex); return alive.count (object) != 0; }
    // clang-format on

private:
    std::mutex mutex;
    std::set<const void*> alive;
};

/** Records its birth and its death; its two values always agree while it is alive. */
struct Counted
{
    Counted (LiveObjects& registry, int v) : objects (registry), value (v), check (-v) { objects.add (this); }

    ~Counted()
    {
        check = 12345;
        objects.remove (this);
    }

    bool isIntact() const noexcept { return check == -value; }

    LiveObjects& objects;
    int value;
    int check;
};

using SteppedHandOver = VDQ::AudioThreadHandOver<Counted, SteppedAtomic>;

enum class Writer
{
    releaseRetired, // 2 operations: its two loads
    publish,        // 3: the store of the new object, then the two loads
    withdraw        // 3: the store of nullptr, then the two loads
};

/** One object published; then the writer acts while a reader looks at it (and takes it, when
    asked to), their atomic operations in the order of the turns. Returns what went wrong. */
std::string runInterleaving (Writer writer, bool readerTakes, const std::string& turns)
{
    LiveObjects objects;
    std::string fault;

    {
        SteppedHandOver handOver;
        handOver.publish (std::make_unique<Counted> (objects, 1));

        Schedule schedule (turns);
        activeSchedule = &schedule;

        std::promise<void> writerDone;
        auto writerFinished = writerDone.get_future().share();

        std::thread writerThread ([&] {
            currentRole = 'W';

            if (writer == Writer::publish)
                handOver.publish (std::make_unique<Counted> (objects, 2));
            else if (writer == Writer::withdraw)
                handOver.withdraw();
            else
                handOver.releaseRetired();

            schedule.finish();
            writerDone.set_value();
        });

        std::thread readerThread ([&] {
            currentRole = 'R';
            SteppedHandOver::ScopedRead read (handOver);

            if (readerTakes)
                read.take();

            schedule.finish();

            // Whatever the writer freed is gone now; what the read saw must still be there.
            writerFinished.wait();

            if (const auto* seen = read.get())
            {
                const auto intact = seen->isIntact(); // as the audio thread would use it
                const auto alive = objects.contains (seen);

                if (! alive)
                    fault = "the object the reader saw was freed during its read";
                else if (! intact)
                    fault = "the object the reader saw reads as torn";
            }
        });

        writerThread.join();
        readerThread.join();
        activeSchedule = nullptr;
    }

    return fault;
}

struct InterleavingCase
{
    const char* name;
    Writer writer;
    bool readerTakes;
};

std::ostream& operator<< (std::ostream& out, const InterleavingCase& row) { return out << row.name; }
} // namespace

TEST (AudioThreadHandOver, ATakeBetweenTheWritersTwoLoadsLeavesTheTakenObjectAlive)
{
    // The writer's first load, then a reader enters, loads and takes, then the second load.
    EXPECT_EQ (runInterleaving (Writer::releaseRetired, true, "WRRRW"), "");
}

class AudioThreadHandOverInterleavings : public ::testing::TestWithParam<InterleavingCase>
{};

TEST_P (AudioThreadHandOverInterleavings, NoneFreesWhatTheReaderSawOrTook)
{
    const auto& row = GetParam();
    const auto writerOperations = row.writer == Writer::releaseRetired ? 2u : 3u;
    auto turns = std::string (row.readerTakes ? 3u : 2u, 'R') + std::string (writerOperations, 'W');
    std::sort (turns.begin(), turns.end());

    size_t interleavings = 0;

    do
    {
        EXPECT_EQ (runInterleaving (row.writer, row.readerTakes, turns), "") << "turns " << turns;
        ++interleavings;
    } while (std::next_permutation (turns.begin(), turns.end()));

    // Every order of the two threads' operations: (reader's + writer's) choose writer's.
    size_t expected = 1;
    for (size_t k = 1; k <= writerOperations; ++k)
        expected = expected * (turns.size() - writerOperations + k) / k;

    EXPECT_EQ (interleavings, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, AudioThreadHandOverInterleavings,
    ::testing::Values (
        InterleavingCase { "ReleaseAgainstATake",   Writer::releaseRetired, true },
        InterleavingCase { "ReleaseAgainstALook",   Writer::releaseRetired, false },
        InterleavingCase { "PublishAgainstATake",   Writer::publish,        true },
        InterleavingCase { "PublishAgainstALook",   Writer::publish,        false },
        InterleavingCase { "WithdrawAgainstATake",  Writer::withdraw,       true },
        InterleavingCase { "WithdrawAgainstALook",  Writer::withdraw,       false }),
    brolk::test::RowName());
// clang-format on
