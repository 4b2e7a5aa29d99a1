/*
 * Checks the semaphore's counting and timeouts, its waking of a thread that already sleeps in the
 * kernel, and that signal takes no lock and allocates nothing. Sleeper starts a thread that
 * records its kernel thread id and then blocks in wait. fallsAsleep polls that thread's /proc
 * entry until its state is sleeping, so a signal sent afterwards has to wake it. hasWoken joins
 * the thread and returns what its wait returned.
 */
#include "framework/core/VDQSemaphore.h"
#include "support/AllocationCounter.h"
#include "support/LockRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{
/** A thread that waits on the semaphore until it is signalled; it says which thread it is. */
class Sleeper
{
public:
    // The thread starts in the initializer list; thread is declared after threadID and woke, so
    // both atomics exist before the lambda can write them.
    explicit Sleeper (VDQ::Semaphore& semaphoreToWaitOn)
        : thread ([this, &semaphoreToWaitOn] {
              // The kernel thread id, not std::thread::id, because /proc/self/task is indexed by
              // it; zero means it has not been stored yet.
              threadID = (int) syscall (SYS_gettid);
              woke = semaphoreToWaitOn.wait();
          })
    {
    }

    // Joins only if hasWoken has not, so a test that stops early still waits for its thread
    // instead of destroying a joinable std::thread, which terminates.
    ~Sleeper()
    {
        if (thread.joinable())
            thread.join();
    }

    /** Returns once the thread sleeps in the kernel (its state in /proc is 'S'), so that a
        signal now has to wake it; false when it did not within a few seconds. */
    bool fallsAsleep() const
    {
        for (int attempt = 0; attempt < 5000; ++attempt)
        {
            if (const auto id = threadID.load(); id != 0)
            {
                // "<tid> (<name>) <state> ...": the state follows the name's closing parenthesis.
                const auto stat = juce::File ("/proc/self/task/" + juce::String (id) + "/stat").loadFileAsString();
                // Taking the last ')' copes with a thread name that itself contains a parenthesis.
                const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trimStart();

                if (afterName.startsWithChar ('S'))
                    return true;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return false;
    }

    // Blocks until the thread returns from wait, so call it only once a signal is on its way.
    bool hasWoken()
    {
        thread.join();
        return woke;
    }

private:
    std::atomic<int> threadID { 0 };
    std::atomic<bool> woke { false };
    std::thread thread;
};
} // namespace

// Three signals allow exactly three waits, with timeout 0 or -1 alike, since each finds a pending
// signal; the fourth finds none.
TEST (Semaphore, EachSignalLetsOneWaitThrough)
{
    VDQ::Semaphore semaphore;
    semaphore.signal();
    semaphore.signal();
    semaphore.signal();

    EXPECT_TRUE (semaphore.wait (0));
    EXPECT_TRUE (semaphore.wait (0));
    EXPECT_TRUE (semaphore.wait (-1));
    EXPECT_FALSE (semaphore.wait (0));
}

TEST (Semaphore, AWaitWithoutASignalTimesOutAndTakesNothing)
{
    VDQ::Semaphore semaphore;
    EXPECT_FALSE (semaphore.wait (30));

    semaphore.signal();
    EXPECT_TRUE (semaphore.wait (30));
}

TEST (Semaphore, ASignalWakesAThreadThatSleepsOnIt)
{
    VDQ::Semaphore semaphore;
    Sleeper sleeper (semaphore);
    ASSERT_TRUE (sleeper.fallsAsleep());

    semaphore.signal();
    EXPECT_TRUE (sleeper.hasWoken());
    EXPECT_FALSE (semaphore.wait (0)) << "the sleeper took the one signal";
}

// Signal is measured twice: once with no waiter and once while a thread sleeps on the semaphore,
// so both paths are covered.
TEST (Semaphore, SignallingTakesNoLockAndAllocatesNothingWhetherAThreadSleepsOrNot)
{
    if (! brolk::test::LockRecorder::isAvailable())
        GTEST_SKIP() << "locks are not recorded under ThreadSanitizer, which wraps the same calls";

    VDQ::Semaphore semaphore;

    {
        brolk::test::AllocationCounter counter;
        brolk::test::LockRecorder recorder;
        semaphore.signal();

        EXPECT_EQ (recorder.count(), 0u);
        EXPECT_EQ (counter.count(), 0u);
    }

    // Takes back the first signal, so the sleeper below really blocks rather than finding a count
    // waiting.
    ASSERT_TRUE (semaphore.wait (0));

    Sleeper sleeper (semaphore);
    ASSERT_TRUE (sleeper.fallsAsleep());

    {
        brolk::test::AllocationCounter counter;
        brolk::test::LockRecorder recorder;
        semaphore.signal();

        EXPECT_EQ (recorder.count(), 0u);
        EXPECT_EQ (counter.count(), 0u);
    }

    EXPECT_TRUE (sleeper.hasWoken());
}
