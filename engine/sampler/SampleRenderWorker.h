#pragma once

#include "SamplerSound.h"

#include <atomic>

namespace halvorand
{

/**
    Renders the sound again off the thread that asked for it. Region changes can come from
    host automation on the audio thread, where a render (allocation, the loader lock, the
    callback chain) must not run: requestRender() only bumps a counter, and this thread picks
    the request up within a few milliseconds. Requests that pile up meanwhile are served by one
    render. Between requests it frees renderings that the voices have let go.
*/
class SampleRenderWorker : private juce::Thread
{
public:
    explicit SampleRenderWorker (SamplerSound& soundToRender);
    ~SampleRenderWorker() override;

    /** Wait-free and allocation-free: safe on the audio thread. */
    void requestRender() noexcept { ++requested; }

    /** Blocks until every render requested so far has been done; false on time-out. */
    bool waitUntilRendered (int timeoutMilliseconds) const;

private:
    void run() override;

    static constexpr int pollIntervalMilliseconds = 5;

    SamplerSound& sound;
    std::atomic<juce::uint64> requested { 0 }, served { 0 };

    JUCE_DECLARE_NON_COPYABLE (SampleRenderWorker)
};

} // namespace halvorand
