#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace juce
{

/**
    Base of every processing block: holds the processing settings and switches the block on
    and off with a short linear crossfade between its processed (wet) and unprocessed (dry)
    signal, so that enabling or disabling never clicks.

    A block that overrides one form of process() brings the other in with
    `using VDQProcessorBase::process;`, so that neither hides the other.

    Owners run blocks in place through the non-virtual processBlock(). setEnabled() may be
    called from any thread: the request is stored atomically and applied at the start of the
    next block (or by the next prepare), on the thread that owns the block.
*/
class VDQProcessorBase
{
public:
    VDQProcessorBase();
    virtual ~VDQProcessorBase() = default;

    virtual void prepare (double sampleRate, int maximumBlockSize);
    virtual void prepare (const dsp::ProcessSpec& spec);
    virtual void setBlockSize (int maximumBlockSize);
    virtual void reset();
    virtual void processBlock (const dsp::ProcessContextReplacing<float>& context);
    virtual void setTempo (double beatsPerMinute);
    virtual void setEnabledWithoutFade (bool shouldBeEnabled);
    virtual void setEnabled (bool shouldBeEnabled);
    virtual void processBypassed (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels);
    virtual void processAlignedDry (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels);
    virtual void process (const dsp::ProcessContextReplacing<float>& context);
    virtual void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels);
    virtual void processInPlace (float** data, int numSamples, int numInputChannels, int numOutputChannels);
    virtual void processSample (float& sample, int channel);
    virtual void processWithSidechain (float** input, float** output, float** sidechain, int numSamples,
                                       int numInputChannels, int numOutputChannels, int numSidechainChannels);
    virtual void bypassFadeFinished() {}

    /** The per-block entry through which every owner runs its blocks (in place). */
    void processBlock (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels);

    /** The state the crossfade moves towards, including a request not yet applied. */
    bool isEnabled() const noexcept;

    // clang-format off
    double getSampleRate() const noexcept         { return sampleRate; }
    double getInverseSampleRate() const noexcept  { return inverseSampleRate; }
    int getMaximumBlockSize() const noexcept      { return maximumBlockSize; }
    int getNumChannels() const noexcept           { return numChannels; }
    double getTempo() const noexcept              { return tempo; }
    bool isFading() const noexcept                { return bypassGain.isSmoothing(); }
    // clang-format on

    /** For a block that its owner drives sample by sample and never fades through
        processBlock(): prepare() then keeps the small crossfade scratch of construction
        instead of sizing it to the block (a fade would still work, in short pieces).
        Call before prepare(). */
    void setRunsSampleBySample (bool shouldRunSampleBySample) noexcept { runsSampleBySample = shouldRunSampleBySample; }

    /** Number of ramp steps of a crossfade of the given length at the given rate. */
    static int fadeStepsFor (float fadeSeconds, double rate) noexcept;

protected:
    double sampleRate = 44100.0;
    double inverseSampleRate = 1.0 / 44100.0;
    int maximumBlockSize = 64;
    int numChannels = 2;
    bool enabled = true;
    double tempo = 120.0;
    bool processInactivePath = false;
    float fadeInTime = 0.01f;
    float fadeOutTime = 0.01f;
    SmoothedValue<float, ValueSmoothingTypes::Linear> bypassGain { 1.0f };
    dsp::DelayLine<float, dsp::DelayLineInterpolationTypes::Linear> dryDelay { 22000 };

private:
    enum Request : int
    {
        none,
        enable,
        disable,
        enableWithoutFade,
        disableWithoutFade
    };

    void applyPendingRequest() noexcept;
    void applyEnabled (bool shouldBeEnabled) noexcept;
    int currentFadeSteps() const noexcept;
    template <typename ReadChannel, typename RunWet, typename WriteChannel>
    void crossfade (int numSamples, int channels, bool runDryPath, ReadChannel&& read, RunWet&& runWet, WriteChannel&& write);
    void processInactiveCopy (float** output, int numSamples, int numInputChannels, int numOutputChannels, bool runWetPath);
    void ensureScratchSize (int channels, int samples);

    std::atomic<int> pendingRequest { none };
    std::atomic<bool> requestedEnabled { true };
    bool dryPathPrepared = false;
    bool runsSampleBySample = false;

    // Scratch space of the crossfade and of the inactive path, sized in prepare.
    AudioBuffer<float> mixBuffer, dryBuffer, wetBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQProcessorBase)
};

} // namespace juce
