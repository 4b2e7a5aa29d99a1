#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <array>

namespace halvorand::dsp
{

/**
    One crossover point: a topology-preserving state-variable filter (Butterworth, R2 = sqrt 2)
    that gives high-, band- and low-pass outputs, with a second low-pass stage of the same
    design on its low-pass output (a fourth-order low-pass). Two channels.
*/
class CrossoverSection
{
public:
    struct Outputs
    {
        float highpass, bandpass, lowpass, lowpass4;

        /** lp - R2 bp + hp: the section's all-pass. */
        float allpass() const noexcept { return lowpass - R2 * bandpass + highpass; }
    };

    static constexpr float R2 = 1.4142135f;
    static constexpr int numChannels = 2;

    void setCutoff (double frequency, double sampleRate) noexcept;
    void reset() noexcept;
    void snapToZero() noexcept;
    bool isStateFinite() const noexcept;

    Outputs process (int channel, float x) noexcept
    {
        auto& a1 = s1[(size_t) channel];
        auto& a2 = s2[(size_t) channel];
        Outputs y;
        y.highpass = h * (x - a1 * (g + R2) - a2);
        y.bandpass = y.highpass * g + a1;
        a1 = y.highpass * g + y.bandpass;
        y.lowpass = y.bandpass * g + a2;
        a2 = y.bandpass * g + y.lowpass;

        // The second low-pass stage on the low-pass output.
        auto& b1 = lowS1[(size_t) channel];
        auto& b2 = lowS2[(size_t) channel];
        const auto highpass2 = h * (y.lowpass - b1 * (g + R2) - b2);
        const auto bandpass2 = highpass2 * g + b1;
        b1 = highpass2 * g + bandpass2;
        y.lowpass4 = bandpass2 * g + b2;
        b2 = bandpass2 * g + y.lowpass4;

        return y;
    }

private:
    float g = 0.0f, h = 1.0f;
    std::array<float, numChannels> s1 {}, s2 {}, lowS1 {}, lowS2 {};
};

//==============================================================================
/**
    Splits the signal into three bands at 200 Hz and 800 Hz, runs a hook on each band between
    its smoothed input and output gains, and sums the bands again.

    The low band is a fourth-order low-pass at 200 Hz; the rest (the 200 Hz all-pass minus the
    low band) is split again at 800 Hz into the mid band (fourth-order low-pass) and the high
    band. A band's input gain and hook run only while its switch is not 0.

    Thread contract: settings before prepare or on the processing thread. prepare() sizes the
    band buffers (two channels); a longer block runs in pieces, extra channels pass untouched.
*/
class ThreeBandMultibandProcessor : public juce::VDQProcessorBase
{
public:
    static constexpr int numBands = 3;
    static constexpr int numChannelsHeld = CrossoverSection::numChannels;

    ThreeBandMultibandProcessor();
    ~ThreeBandMultibandProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;

    /** The same crossover (its own filters), bands summed without gains or hooks: the dry
        signal with the crossover's phase. */
    void processAlignedDry (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;
    void bypassFadeFinished() override;

    // Hooks for derived stages; each band hook works in place on its band's samples.
    virtual void preProcess (float** data, int numSamples, int channels);
    virtual void postProcess (float** data, int numSamples, int channels);
    virtual void processBand1 (float** band, int numSamples, int channels);
    virtual void processBand2 (float** band, int numSamples, int channels);
    virtual void processBand3 (float** band, int numSamples, int channels);

    /** Gains in dB of a band (0..2) before and after its hook; -100 dB or less is silence. */
    void setBandInputGain (int band, float decibels) noexcept;
    void setBandGain (int band, float decibels) noexcept;

    /** A band's switch: 0 skips its input gain and hook. */
    void setBandSwitch (int band, float value) noexcept;

    static constexpr float lowCrossover = 200.0f;
    static constexpr float highCrossover = 800.0f;

private:
    using Smoothers = std::array<juce::LinearSmoothedValue<float>, numChannelsHeld>;

    static void setTargets (Smoothers& smoothers, float decibels) noexcept;
    void split (CrossoverSection& low, CrossoverSection& high, float* const* data, int offset, int numSamples, int channels) noexcept;
    void guardFilters() noexcept;

    std::array<float, numBands> bandSwitches { 1.0f, 1.0f, 1.0f };
    std::array<Smoothers, numBands> bandInputGains, bandOutputGains;
    std::array<CrossoverSection, 6> filters;
    std::array<juce::AudioBuffer<float>, numBands> bands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreeBandMultibandProcessor)
};

} // namespace halvorand::dsp
