#if defined(_WIN32)
// <windows.h>, set up as JUCE sets it up for its own modules.
#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#endif

#include "VDQSemaphore.h"

#if JUCE_WINDOWS
#include <climits>
#elif JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <ctime>
#include <semaphore.h>
#else
#error "VDQ::Semaphore has no lock-free form for this platform yet"
#endif

namespace VDQ
{

#if JUCE_WINDOWS
// ReleaseSemaphore raises the count in the kernel and readies a waiting thread; it takes no
// lock that a thread of this process holds.
class Semaphore::Native
{
public:
    Native() : handle (CreateSemaphoreW (nullptr, 0, LONG_MAX, nullptr)) { jassert (handle != nullptr); }

    ~Native()
    {
        if (handle != nullptr)
            CloseHandle (handle);
    }

    void signal() noexcept { ReleaseSemaphore (handle, 1, nullptr); }

    bool wait (int timeoutMilliseconds) noexcept
    {
        const auto timeout = timeoutMilliseconds < 0 ? INFINITE : (DWORD) timeoutMilliseconds;
        return WaitForSingleObject (handle, timeout) == WAIT_OBJECT_0;
    }

private:
    HANDLE handle;

    JUCE_DECLARE_NON_COPYABLE (Native)
};

#else
// sem_post is an atomic increment and, only when a thread sleeps on the semaphore, a futex
// wake. A timed wait follows the wall clock (sem_timedwait's deadline).
class Semaphore::Native
{
public:
    Native()
    {
        [[maybe_unused]] const auto result = sem_init (&semaphore, 0, 0);
        jassert (result == 0);
    }

    ~Native() { sem_destroy (&semaphore); }

    void signal() noexcept { sem_post (&semaphore); }

    bool wait (int timeoutMilliseconds) noexcept
    {
        if (timeoutMilliseconds < 0)
        {
            while (sem_wait (&semaphore) != 0)
                if (errno != EINTR)
                    return false;

            return true;
        }

        timespec deadline {};
        clock_gettime (CLOCK_REALTIME, &deadline);
        deadline.tv_sec += timeoutMilliseconds / 1000;
        deadline.tv_nsec += (long) (timeoutMilliseconds % 1000) * 1000000L;

        if (deadline.tv_nsec >= 1000000000L)
        {
            ++deadline.tv_sec;
            deadline.tv_nsec -= 1000000000L;
        }

        while (sem_timedwait (&semaphore, &deadline) != 0)
            if (errno != EINTR)
                return false;

        return true;
    }

private:
    sem_t semaphore;

    JUCE_DECLARE_NON_COPYABLE (Native)
};
#endif

Semaphore::Semaphore()
    : native (std::make_unique<Native>())
{
}

Semaphore::~Semaphore() = default;

void Semaphore::signal() noexcept
{
    native->signal();
}

bool Semaphore::wait (int timeoutMilliseconds) noexcept
{
    return native->wait (timeoutMilliseconds);
}

} // namespace VDQ
