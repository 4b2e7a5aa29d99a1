#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <atomic>

namespace halvorand
{

/**
    The erosion stage: the whole signal passes through a short delay whose read position is
    moved by band-passed white noise, which gives a grainy, eroded sound. The output is the
    delayed signal only (no dry part): the stage delays the audio by floor(rate / 200) + 1
    samples (5 ms and one sample; 241 at 48 kHz) at every depth, so the instrument reports that
    delay to the host as its latency. At depth 0 the output is exactly the input that many
    samples late.

    The read position lies (floor(rate / 200) + noise x 0.003 x depth x rate) samples behind the
    sample last written: at the largest depth (0.1) a noise value of 1 moves it by 0.3 ms. The
    noise band-pass centre is held below 0.45 x the rate, so the filter stays stable at any rate,
    and a modulation that is not a finite number falls back to the fixed delay.

    Thread contract: the setters and updateFilter() may be called from any thread; they publish
    the values atomically, and the audio thread designs the band-pass from them at the start of
    its next block (or the next prepare does). The delay buffers are made in prepare.

    The noise runs only while it is heard: at depth 0 it waits, and goes on from where it was
    when the depth rises again.
*/
class ErosionProcessor : public juce::VDQProcessorBase
{
public:
    ErosionProcessor();
    ~ErosionProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    /** Noise band-pass centre in Hz; a value that is not a positive number is ignored. Any thread. */
    void setFrequency (float hertz) noexcept;
    // clang-format off
    float getFrequency() const noexcept           { return frequency.load(); }

    /** Noise band-pass quality; a value that is not a positive number is ignored. Any thread. */
    void setQ (float quality) noexcept;
    float getQ() const noexcept                   { return q.load(); }

    /** Modulation depth (0..0.1 from the "Noise - Amount" knob). Any thread. */
    void setDepth (float newDepth) noexcept;
    float getDepth() const noexcept               { return depth.load(); }

    /** Share of the delayed output written back into the delay, 0..0.99 (0 in the
        instrument). Any thread. */
    void setFeedback (float share) noexcept;
    float getFeedback() const noexcept            { return feedback.load(); }

    /** Designs the noise band-pass from the current centre and Q. Any thread. */
    void updateFilter() noexcept;

    /** The centre and Q that the band-pass was last asked to take. */
    float getFilterFrequency() const noexcept     { return designedFrequency.load(); }
    float getFilterQ() const noexcept             { return designedQ.load(); }
    // clang-format on

    /** Restarts the noise generator from a seed, so that a run can be repeated. Call it
        between blocks, on the processing thread. (Construction seeds it randomly.) */
    void setNoiseSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    /** The delay of the stage at the prepared rate, in samples. */
    int getLatencySamples() const noexcept { return latencySamplesFor (sampleRate); }

    /** The band's Q for "Noise - Width" (0.1..2.5): 20 (narrow) at 0.1, falling in a straight
        line to 0.3 (wide) at 2.5. The engine sets the stage with it and the editor draws the
        band with it. */
    static float qForNoiseWidth (float noiseWidth) noexcept;

    /** floor(rate / 200) + 1: 221 at 44.1 kHz, 241 at 48 kHz, 481 at 96 kHz. */
    static int latencySamplesFor (double rate) noexcept;

    /** The centre that the band-pass is designed at: the asked frequency, held below
        0.45 x the rate (and above 1 Hz). */
    static double bandPassCentreFor (double frequency, double rate) noexcept;

    /** The noise band-pass at a rate: JUCE's band-pass at the held centre and the Q given. The
        stage designs its filter with it, and the editor draws the band from it. */
    static juce::IIRCoefficients designBandPass (double frequency, double q, double rate) noexcept;

private:
    struct BandPass
    {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;

        /** Transposed direct form II; outputs within 1e-8 of 0 become 0. */
        float process (float x) noexcept;
        void resetState() noexcept { s1 = s2 = 0.0f; }
    };

    void designFilter() noexcept;
    void applyPendingDesign() noexcept;
    void allocateBuffers();
    void advanceWriteIndex (int numSamples) noexcept;
    void processFixedDelay (float** output, int numSamples, int channels) noexcept;
    void processModulated (float** output, int numSamples, int channels, float modulationDepth) noexcept;

    std::atomic<float> depth { 0.0f };
    std::atomic<float> frequency { 5450.0f };
    std::atomic<float> q { 0.3f };
    std::atomic<float> designedFrequency { 5450.0f };
    std::atomic<float> designedQ { 0.3f };
    std::atomic<float> feedback { 0.0f };

    float appliedFrequency = 0.0f, appliedQ = 0.0f;
    juce::Random random;
    BandPass bandPass;

    // Two channels of floor(rate) + 1 samples: about one second of input history.
    juce::AudioBuffer<float> delayBuffer;
    int writeIndex = 0;
    int zeroRun = 0; // how many of the samples written last (up to the whole delay) were +0

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ErosionProcessor)
};

} // namespace halvorand
