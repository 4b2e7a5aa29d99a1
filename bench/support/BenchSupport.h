#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the benchmark programs share: the data folder they run in, a clock that counts only
// this thread's work, and the matched playing of the comparisons.
namespace brolk::bench
{

/** Seconds of CPU time this thread has used. Preemption by other processes on a shared
    machine does not count, which keeps figures of separate runs comparable. */
double threadSeconds() noexcept;

/** Sets a parameter of the instrument by its plain value (as a preset or the editor would). */
void setPlain (juce::AudioProcessor& processor, const juce::String& parameterID, float plainValue);

/** The matched playing of the scenarios and the peer comparison: 48 kHz, five notes, one per
    MIDI channel (1..5), velocity 100, struck together and held. */
constexpr double sampleRate = 48000.0;
constexpr int numHeldNotes = 5;
constexpr int heldNoteNumbers[numHeldNotes] = { 48, 53, 58, 63, 68 };

void addHeldNoteOns (juce::MidiBuffer& midi);
void addHeldNoteOffs (juce::MidiBuffer& midi);

} // namespace brolk::bench
