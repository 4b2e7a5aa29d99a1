#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <atomic>

namespace halvorand
{

/** A resonant multimode filter block (types 0..5: LP12, LP24, HP12, HP24, BP12, BP24). Until
    its filter exists it passes the signal through. */
class FilterProcessor : public juce::VDQProcessorBase
{
public:
    FilterProcessor();
    ~FilterProcessor() override;

    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    /** All setters: any thread. */
    void setCutoff (float hertz) noexcept       { cutoff.store (hertz); }
    void setType (int newType) noexcept         { type.store (newType); }
    void setResonance (float quality) noexcept  { resonance.store (quality); }

    float getCutoff() const noexcept            { return cutoff.load(); }
    int getType() const noexcept                { return type.load(); }
    float getResonance() const noexcept         { return resonance.load(); }

private:
    std::atomic<float> cutoff { 20000.0f };
    std::atomic<int> type { 0 };
    std::atomic<float> resonance { 0.707f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterProcessor)
};

} // namespace halvorand
