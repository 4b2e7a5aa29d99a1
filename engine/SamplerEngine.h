#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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

    /** The region and shape of the rendered sample, as fractions of the file (0..1). Each
        setter may be called from any thread, the audio thread included; the new rendering
        reaches the voices through the sound's hand-over. */
    void setSampleStart (float fraction);
    void setSampleLength (double fraction);
    void setSampleFadeIn (double fraction);
    void setSampleFadeOut (double fraction);
    void setSampleLoop (double fraction);

    std::function<void (juce::AudioBuffer<float>)> onSampleRendered;

    double sampleRate = 44100.0;
    juce::String samplePath;
    juce::MidiKeyboardState keyboardState;
    juce::Synthesiser synth;

    JUCE_DECLARE_NON_COPYABLE (SamplerEngine)
};
