#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace halvorand
{

/**
    The rendered-sample callback of a component that may come and go while samples are
    rendered on other threads: setting, clearing and calling are serialised, and clearing
    waits for a call in progress, so whatever the function captured may be destroyed as soon
    as the clear returns. The function must not wait for the thread that clears it (the
    editor posts its work to the message thread rather than blocking on it).
*/
class SampleRenderedCallback
{
public:
    using Function = std::function<void (juce::AudioBuffer<float>)>;

    SampleRenderedCallback() = default;

    SampleRenderedCallback& operator= (Function newFunction);

    explicit operator bool() const;

    /** Calls the function, when set, with the buffer (moved: the caller's copy is the function's). */
    void operator() (juce::AudioBuffer<float> rendered) const;

private:
    mutable juce::CriticalSection lock;
    Function function;

    JUCE_DECLARE_NON_COPYABLE (SampleRenderedCallback)
};

} // namespace halvorand
