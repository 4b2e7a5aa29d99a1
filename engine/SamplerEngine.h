#pragma once

#include "SampleRenderWorker.h"
#include "SamplerSound.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>

/**
    The sampler: the synthesiser that renders the voices, the sample it plays, and the keyboard
    state that carries the editor's preview note into each block's MIDI.
*/
struct SamplerEngine
{
    SamplerEngine();
    ~SamplerEngine();

    /** Loads and renders the file at the engine's rate; the path is kept even when it fails. */
    void loadSample (juce::String path);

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

    /** Blocks until the renders asked for by the setters above are done; false on time-out. */
    bool waitForPendingRender (int timeoutMilliseconds = 5000) const;

    /** The rendering that a voice starting a note plays: lock-free, never null. */
    halvorand::RenderedSample::Ptr getRendered() const noexcept { return sound->getRendered(); }

    halvorand::SamplerSound& getSound() noexcept { return *sound; }

    /** The full path last given to loadSample. */
    juce::String getSamplePath() const;

    std::function<void (juce::AudioBuffer<float>)> onSampleRendered;

    std::atomic<double> sampleRate { 44100.0 };
    juce::MidiKeyboardState keyboardState;
    juce::Synthesiser synth;

private:
    mutable juce::CriticalSection pathLock;
    juce::String samplePath;

    halvorand::SamplerSound::Ptr sound;
    halvorand::SampleRenderWorker renderWorker;

    JUCE_DECLARE_NON_COPYABLE (SamplerEngine)
};
