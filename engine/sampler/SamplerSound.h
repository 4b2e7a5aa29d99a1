#pragma once

#include "RenderedSampleSlot.h"
#include "SampleFile.h"

#include <atomic>
#include <functional>

namespace halvorand
{

/**
    The instrument's one synthesiser sound: it holds the loaded sample at the engine's rate
    and renders the region that the voices play.

    Loads, rate changes and renders are serialised by the sound's loader lock, which the audio
    thread never takes. Each render publishes a new immutable RenderedSample (buffer and loop
    start together); voices take it with getRendered() when a note starts. A file that cannot
    be used, or memory that runs out while one loads, leaves the sound exactly as it was.
*/
class SamplerSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SamplerSound>;

    SamplerSound();
    ~SamplerSound() override;

    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }

    /** Reads the file, resamples it to the engine rate and renders it. Returns false, and
        changes nothing but the refusal's reason, when the file is refused (see readSampleFile). */
    bool loadFile (const juce::File& file, double engineSampleRate);

    /** Resamples the file that is held to a new engine rate (the file itself is not read
        again) and renders it. Without a loaded file only the rate is kept; at the rate the
        sample is held at already nothing changes (voices may still hold the rendering, beside
        which a new one would pass the bound). The sample and its rendering at the old rate
        are let go of first, so that the change holds no more than a load at the new rate (call
        it while no voice holds the rendering, as a prepare at a new rate does). When the
        sample's copies would pass maximumHeldSampleBytes at the new rate, or memory runs out,
        the sound plays silence (with the reason as its refusal) and returns false; a later
        rate that fits brings the sample back. */
    bool setEngineSampleRate (double engineSampleRate);

    /** Why the last load or rate change was refused ("The sample is too long: ..."), for the
        user to see; empty after one that succeeded. Any thread. */
    juce::String getLastRefusal() const;

    /** A refusal made before the file reached the sound (a path that may not be opened) becomes
        the last refusal, so that the reason shown is never an older one. Any thread. */
    void setLastRefusal (const juce::String& reason);

    /** Rebuilds the rendering from the full sample and the region settings; does nothing
        before the first successful load. */
    void render();

    /** The region settings, clamped to 0..1. Lock-free: any thread, the audio thread
        included, may set them; they take effect at the next render. */
    void setStart (float fraction) noexcept;
    void setLength (double fraction) noexcept;
    void setFadeIn (double fraction) noexcept;
    void setFadeOut (double fraction) noexcept;
    void setLoop (double fraction) noexcept;
    SampleRegion getRegion() const noexcept;

    /** The current rendering; lock-free and allocation-free, never null. */
    RenderedSample::Ptr getRendered() const noexcept { return rendered.current(); }

    bool isLoaded() const noexcept { return loaded.load(); }
    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** The whole sample at the engine rate, before region and fades; shared, never null. */
    std::shared_ptr<const juce::AudioBuffer<float>> getFullBuffer() const;

    /** Makes a finished rendering the current one, as a render does but without calling
        onSampleRendered (for tests that hand the voices renderings of their own). */
    void publishRendering (RenderedSample::Ptr rendering);

    /** Frees renderings that no voice plays any more (call it off the audio thread). */
    void releaseRetiredRenderings();

    /** Whether renderings older than the current one are still kept (a voice may hold them).
        Lock-free: any thread, the audio thread included. */
    bool hasRetiredRenderings() const noexcept { return rendered.getNumKeptAlive() > 1; }

    /** Receives a copy of every new rendering, on the thread that rendered it, in order.
        Set it before the sound is shared with other threads. */
    std::function<void (juce::AudioBuffer<float>)> onSampleRendered;

private:
    bool renderLocked();

    /** The end of a load (with the new file) and of a rate change (without, on the file held):
        resamples to the engine rate; a sample that resamples to nothing is refused and changes
        nothing. Otherwise the sound takes the file, the sample and the rate, clears the refusal
        and renders. Memory that runs out refuses it as such. The caller holds the loader lock. */
    bool adoptAtRateLocked (std::optional<SampleFile> newFile, double engineSampleRate);

    /** Keeps the reason as the last refusal and returns false, for the refusing caller to return. */
    bool refuseLocked (const juce::String& reason);

    mutable juce::CriticalSection loaderLock;
    SampleFile file; // as read; kept for rate changes

    // The whole sample at the engine rate, two channels.
    std::shared_ptr<const juce::AudioBuffer<float>> fullBuffer { std::make_shared<const juce::AudioBuffer<float>>() };
    RenderedSampleSlot rendered;
    juce::String lastRefusal;

    static inline const juce::String outOfMemory { "There is not enough memory for the sample." };

    std::atomic<bool> loaded { false };
    std::atomic<double> sampleRate { 44100.0 };

    std::atomic<float> start { 0.0f };
    std::atomic<double> length { 1.0 }, fadeIn { 0.0 }, fadeOut { 0.0 }, loop { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerSound)
};

} // namespace halvorand
