#pragma once

#include "FilterProcessor.h"

#include "framework/dsp/TargetRatioEnvelope.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace vdq
{

/** The test sampler's filter: the voice filter with the stereo filter's slower 50 ms ramp. */
class TestSamplerFilterProcessor : public halvorand::FilterProcessor
{
public:
    TestSamplerFilterProcessor() : halvorand::FilterProcessor (0.05f) {}
};

/** The test sampler's one sound: the whole sample, shared with the instrument's own sound
    (the same decoded and resampled buffer, not a copy). */
class TestSamplerSound : public juce::SynthesiserSound
{
public:
    using Buffer = std::shared_ptr<const juce::AudioBuffer<float>>;

    // clang-format off
    bool appliesToNote (int) override    { return true; }
    bool appliesToChannel (int) override { return true; }

    /** Takes the sample as the instrument's sound holds it at the engine rate. */
    void setSample (Buffer fullBuffer);

    Buffer getRendered() const           { return std::atomic_load (&rendered); }
    bool isLoaded() const noexcept       { return loaded.load(); }
    // clang-format on

private:
    Buffer rendered { std::make_shared<const juce::AudioBuffer<float>>() };
    std::atomic<bool> loaded { false };
};

/** A plain voice: linear-interpolated playback of channel 0 of the whole sample, one
    target-ratio envelope and a low-pass filter. */
class TestSamplerVoice : public juce::SynthesiserVoice
{
public:
    TestSamplerVoice();

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;
    void setCurrentPlaybackSampleRate (double newRate) override;

    // clang-format off
    /** Any thread. */
    void setCutoff (float hertz) noexcept  { cutoff.store (hertz); }
    float getCutoff() const noexcept       { return cutoff.load(); }
    // clang-format on

    static constexpr int rootNote = 60;

private:
    int lastNote = -1;
    std::atomic<float> cutoff { 20000.0f };
    TestSamplerSound::Buffer sample;
    double readPosition = 0.0;
    float gain = 1.0f;
    juce::TargetRatioEnvelope envelope;
    double ratio = 1.0;
    double pitchOffset = 0.0;
    TestSamplerFilterProcessor filter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestSamplerVoice)
};

/**
    A second, simpler sampler of twenty voices with voice stealing. It follows the
    instrument's sample, rate and cutoff, but is given no notes and is not heard.
*/
class TestSampler : public juce::Synthesiser
{
public:
    TestSampler();

    TestSamplerSound& getTestSound() const;

    /** Any thread, the audio thread included: the cutoff of every voice. Takes no lock (the
        voices are kept from construction, not fetched under the synthesiser's lock). */
    void setCutoff (float hertz) noexcept;

    static constexpr int voiceCount = 20;

private:
    std::array<TestSamplerVoice*, voiceCount> testVoices {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestSampler)
};

} // namespace vdq
