#pragma once

#include "PlaybackPosition.h"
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
        kept when the load succeeds, and when the file does not exist or this user may not read
        it (a later prepare loads it once it can); a file that exists but is refused changes
        nothing (its reason: getSound().getLastRefusal()). */
    bool loadSample (juce::String path);

    /** loadSample for the file that a path as a state or the editor wrote it names here (see
        resolveSample): path is that file, written the path that named it. A rate change looks
        for the file that written names again, so that a sample that was missing plays from
        the first prepare that finds it, wherever written lets it lie. */
    bool loadSample (juce::String path, juce::String written);

    /** The file whose samples are held has a new name (an import moved its copy into place
        once it was accepted): the path and the file held follow it, and nothing is read again.
        Nothing changes unless from is the file held. */
    void sampleFileMoved (const juce::String& from, const juce::String& to);

    /** The file that a sample path, as a state, a preset or the editor writes it, names on this
        machine now: resolveSamplePath over the installed samples folder (absolute, below the
        factory folder, or re-rooted from another machine's layout). File() while there is none
        that may be opened. The one resolver of a load and of a rate change. Any thread. */
    static juce::File resolveSample (const juce::String& written);

    /** A new engine rate. When the path as written now names a file other than the one whose
        samples are held (it was missing or could not be read when it was chosen, and can be
        now), that file is loaded at the new rate, so that what plays is what the path names.
        Otherwise, or when it is refused, the sample that is held is resampled to the rate and
        rendered again (a sample whose file has gone since still plays at the right pitch) and
        the path is kept; at the rate it is held at already nothing is made again. Called in
        the host's prepare, after the synthesiser's: no audio runs and, when the rate changes,
        the voices have let go of the rendering, so the copies at the old rate are freed before
        the new ones are made. */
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

    //==============================================================================
    /** One envelope's settings: times in seconds, sustain 0..1, velocity and amount in percent. */
    struct EnvelopeSettings
    {
        explicit EnvelopeSettings (const halvorand::EnvelopeValues& initial) noexcept;

        std::atomic<float> attack, hold, decay, sustain, release, velocity, amount;
    };

    /** The settings that the parameters drive, in the engine's units. Any thread may write them
        while the audio thread reads them, so each is an atomic of its own. They start from
        halvorand::VoiceSettings' values. */
    struct Settings
    {
        explicit Settings (const halvorand::VoiceSettings& initial) noexcept;

        EnvelopeSettings volumeEnvelope;
        std::atomic<float> timeScale; // on attack, decay and release of all three envelopes
        std::atomic<float> holdScale; // on the three holds
        EnvelopeSettings pitchEnvelope;
        EnvelopeSettings filterEnvelope;
        std::atomic<bool> keytrack;
        std::atomic<float> resonance;
        std::atomic<float> cutoff;
        std::atomic<float> filterType; // 0..5, truncated when applied
        std::atomic<bool> glideOn;
        std::atomic<float> glideTime; // ms
        std::atomic<bool> loopOn;
        std::atomic<float> pitch;       // semitones
        std::atomic<float> fine;        // cents
        std::atomic<float> metalAmount; // percent
    };

    const Settings& getSettings() const noexcept { return settings; }

    /** The one way to write the settings: calls change with them, then applyVoiceSettings(),
        so the voices always hear of a change. Any thread, the audio thread included, so long as
        change allocates nothing and takes no lock.

            engine.changeSettings ([] (auto& s) { s.pitch = 7.0f; s.fine = -50.0f; });
    */
    template <typename Change>
    void changeSettings (Change&& change) noexcept
    {
        change (settings);
        applyVoiceSettings();
    }

    /** Tells the voices that the settings have changed: each reads them again, in its own
        units, at the start of its next block or note. Safe on any thread, the audio thread
        included: it allocates nothing and takes no lock. */
    void applyVoiceSettings() noexcept;

    std::uint32_t getVoiceSettingsVersion() const noexcept override;
    halvorand::VoiceSettings getVoiceSettings() const noexcept override;

    //==============================================================================
    // The sampler's parameters, in the units the user sets them in. Each turns the value into
    // the settings above (through changeSettings) or into the sound's region. Any thread.

    void setMetal (float percent) noexcept;
    void setPitch (float semitones) noexcept;
    void setFine (float cents) noexcept;
    /** Any value but 0 switches key tracking on (a NaN too). */
    void setKeytrack (float onOff) noexcept;

    enum class RegionSetting
    {
        start,
        length,
        fadeIn,
        fadeOut
    };

    /** Percent of the file: the region's start and length, and the fades' lengths. The sound
        is rendered again on the engine's render worker. */
    void setRegionParameter (RegionSetting setting, float percent);

    enum class Envelope
    {
        volume,
        pitch,
        filter
    };
    enum class EnvelopeStage
    {
        attack,
        hold,
        decay,
        sustain,
        release,
        velocity,
        amount
    };

    /** Attack, hold, decay and release in milliseconds; sustain 0..1; velocity and amount in percent. */
    void setEnvelopeParameter (Envelope envelope, EnvelopeStage stage, float value) noexcept;

    /** -100..100: scales the envelope times (0.1 to 2.0) and holds (0.1 to 1.25) together. */
    void setEnvelopeShape (float percent) noexcept;

    /** Milliseconds; 0 switches glide (legato playing) off. */
    void setGlide (float milliseconds) noexcept;

    /** Percent: the loop's crossfade (see SampleRegion::loop); above 0 the voices loop. */
    void setLoop (float percent) noexcept;

    //==============================================================================
    std::function<void (juce::AudioBuffer<float>)> onSampleRendered;

    static constexpr int voiceCount = 5;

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

    /** The path last given to loadSample, and whether the sound plays its file: false while
        that file is missing or may not be read, and another sample plays on (until a prepare
        finds the file readable). */
    struct NamedSample
    {
        juce::String path;
        bool playing = false;
    };

    /** The path and whether it plays, read together. Any thread; never waits for a load. */
    NamedSample getNamedSample() const;

    /** Where the first voice reads in the rendered sample, 0..1 (whether or not it plays).
        Any thread: takes no lock (the voice is kept from construction). */
    float getPlaybackPosition() const noexcept;

    juce::MidiKeyboardState keyboardState;
    halvorand::Synth3 synth;
    vdq::TestSampler testSampler;

private:
    Settings settings { halvorand::VoiceSettings() };
    const halvorand::PlaybackPositionSource* firstVoice = nullptr;

    // A load and a rate change run one at a time, so that the path and the sample held change
    // together (the audio thread never takes this lock; the editor's tick reads the path under
    // pathLock alone, never waiting for a file to be decoded).
    juce::CriticalSection loadLock;
    juce::String heldPath;    // the file whose samples the sound holds (loadLock)
    juce::String writtenPath; // the path that named samplePath's file, as it was written (loadLock)

    mutable juce::CriticalSection pathLock;
    juce::String samplePath;
    bool samplePathPlays = false; // the sound holds samplePath's file (pathLock)

    std::atomic<std::uint32_t> settingsVersion { 1 };
    halvorand::SamplerSound::Ptr sound;
    halvorand::SampleRenderWorker renderWorker;

    JUCE_DECLARE_NON_COPYABLE (SamplerEngine)
};
