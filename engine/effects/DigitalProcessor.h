#pragma once

#include "engine/effects/OTTProcessor.h"
#include "engine/effects/WidebandOTTProcessor.h"

#include <atomic>

namespace halvorand::dsp
{

/**
    The push stage ("Push", "paramPush"): upward and downward compression of the whole band
    towards 0 dBFS.

    At Push p the wideband stage lifts every sample whose peak envelope lies below full scale
    by (1 / envelope)^(p / 100) and compresses what goes over full scale at (1 / (1 - p/100
    x 0.99)):1. Push 0 is bit-transparent; Push 100 divides every sample by its envelope and
    holds overs at 100:1.

    A three-band variant (OTTProcessor) is built, prepared, reset and kept in step (its mix
    follows Push / 50), but not run.

    Thread contract: setPush() may be called from any thread: the value is published
    atomically and taken up at the start of the next block (or by prepare), where the stages'
    ramps start. Everything else belongs to the thread that prepares and processes.
*/
class DigitalProcessor : public juce::VDQProcessorBase
{
public:
    DigitalProcessor();
    ~DigitalProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    /** Push in percent, 0..100 (the raw parameter value). Any thread. */
    void setPush (float newPush) noexcept
    {
        push.store (newPush);
        pushPending.store (true);
    }

    // clang-format off
    float getPush() const noexcept          { return push.load(); }

    OTTProcessor& getOTT() noexcept                     { return ott; }
    WidebandOTTProcessor& getWideband() noexcept        { return wideband; }
    // clang-format on

    /** The wideband amount of a push in percent: 1 at 0 %, 0 at 100 % (held to the range). */
    static float amountForPush (float pushPercent) noexcept;

private:
    void applyPendingPush() noexcept;

    OTTProcessor ott;
    WidebandOTTProcessor wideband;

    std::atomic<float> push { 0.0f };
    std::atomic<bool> pushPending { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DigitalProcessor)
};

} // namespace halvorand::dsp
