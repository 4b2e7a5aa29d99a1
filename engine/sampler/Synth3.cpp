#include "Synth3.h"
#include "SamplerVoice.h"

namespace halvorand
{

Synth3::Synth3()
{
    setNoteStealingEnabled (false);

    // Every (channel, note) pair at once, so holding notes never allocates on the audio thread.
    heldNotes.reserve (16 * 128);
}

Synth3::~Synth3() = default;

SamplerVoice* Synth3::samplerVoice (int index) const
{
    return dynamic_cast<SamplerVoice*> (voices.getUnchecked (index));
}

SamplerVoice* Synth3::findFreeOrLongestFadedVoice (juce::SynthesiserSound* sound) const
{
    SamplerVoice* stillSounding = nullptr;
    SamplerVoice* longestFaded = nullptr;

    for (int i = 0; i < voices.size(); ++i)
    {
        auto* voice = samplerVoice (i);

        if (voice == nullptr || ! voice->canPlaySound (sound))
            continue;

        // A free voice whose tail or filter still rings would be cut off by a new note: a
        // silent one is taken first.
        if (! voice->isVoiceActive())
        {
            if (! voice->isSounding())
                return voice;

            if (stillSounding == nullptr)
                stillSounding = voice;

            continue;
        }

        if (voice->isFadingOut() && (longestFaded == nullptr || voice->getFadeOutOrder() < longestFaded->getFadeOutOrder()))
            longestFaded = voice;
    }

    return stillSounding != nullptr ? stillSounding : longestFaded;
}

SamplerVoice* Synth3::findNewestSoundingVoice() const
{
    SamplerVoice* newest = nullptr;

    for (int i = 0; i < voices.size(); ++i)
        if (auto* voice = samplerVoice (i); voice != nullptr && voice->isVoiceActive() && ! voice->isFadingOut())
            if (newest == nullptr || newest->wasStartedBefore (*voice))
                newest = voice;

    return newest;
}

void Synth3::startNormally (int midiChannel, int midiNoteNumber, float velocity)
{
    for (int s = 0; s < sounds.size(); ++s)
    {
        auto* sound = sounds.getUnchecked (s).get();

        if (! sound->appliesToNote (midiNoteNumber) || ! sound->appliesToChannel (midiChannel))
            continue;

        // The voice is chosen first, so that fading the others never leaves the note without one.
        // With every voice busy, the channel's own sounding voice, which would only fade, takes it.
        auto* chosen = findFreeOrLongestFadedVoice (sound);

        for (int i = 0; i < voices.size() && chosen == nullptr; ++i)
            if (auto* voice = samplerVoice (i); voice != nullptr && voice->canPlaySound (sound) && voice->isPlayingChannel (midiChannel))
                chosen = voice;

        for (int i = 0; i < voices.size(); ++i)
            if (auto* voice = samplerVoice (i); voice != nullptr && voice != chosen
                                                && voice->isPlayingChannel (midiChannel) && ! voice->isFadingOut())
                voice->fadeOut (++fadeOutCounter);

        if (chosen != nullptr)
            startVoice (chosen, sound, midiChannel, midiNoteNumber, velocity);
    }
}

void Synth3::moveLegato (SamplerVoice& voice, int midiChannel, int midiNoteNumber, float velocity)
{
    for (int s = 0; s < sounds.size(); ++s)
    {
        auto* sound = sounds.getUnchecked (s).get();

        if (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel) && voice.canPlaySound (sound))
        {
            voice.setLegatoStart();
            startVoice (&voice, sound, midiChannel, midiNoteNumber, velocity);
            return;
        }
    }
}

bool Synth3::removeHeldNote (int midiChannel, int midiNoteNumber, bool& wasNewest)
{
    const auto held = std::find (heldNotes.begin(), heldNotes.end(), std::pair { midiChannel, midiNoteNumber });

    if (held == heldNotes.end())
        return false;

    wasNewest = held + 1 == heldNotes.end();
    heldNotes.erase (held);
    return true;
}

void Synth3::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    if (! legato.load())
    {
        startNormally (midiChannel, midiNoteNumber, velocity);
        return;
    }

    bool wasNewest = false;
    removeHeldNote (midiChannel, midiNoteNumber, wasNewest);
    const bool othersHeld = ! heldNotes.empty();
    heldNotes.emplace_back (midiChannel, midiNoteNumber);

    // With nothing sounding to glide from, the note starts as a new one.
    if (auto* voice = othersHeld ? findNewestSoundingVoice() : nullptr)
        moveLegato (*voice, midiChannel, midiNoteNumber, velocity);
    else
        startNormally (midiChannel, midiNoteNumber, velocity);
}

void Synth3::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    bool wasNewest = false;

    // A released key leaves the list in either mode, so no stale entry outlives it.
    if (removeHeldNote (midiChannel, midiNoteNumber, wasNewest) && legato.load())
    {
        // An older note leaving the list changes nothing that sounds.
        if (! wasNewest)
            return;

        // Back to the note held before, at the level the voice already plays.
        if (! heldNotes.empty())
        {
            if (auto* voice = findNewestSoundingVoice())
            {
                const auto [channel, note] = heldNotes.back();
                moveLegato (*voice, channel, note, voice->getVelocity());
                return;
            }
        }
    }

    juce::Synthesiser::noteOff (midiChannel, midiNoteNumber, velocity, allowTailOff);
}

void Synth3::allNotesOff (int midiChannel, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    heldNotes.erase (std::remove_if (heldNotes.begin(), heldNotes.end(),
                                     [midiChannel] (const auto& held) { return midiChannel <= 0 || held.first == midiChannel; }),
                     heldNotes.end());

    juce::Synthesiser::allNotesOff (midiChannel, allowTailOff);
}

void Synth3::setCurrentPlaybackSampleRate (double newRate)
{
    juce::Synthesiser::setCurrentPlaybackSampleRate (newRate);

    const juce::ScopedLock sl (lock);
    heldNotes.clear();

    // Also when the rate did not change: the voices re-time their ramps and envelopes.
    for (auto* voice : voices)
        voice->setCurrentPlaybackSampleRate (newRate);
}

} // namespace halvorand
