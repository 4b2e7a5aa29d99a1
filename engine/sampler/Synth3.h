#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <utility>
#include <vector>

namespace halvorand
{

class SamplerVoice;

/**
    The instrument's synthesiser.

    Glide off: one note at a time per MIDI channel. A new note fades the channel's sounding
    voices out over 10 ms and starts on a free voice, a silent one before one whose tail still
    rings; when none is free it takes the voice whose fade began first, so a quick chord still
    sounds, and failing that the channel's own voice. A released key always leaves the held
    notes, whichever the mode.

    Glide on (legato): monophonic. The held notes are kept, newest last; a note played while
    others are held moves the sounding voice to it (gliding), and releasing the newest note
    moves it back to the one held before.
*/
class Synth3 : public juce::Synthesiser
{
public:
    Synth3();
    ~Synth3() override;

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void setCurrentPlaybackSampleRate (double newRate) override;

    // clang-format off
    /** Any thread: switches legato (glide) playing on or off. */
    void setLegato (bool shouldBeLegato) noexcept  { legato.store (shouldBeLegato); }
    // clang-format on

    /** The held notes as (channel, note), oldest first. Audio thread. */
    const std::vector<std::pair<int, int>>& getHeldNotes() const noexcept { return heldNotes; }

private:
    SamplerVoice* samplerVoice (int index) const;
    SamplerVoice* findFreeOrLongestFadedVoice (juce::SynthesiserSound* sound) const;
    SamplerVoice* findNewestSoundingVoice() const;
    void startNormally (int midiChannel, int midiNoteNumber, float velocity);
    void moveLegato (SamplerVoice& voice, int midiChannel, int midiNoteNumber, float velocity);
    bool removeHeldNote (int midiChannel, int midiNoteNumber, bool& wasNewest);

    std::vector<std::pair<int, int>> heldNotes;
    std::atomic<bool> legato { false };
    juce::uint64 fadeOutCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Synth3)
};

} // namespace halvorand
