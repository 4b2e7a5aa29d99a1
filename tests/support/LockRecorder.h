#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace brolk::test
{

/**
    Records the mutexes that the current thread locks while it exists: JUCE's critical
    sections, std::mutex and the standard library's own (the pool behind std::atomic_load of a
    std::shared_ptr, for one). The test binary wraps pthread_mutex_lock to do the recording;
    the wrapper allocates nothing and takes no lock of its own, so a recorder may sit around
    audio-thread code. A try-lock never waits and is not recorded.

    A lock is a wait only when another thread can hold it, so tests compare what an audio call
    takes with the locks that other threads take (see lockOf and locksTakenBy).

        const auto editorLocks = locksTakenBy ([&] { processor.getPlaybackPosition(); });
        LockRecorder recorder;
        processor.processBlock (buffer, midi);
        for (auto* lock : editorLocks)
            EXPECT_FALSE (recorder.took (lock));

    Spin locks that never reach pthread (juce::SpinLock) are not seen. Under ThreadSanitizer,
    which wraps the same calls, nothing is recorded and isAvailable() is false.
*/
class LockRecorder
{
public:
    LockRecorder() noexcept;
    ~LockRecorder();

    static bool isAvailable() noexcept;

    // clang-format off
    /** Every lock taken, repeats included. */
    std::size_t count() const noexcept        { return acquisitions; }

    /** The distinct locks taken, in the order of their first use. */
    std::vector<const void*> locks() const;

    bool took (const void* lock) const noexcept;

    /** More distinct locks were taken than the recorder keeps (then locks() is incomplete). */
    bool overflowed() const noexcept          { return numDistinct > distinct.size(); }
    // clang-format on

    LockRecorder (const LockRecorder&) = delete;
    LockRecorder& operator= (const LockRecorder&) = delete;

    // Called by the wrapper; not for tests.
    void record (const void* lock) noexcept;
    LockRecorder* enclosing() const noexcept { return previous; }

private:
    std::array<const void*, 64> distinct {};
    std::size_t numDistinct = 0;
    std::size_t acquisitions = 0;
    LockRecorder* previous = nullptr;
};

/** The distinct locks that the call takes on this thread. */
std::vector<const void*> locksTakenBy (const std::function<void()>& call);

/** The identity under which a recorder sees the critical section. */
const void* lockOf (const juce::CriticalSection& section);

} // namespace brolk::test
