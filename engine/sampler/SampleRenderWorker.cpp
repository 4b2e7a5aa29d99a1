#include "SampleRenderWorker.h"

namespace halvorand
{

SampleRenderWorker::SampleRenderWorker (SamplerSound& soundToRender)
    : juce::Thread ("Brolk sample renderer"), sound (soundToRender)
{
    startThread();
}

SampleRenderWorker::~SampleRenderWorker()
{
    signalThreadShouldExit();
    wakeUp.signal();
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
        wakeUp.signal();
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
        wakeUp.wait();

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
