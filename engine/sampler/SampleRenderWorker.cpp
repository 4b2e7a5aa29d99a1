#include "SampleRenderWorker.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <semaphore.h>
#endif

namespace halvorand
{

/**
    The worker's doorbell. Ringing it must be safe on the audio thread: a POSIX semaphore's
    post is an atomic increment and, only when the worker sleeps, a futex wake, with no lock
    that the worker could hold. Elsewhere JUCE's event stands in.
*/
class SampleRenderWorker::WakeUp
{
public:
    // clang-format off
   #if JUCE_LINUX || JUCE_BSD
    WakeUp()                 { sem_init (&semaphore, 0, 0); }
    ~WakeUp()                { sem_destroy (&semaphore); }
    void ring() noexcept     { sem_post (&semaphore); }
    // clang-format on

    void sleep() noexcept
    {
        while (sem_wait (&semaphore) != 0 && errno == EINTR)
        {}
    }

private:
    sem_t semaphore;
    // clang-format off
   #else
    void ring() noexcept     { event.signal(); }
    void sleep() noexcept    { event.wait (-1); }
    // clang-format on

private:
    juce::WaitableEvent event;
#endif
};

SampleRenderWorker::SampleRenderWorker (SamplerSound& soundToRender)
    : juce::Thread ("Brolk sample renderer"), sound (soundToRender), wakeUp (std::make_unique<WakeUp>())
{
    startThread();
}

SampleRenderWorker::~SampleRenderWorker()
{
    signalThreadShouldExit();
    wakeUp->ring();
    stopThread (10000);
}

void SampleRenderWorker::requestRender() noexcept
{
    ++requested;
    wake();
}

void SampleRenderWorker::requestTidy() noexcept
{
    wake();
}

void SampleRenderWorker::wake() noexcept
{
    // One ring per sleep is enough: the worker clears the flag before it looks at the requests,
    // so a request made after that rings again.
    if (! wakePending.exchange (true))
        wakeUp->ring();
}

bool SampleRenderWorker::waitUntilRendered (int timeoutMilliseconds) const
{
    const auto target = requested.load();
    std::unique_lock<std::mutex> lock (servedMutex);

    return servedCondition.wait_for (lock, std::chrono::milliseconds (juce::jmax (0, timeoutMilliseconds)),
                                     [this, target] { return served.load() >= target; });
}

void SampleRenderWorker::run()
{
    for (;;)
    {
        wakeUp->sleep();

        if (threadShouldExit())
            return;

        ++wakeUps;
        wakePending = false;

        const auto target = requested.load();

        if (served.load() != target)
        {
            // Publishing the new rendering also frees the ones that no voice holds.
            sound.render();

            {
                const std::lock_guard<std::mutex> lock (servedMutex);
                served = target;
            }

            servedCondition.notify_all();
        }
        else
        {
            sound.releaseRetiredRenderings();
        }
    }
}

} // namespace halvorand
