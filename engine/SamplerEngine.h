#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The sampler: the synthesiser that renders the voices, and the keyboard state that carries
    the editor's preview note into each block's MIDI.
*/
struct SamplerEngine
{
    juce::MidiKeyboardState keyboardState;
    juce::Synthesiser synth;
};
