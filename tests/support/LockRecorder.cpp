#include "LockRecorder.h"

#include <atomic>

#include <dlfcn.h>
#include <pthread.h>

#if defined(__SANITIZE_THREAD__)
#define BROLK_LOCKS_WRAPPED 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BROLK_LOCKS_WRAPPED 0
#endif
#endif

#ifndef BROLK_LOCKS_WRAPPED
#define BROLK_LOCKS_WRAPPED 1
#endif

namespace
{
thread_local brolk::test::LockRecorder* innermost = nullptr;

#if BROLK_LOCKS_WRAPPED
using LockFunction = int (*) (pthread_mutex_t*);

// Resolved on first use, not through a function-local static: its guard may itself lock a
// mutex, which would come straight back here.
std::atomic<LockFunction> nextLock { nullptr };

LockFunction resolveNextLock() noexcept
{
    auto function = nextLock.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        function = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        nextLock.store (function, std::memory_order_release);
    }

    return function;
}
#endif
} // namespace

#if BROLK_LOCKS_WRAPPED
// Every pthread_mutex_lock of the process comes here: the project's code and JUCE's are linked
// against it directly, the shared libraries (libstdc++ among them) find it first because the
// executable exports it. A try-lock never waits, so it is left alone.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    for (auto* recorder = innermost; recorder != nullptr; recorder = recorder->enclosing())
        recorder->record (mutex);

    return resolveNextLock() (mutex);
}
#endif

namespace brolk::test
{

LockRecorder::LockRecorder() noexcept
    : previous (innermost)
{
    innermost = this;
}

LockRecorder::~LockRecorder()
{
    innermost = previous;
}

bool LockRecorder::isAvailable() noexcept
{
    return BROLK_LOCKS_WRAPPED != 0;
}

void LockRecorder::record (const void* lock) noexcept
{
    ++acquisitions;

    if (took (lock))
        return;

    if (numDistinct < distinct.size())
        distinct[numDistinct] = lock;

    ++numDistinct;
}

bool LockRecorder::took (const void* lock) const noexcept
{
    for (std::size_t i = 0; i < std::min (numDistinct, distinct.size()); ++i)
        if (distinct[i] == lock)
            return true;

    return false;
}

std::vector<const void*> LockRecorder::locks() const
{
    // Not braces: two pointers would make a list of the two.
    return std::vector<const void*> (distinct.begin(), distinct.begin() + (std::ptrdiff_t) std::min (numDistinct, distinct.size()));
}

std::vector<const void*> locksTakenBy (const std::function<void()>& call)
{
    LockRecorder recorder;
    call();
    return recorder.locks(); // allocating takes none of pthread's mutexes
}

const void* lockOf (const juce::CriticalSection& section)
{
    const auto taken = locksTakenBy ([&section] { const juce::ScopedLock sl (section); });
    return taken.size() == 1 ? taken.front() : nullptr;
}

} // namespace brolk::test
