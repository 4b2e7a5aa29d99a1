#include "SampleRenderedCallback.h"

namespace halvorand
{

SampleRenderedCallback& SampleRenderedCallback::operator= (Function newFunction)
{
    {
        const juce::ScopedLock sl (lock);
        std::swap (function, newFunction);
    }

    // The old function (and what it captured) goes here, outside the lock.
    return *this;
}

SampleRenderedCallback::operator bool() const
{
    const juce::ScopedLock sl (lock);
    return function != nullptr;
}

void SampleRenderedCallback::operator() (juce::AudioBuffer<float> rendered) const
{
    const juce::ScopedLock sl (lock);

    if (function != nullptr)
        function (std::move (rendered));
}

} // namespace halvorand
