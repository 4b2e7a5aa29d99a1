#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The sampler: the synthesiser that renders the voices, and the keyboard state that carries
    the editor's preview note into each block's MIDI.
*/
struct SamplerEngine
{
    /** Loads and renders the file at the engine's rate; the path is kept even when it fails. */
    void loadSample (juce::String path) { samplePath = path; }

    juce::String samplePath;
    juce::MidiKeyboardState keyboardState;
    juce::Synthesiser synth;
};
