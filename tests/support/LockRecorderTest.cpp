// The lock recorder is what every no-lock test stands on: if it stopped seeing locks, those
// tests would pass without looking. These pin that it sees each kind of lock the audio code
// could meet, and only the current thread's.

#include "support/LockRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>

using brolk::test::LockRecorder;

class LockRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! LockRecorder::isAvailable())
            GTEST_SKIP() << "lock recording is off under ThreadSanitizer, which wraps the same calls";
    }
};

TEST_F (LockRecorderTest, SeesJuceTheStandardLibraryAndTheSharedPointerPool)
{
    juce::CriticalSection section;
    std::mutex mutex;
    auto shared = std::make_shared<int> (1);

    const auto sectionLock = brolk::test::lockOf (section);
    ASSERT_NE (sectionLock, nullptr);

    LockRecorder recorder;
    {
        const juce::ScopedLock sl (section);
    }
    {
        const std::lock_guard<std::mutex> guard (mutex);
    }
    const auto sizeBeforePool = recorder.locks().size();
    const auto copy = std::atomic_load (&shared); // libstdc++ guards it with a pooled mutex

    EXPECT_TRUE (recorder.took (sectionLock));
    EXPECT_TRUE (recorder.took (mutex.native_handle()));
    EXPECT_EQ (sizeBeforePool, 2u);
    EXPECT_EQ (recorder.locks().size(), 3u) << "the shared-pointer load went unseen";
    EXPECT_EQ (*copy, 1);
}

TEST_F (LockRecorderTest, CountsRepeatsOnceAmongTheDistinctLocksAndSeesOnlyItsOwnThread)
{
    juce::CriticalSection mine, theirs;
    const auto mineLock = brolk::test::lockOf (mine);
    const auto theirsLock = brolk::test::lockOf (theirs);

    LockRecorder outer;
    {
        LockRecorder inner;

        for (int i = 0; i < 3; ++i)
            const juce::ScopedLock sl (mine);

        std::thread other ([&theirs] { const juce::ScopedLock sl (theirs); });
        other.join();

        EXPECT_EQ (inner.count(), 3u);
        EXPECT_EQ (inner.locks().size(), 1u);
    }

    // The enclosing recorder saw what the inner one saw.
    EXPECT_TRUE (outer.took (mineLock));
    EXPECT_FALSE (outer.took (theirsLock));
}
