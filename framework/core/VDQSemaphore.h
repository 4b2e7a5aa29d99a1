#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace VDQ
{

/**
    A counting semaphore whose signal is safe on the audio thread on every platform: it adds
    one to the count and, only when a thread sleeps on it, asks the system to wake that thread.
    No lock in user space is taken that the waiting thread could hold (a POSIX semaphore on
    Linux, a Win32 semaphore on Windows). juce::WaitableEvent does not do here: its signal locks
    a std::mutex that the waiting thread locks too, each time it goes to sleep or wakes.

    The platforms differ in this class's source file only.
*/
class Semaphore
{
public:
    Semaphore();
    ~Semaphore();

    /** Adds one to the count and wakes a thread that waits. Lock-free and allocation-free:
        safe on the audio thread. */
    void signal() noexcept;

    /** Takes one from the count, waiting while it is zero. A negative time-out waits for as
        long as it takes; returns false, taking nothing, when the time-out passed first. */
    bool wait (int timeoutMilliseconds = -1) noexcept;

private:
    class Native;
    std::unique_ptr<Native> native;

    JUCE_DECLARE_NON_COPYABLE (Semaphore)
};

} // namespace VDQ
