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
    stopThread (10000);
}

bool SampleRenderWorker::waitUntilRendered (int timeoutMilliseconds) const
{
    const auto target = requested.load();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMilliseconds);

    while (served.load() < target)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

void SampleRenderWorker::run()
{
    while (! threadShouldExit())
    {
        const auto target = requested.load();

        if (served.load() != target)
        {
            sound.render();
            served = target;
        }
        else
        {
            sound.releaseRetiredRenderings();
        }

        wait (pollIntervalMilliseconds);
    }
}

} // namespace halvorand
