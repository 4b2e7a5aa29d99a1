#pragma once

#include "SampleRenderWorker.h"
#include "SamplerSound.h"
#include "Synth3.h"
#include "TestSampler.h"
#include "VoiceSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>

/**
    The sampler: the synthesiser that renders the voices, the sample it plays, and the keyboard
    state that carries the editor's preview note into each block's MIDI.
*/
struct SamplerEngine : public halvorand::VoiceSettingsSource
{
    SamplerEngine();
    ~SamplerEngine() override;

    /** Loads and renders the file at the engine's rate; true when it now plays. The path is
        kept when the load succeeds and when the file does not exist (a later rate change loads
        it once it does); a file that exists but is refused changes nothing (its reason:
        getSound().getLastRefusal()). */
    bool loadSample (juce::String path);

    /** A new engine rate: the sample that is held is resampled to it and rendered again (a
        sample whose file has gone since still plays at the right pitch). */
    void setSampleRate (double newSampleRate);

    /** The region and shape of the rendered sample, as fractions of the file (0..1). Each
        setter may be called from any thread, the audio thread included; the new rendering
        is made on the engine's render worker and reaches the voices through the sound's
        hand-over. */
    void setSampleStart (float fraction);
    void setSampleLength (double fraction);
    void setSampleFadeIn (double fraction);
    void setSampleFadeOut (double fraction);
    void setSampleLoop (double fraction);

    /** Tells the voices that the settings below have changed: each reads them again, in its
        own units, at the start of its next block or note. Safe on any thread, the audio thread
        included: it allocates nothing and takes no lock. */
    void applyVoiceSettings() noexcept;

    std::uint32_t getVoiceSettingsVersion() const noexcept override;
    halvorand::VoiceSettings getVoiceSettings() const noexcept override;

    /** One envelope's settings: times in seconds, sustain 0..1, velocity and amount in percent. */
    struct EnvelopeSettings
    {
        EnvelopeSettings (float attackSeconds, float holdSeconds, float decaySeconds, float sustainLevel,
                          float releaseSeconds, float velocityPercent, float amountPercent) noexcept;

        std::atomic<float> attack, hold, decay, sustain, release, velocity, amount;
    };

    std::function<void (juce::AudioBuffer<float>)> onSampleRendered;

    // The settings that the parameters drive. Any thread may write them while the audio thread
    // reads them, so each is an atomic of its own.
    static constexpr int voiceCount = 5;
    EnvelopeSettings volumeEnvelope { 0.01f, 0.0f, 0.5f, 1.0f, 0.01f, 100.0f, 100.0f };
    std::atomic<float> timeScale { 1.0f };  // on attack, decay and release of all three envelopes
    std::atomic<float> holdScale { 1.0f };  // on the three holds
    EnvelopeSettings pitchEnvelope { 0.01f, 0.0f, 0.5f, 1.0f, 0.01f, 0.0f, 0.0f };
    EnvelopeSettings filterEnvelope { 0.01f, 0.0f, 0.5f, 1.0f, 0.01f, 0.0f, 0.0f };
    std::atomic<bool> keytrack { false };
    std::atomic<float> resonance { 0.707f };
    std::atomic<float> cutoff { 20000.0f };
    std::atomic<float> filterType { 0.0f };  // 0..5, truncated when applied
    std::atomic<bool> glideOn { false };
    std::atomic<float> glideTime { 50.0f };  // ms
    std::atomic<bool> loopOn { false };
    std::atomic<float> pitch { 0.0f };       // semitones
    std::atomic<float> fine { 0.0f };        // cents
    std::atomic<float> metalAmount { 0.0f }; // percent

    std::atomic<double> sampleRate { 44100.0 };

    /** Blocks until the renders asked for by the setters above are done; false on time-out.
        An offline (non-realtime) audio thread waits here, so a bounce is the same every time. */
    bool waitForPendingRender (int timeoutMilliseconds = 5000) const;

    /** Audio thread, after a block in which notes started: voices that started a note have
        let go of the rendering they played before, which the render worker may now free.
        Lock-free and allocation-free; does nothing while no older rendering is kept. */
    void notesStarted() noexcept;

    /** How many times the render worker has woken up (for tests). */
    juce::uint64 getRenderWorkerWakeUps() const noexcept { return renderWorker.getNumWakeUps(); }

    /** The rendering that a voice starting a note plays: lock-free, never null. */
    halvorand::RenderedSample::Ptr getRendered() const noexcept { return sound->getRendered(); }

    halvorand::SamplerSound& getSound() noexcept { return *sound; }
    const halvorand::SamplerSound& getSound() const noexcept { return *sound; }

    /** The full path last given to loadSample. */
    juce::String getSamplePath() const;

    juce::MidiKeyboardState keyboardState;
    halvorand::Synth3 synth;
    vdq::TestSampler testSampler;

private:
    mutable juce::CriticalSection pathLock;
    juce::String samplePath;

    std::atomic<std::uint32_t> settingsVersion { 1 };
    halvorand::SamplerSound::Ptr sound;
    halvorand::SampleRenderWorker renderWorker;

    JUCE_DECLARE_NON_COPYABLE (SamplerEngine)
};
