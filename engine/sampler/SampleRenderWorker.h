#pragma once

#include "SamplerSound.h"

#include "framework/core/VDQSemaphore.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace halvorand
{

/**
    Renders the sound again off the thread that asked for it. Region changes can come from
    host automation on the audio thread, where a render (allocation, the loader lock, the
    callback chain) must not run: requestRender() only bumps a counter and wakes this thread.
    Requests that pile up meanwhile are served by one render.

    The thread sleeps until it is asked, so an idle instance costs nothing. Besides renders it
    can be asked to tidy: to free renderings that voices have let go (they let one go when they
    start a note with a newer one).
*/
class SampleRenderWorker : private juce::Thread
{
public:
    explicit SampleRenderWorker (SamplerSound& soundToRender);
    ~SampleRenderWorker() override;

    /** Wait-free, lock-free and allocation-free: safe on the audio thread. */
    void requestRender() noexcept;

    /** Asks for the renderings that no voice holds any more to be freed. Lock-free and
        allocation-free: safe on the audio thread. */
    void requestTidy() noexcept;

    /** Blocks until every render requested so far has been done; false on time-out. Any
        thread but this worker's; an offline audio thread may wait here. */
    bool waitUntilRendered (int timeoutMilliseconds) const;

    /** How many times the thread has woken up since it started (for tests). */
    juce::uint64 getNumWakeUps() const noexcept { return wakeUps.load(); }

private:
    void run() override;
    void wake() noexcept;

    SamplerSound& sound;

    // The doorbell: ringing it is lock-free on every platform, so the audio thread may ring.
    VDQ::Semaphore wakeUp;
    std::atomic<bool> wakePending { false };
    std::atomic<juce::uint64> requested { 0 }, served { 0 }, wakeUps { 0 };

    mutable std::mutex servedMutex;
    mutable std::condition_variable servedCondition;

    JUCE_DECLARE_NON_COPYABLE (SampleRenderWorker)
};

} // namespace halvorand
