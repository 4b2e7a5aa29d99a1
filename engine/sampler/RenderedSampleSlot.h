#pragma once

#include "RenderedSample.h"

#include <atomic>
#include <vector>

namespace halvorand
{

/**
    Hands finished renderings from the thread that makes them to the voices.

    Readers take the current rendering with one atomic load of a shared pointer: no copy of
    the samples, no allocation, no wait for the loader. The slot keeps every rendering it has
    published alive until a release on the publishing side finds no reader holding it any
    more, so a voice that drops the last reader's reference never frees samples on the
    audio thread. Publishing and releasing belong to one thread at a time (the owner's lock).
*/
class RenderedSampleSlot
{
public:
    RenderedSampleSlot();

    /** The latest rendering; never null (an empty one before the first publish). */
    RenderedSample::Ptr current() const noexcept;

    /** Makes the rendering current. Throws std::bad_alloc and publishes nothing when its
        keep-alive entry cannot be allocated. */
    void publish (RenderedSample::Ptr rendering);

    /** Frees the retired renderings that no reader holds any more. */
    void releaseRetired();

    /** How many renderings are kept alive, the current one included. Any thread, the audio
        thread included (a counter kept beside the list). */
    size_t getNumKeptAlive() const noexcept { return numKeptAlive.load(); }

private:
    RenderedSample::Ptr latest;
    std::vector<RenderedSample::Ptr> keptAlive;
    std::atomic<size_t> numKeptAlive { 0 };

    JUCE_DECLARE_NON_COPYABLE (RenderedSampleSlot)
};

} // namespace halvorand
