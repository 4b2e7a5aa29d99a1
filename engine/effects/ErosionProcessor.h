#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <atomic>

namespace halvorand
{

/**
    The erosion stage: band-passed noise moves the read position of a short delay. Until the
    delay exists it passes the signal through.

    The band-pass settings take effect when updateFilter() designs the filter from them.
*/
class ErosionProcessor : public juce::VDQProcessorBase
{
public:
    ErosionProcessor();
    ~ErosionProcessor() override;

    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    // clang-format off
    /** Noise band-pass centre in Hz. Any thread. */
    void setFrequency (float hertz) noexcept      { frequency.store (hertz); }
    float getFrequency() const noexcept           { return frequency.load(); }

    /** Noise band-pass quality. Any thread. */
    void setQ (float quality) noexcept            { q.store (quality); }
    float getQ() const noexcept                   { return q.load(); }

    /** Modulation depth (0..0.1 from the "Noise - Amount" knob). Any thread. */
    void setDepth (float newDepth) noexcept       { depth.store (newDepth); }
    float getDepth() const noexcept               { return depth.load(); }

    /** Designs the noise band-pass from the current centre and Q. Any thread. */
    void updateFilter() noexcept;

    /** The centre and Q that the band-pass was last designed with. */
    float getFilterFrequency() const noexcept     { return designedFrequency.load(); }
    float getFilterQ() const noexcept             { return designedQ.load(); }
    // clang-format on

private:
    std::atomic<float> depth { 0.0f };
    std::atomic<float> frequency { 5450.0f };
    std::atomic<float> q { 0.3f };
    std::atomic<float> designedFrequency { 5450.0f };
    std::atomic<float> designedQ { 0.3f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ErosionProcessor)
};

} // namespace halvorand
