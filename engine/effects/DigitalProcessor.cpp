/*
 * Carries the push setting from any thread into two compression stages: a setter publishes the
 * value and raises a flag, and the next block or prepare clears it and hands the clamped percent
 * to both. Both stages are prepared and reset together, but blocks run only the wideband one.
 */
#include "DigitalProcessor.h"

#include <cmath>

namespace halvorand::dsp
{

DigitalProcessor::DigitalProcessor()
{
    applyPendingPush();
}

DigitalProcessor::~DigitalProcessor() = default;

namespace
{
float heldPercent (float percent) noexcept
{
    return std::isnan (percent) ? 0.0f : juce::jlimit (0.0f, 100.0f, percent);
}
} // namespace

float DigitalProcessor::amountForPush (float pushPercent) noexcept
{
    return 1.0f - heldPercent (pushPercent) / 100.0f;
}

void DigitalProcessor::applyPendingPush() noexcept
{
    // Clearing the flag while reading it means that a push set after this point still leaves the
    // flag raised for the next block.
    if (! pushPending.exchange (false))
        return;

    const auto percent = heldPercent (push.load());
    // The mix is twice the push share: 50 % gives 1, 100 % gives 2.
    ott.setMix (percent / 50.0f);
    wideband.setAmount (amountForPush (percent));
}

void DigitalProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);

    // Taken up first, so that the ramps start prepared at the current push.
    applyPendingPush();

    ott.prepare (spec);
    wideband.prepare (spec);
}

void DigitalProcessor::reset()
{
    juce::VDQProcessorBase::reset();
    ott.reset();
    wideband.reset();
}

void DigitalProcessor::process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    applyPendingPush();
    wideband.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
}

} // namespace halvorand::dsp
