#pragma once

#include "framework/core/VDQProcessorBase.h"
#include "framework/dsp/VDQEnvelopeDetector.h"

#include <array>

namespace VDQ
{

/**
    A bell or shelf whose gain follows the level of a detector band: by how many dB the band
    exceeds the threshold, limited to the range (a negative range cuts, a positive one boosts).

    The detector band is either the band between the two edges of the bell (a Butterworth
    high-pass and low-pass) or, in side-chain shelf mode, what a -50 dB bell or shelf removes.
    Coefficients are assigned into objects made at construction, so processing allocates
    nothing. Two channels at most.
*/
class DynamicEQProcessor : public juce::VDQProcessorBase
{
public:
    enum Type : int
    {
        lowShelf = 1,
        bell = 2,
        highShelf = 3
    };
    enum SidechainSource : int
    {
        ownInput = 0,
        firstSidechainChannel = 1,
        sameSidechainChannel = 2
    };

    DynamicEQProcessor();
    ~DynamicEQProcessor() override = default;

    using juce::VDQProcessorBase::prepare;
    using juce::VDQProcessorBase::process;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;

    /** One sample of channel 0 or 1; sampleIndex picks the side-chain sample. */
    float processDynamicSample (float x, int sampleIndex, int channel) noexcept;

    void updateSidechainFilters() noexcept;
    void updateMainFilter() noexcept;

    void setAttackMs (float ms);
    void setReleaseMs (float ms);

    // clang-format off
    /** 1 low shelf, 3 high shelf, any other value bell. */
    void setType (int newType) noexcept                { type = newType; }
    void setFrequency (float hz) noexcept;
    void setQ (float newQ) noexcept;
    void setThreshold (float dB) noexcept              { threshold = dB; }
    void setRange (float dB) noexcept                  { range = dB; }
    void setStaticGain (float dB) noexcept             { staticGain = dB; }
    void setListen (bool shouldListen) noexcept        { listen = shouldListen; }
    void setExternalSidechain (bool useSidechain) noexcept { externalSidechain = useSidechain; }
    void setSidechainShelfMode (bool useShelf) noexcept    { sidechainShelfMode = useShelf; }
    void setDirty() noexcept                           { dirty = true; }

    /** Attaches the side-chain channels that the external side-chain reads (the owner keeps
        them alive while processing); nullptr detaches. */
    void setSidechain (const float* const* channels, int channelCount, int sourceMode) noexcept;

    int getType() const noexcept                       { return type; }
    float getFrequency() const noexcept                { return frequency; }
    float getQ() const noexcept                        { return q; }
    float getThreshold() const noexcept                { return threshold; }
    float getLinearGain() const noexcept               { return linearGain; }
    float getEnvelopeState (int channel) const noexcept { return envelopeState[(size_t) channel]; }
    juce::VDQAttRelEnvelope& getEnvelope (int channel) noexcept { return envelopes[(size_t) channel]; }
    // clang-format on

private:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using Filter = juce::dsp::IIR::Filter<float>;

    /** Two filters (one per channel) sharing one coefficient object. */
    struct FilterPair
    {
        FilterPair();
        void reset() noexcept
        {
            for (auto& f : filters)
                f.reset();
        }

        Coefficients::Ptr coefficients;
        std::array<Filter, 2> filters;
    };

    float followEnvelope (float over, int channel) noexcept;
    std::array<float, 6> designShelfOrBell (float hz, float quality, float gain) const noexcept;

    int type = bell;
    float frequency = 16.0f;
    float q = 0.707f;
    float threshold = 0.0f;
    float range = 0.0f;
    float staticGain = 0.0f;
    float linearGain = 1.0f;
    std::array<float, 2> envelopeState { 1.0e-25f, 1.0e-25f };
    bool listen = false;
    bool externalSidechain = false;
    const float* const* sidechain = nullptr;
    int numSidechainChannels = 0;
    int sidechainSourceMode = ownInput;
    bool sidechainShelfMode = false;
    bool dirty = true;

    juce::LinearSmoothedValue<float> frequencySmoother { 16.0f }, qSmoother { 0.707f };
    std::array<juce::VDQAttRelEnvelope, 2> envelopes { juce::VDQAttRelEnvelope (0.1f, 5.0f, 44100.0, 1000.0f),
                                                       juce::VDQAttRelEnvelope (0.1f, 5.0f, 44100.0, 1000.0f) };

    FilterPair main, detectorShelf, detectorHighPass, detectorLowPass;

    // The main filter is redesigned every sample; these skip the design when nothing moved.
    std::array<float, 3> mainDesign { -1.0f, -1.0f, -1.0f };
    int mainDesignType = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicEQProcessor)
};

} // namespace VDQ
