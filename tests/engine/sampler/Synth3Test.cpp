/*
 * Tests the engine's synth in two modes. With glide off, each MIDI channel sounds one note at a
 * time: a new note on a channel starts its own voice and fades the channel's earlier voice, while
 * other channels play on. With glide on, notes play legato on one sounding voice. That voice's
 * pitch ratio moves toward each new target, and a held-note list of channel and note pairs decides
 * which note it returns to. Each test loads unit DC into a VoiceRig, so an output sample shows
 * gain and the read position shows rate; it then calls noteOn and noteOff directly or through MIDI
 * buffers and renders blocks. The last test counts heap allocations while notes render in both
 * modes.
 */
#include "VoiceRig.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace brolk::test;
using halvorand::HoldEnvelope;

namespace
{
using HeldNotes = std::vector<std::pair<int, int>>;

// Glide is switched through the engine's settings, so a test can flip it between notes and renders
// on the same rig.
void setGlide (VoiceRig& rig, bool on)
{
    rig.engine.changeSettings ([&] (auto& s) { s.glideOn = on; });
}

//==============================================================================
// Glide off: one note at a time per channel.

TEST (Synth3, ANewNoteFadesTheChannelsEarlierNoteOver10MillisecondsAndLeavesOtherChannels)
{
    // At 48 kHz the 10 ms fade is checked step by step: the gain drops by 1/479 per rendered
    // sample and reaches exactly zero on the 479th.
    VoiceRig rig (48000.0, "synth-channels.wav", unitDc (48000));
    auto& synth = rig.engine.synth;

    // A note on channel 2 is started first so the later channel-1 notes can show that a new note
    // fades only voices of its own channel.
    synth.noteOn (2, 67, 1.0f);
    synth.noteOn (1, 60, 1.0f);
    // Rendering first gets both voices sounding before the channel-1 note is replaced.
    rig.render (1000);

    auto* other = rig.voicePlaying (67);
    auto* first = rig.voicePlaying (60);
    ASSERT_NE (other, nullptr);
    ASSERT_NE (first, nullptr);

    // The new channel-1 note must get a different voice at full gain while the old one only starts
    // fading; nothing is rendered yet, so the fade has not stepped.
    synth.noteOn (1, 64, 1.0f);
    auto* second = rig.voicePlaying (64);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);
    EXPECT_TRUE (first->isFadingOut());
    EXPECT_EQ (second->getFadeOutGain(), 1.0f);

    rig.render (1);
    // One sample in: 1 - 1/479.
    EXPECT_FLOAT_EQ (first->getFadeOutGain(), 1.0f - 1.0f / 479.0f);

    // 1 + 477 = 478 steps: one step short of the end, so the gain is still above zero and the
    // voice still counts as active.
    rig.render (477);
    EXPECT_GT (first->getFadeOutGain(), 0.0f);
    EXPECT_TRUE (first->isVoiceActive());

    rig.render (1); // the 479th step
    // Reaching zero frees the voice and clears its fading flag in the same step.
    EXPECT_EQ (first->getFadeOutGain(), 0.0f);
    EXPECT_FALSE (first->isVoiceActive());
    EXPECT_FALSE (first->isFadingOut());

    // Channel 2 is untouched and the new note plays at full level.
    EXPECT_TRUE (other->isVoiceActive());
    EXPECT_FALSE (other->isFadingOut());
    EXPECT_EQ (other->getFadeOutGain(), 1.0f);
    EXPECT_EQ (second->getFadeOutGain(), 1.0f);
    // Only channel 2's voice and the replacing note remain; the faded voice no longer counts.
    EXPECT_EQ (rig.numActiveVoices(), 2);
}

TEST (Synth3, ASixNoteChordOnOneChannelStillSoundsItsLastNote)
{
    // Unit DC at velocity 127 gives a full-level voice an output of 1.0, so the summed output
    // shows how many voices still sound.
    VoiceRig rig (44100.0, "synth-chord.wav", unitDc (48000));
    juce::MidiBuffer midi;

    // All six notes land at sample 0 of one block on channel 1, so each one fades the note before
    // it.
    for (auto note : { 60, 62, 64, 65, 67, 69 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

    rig.render (2000, midi);

    auto* last = rig.voicePlaying (69);
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (rig.numActiveVoices(), 1);
    EXPECT_EQ (last->getFadeOutGain(), 1.0f);
    // An output near 1.0 at the block's end means the faded voices add nothing and only the last
    // note is heard.
    EXPECT_NEAR (rig.out.getSample (0, 1999), 1.0f, 1.0e-3f);
}

TEST (Synth3, AVoiceTakenOverFromItsFadeIsFadedByTheNextNote)
{
    VoiceRig rig (44100.0, "synth-revived.wav", unitDc (48000));
    auto& synth = rig.engine.synth;

    // No render between the notes, so no fade has advanced; a later note can be given a voice that
    // is still fading out, and the test checks that such a voice is no longer marked as fading.
    for (auto note : { 60, 62, 64, 65, 67, 69 })
        synth.noteOn (1, note, 1.0f);

    auto* revived = rig.voicePlaying (69);
    ASSERT_NE (revived, nullptr);
    EXPECT_FALSE (revived->isFadingOut());
    rig.render (1000);

    // The next note on the channel must fade the revived voice like any other sounding voice.
    synth.noteOn (1, 71, 1.0f);
    EXPECT_TRUE (revived->isFadingOut());
    rig.render (1000);

    // After 1000 samples the voice has either stopped or been given another note; it no longer
    // plays 69.
    EXPECT_FALSE (revived->isVoiceActive() && revived->getCurrentlyPlayingNote() == 69);
    EXPECT_EQ (rig.numActiveVoices(), 1);
    EXPECT_NE (rig.voicePlaying (71), nullptr);
}

TEST (Synth3, ARepeatedNoteRestartsFromSilenceOnAnotherVoice)
{
    VoiceRig rig (44100.0, "synth-repeat.wav", unitDc (48000));
    auto& synth = rig.engine.synth;
    // Note 60 is rendered first so the repeat of the same key meets a sounding voice.
    synth.noteOn (1, 60, 1.0f);
    rig.render (1000);
    auto* first = rig.voicePlaying (60);

    // A repeated key is not retriggered on its own voice: it gets another voice that starts its
    // attack from zero, and the old one fades.
    synth.noteOn (1, 60, 1.0f);
    auto* second = rig.voicePlaying (60);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);
    EXPECT_EQ (second->getVolumeEnvelope().state, HoldEnvelope::attack);
    EXPECT_EQ (second->getVolumeEnvelope().output, 0.0f);
    EXPECT_TRUE (first->isFadingOut());
}

TEST (Synth3, WithEveryVoiceBusyANoteTakesItsChannelsVoiceInsteadOfSilencingIt)
{
    VoiceRig rig (44100.0, "synth-busy.wav", unitDc (48000));
    auto& synth = rig.engine.synth;

    // Channels 1 to 5 hold notes 60 to 64, one voice each.
    for (int channel = 1; channel <= 5; ++channel)
        synth.noteOn (channel, 59 + channel, 1.0f);

    rig.render (1000);
    ASSERT_EQ (rig.numActiveVoices(), 5);

    // Channel 5's new note must take channel 5's voice (note 64) and start a fresh attack, and the
    // note must not be dropped, even though every other voice is busy.
    synth.noteOn (5, 72, 1.0f);
    auto* voice = rig.voicePlaying (72);
    ASSERT_NE (voice, nullptr);
    EXPECT_TRUE (voice->isPlayingChannel (5));
    EXPECT_EQ (voice->getVolumeEnvelope().state, HoldEnvelope::attack);

    rig.render (1000);
    EXPECT_EQ (rig.numActiveVoices(), 5);
    // Note 64 has given its voice to 72, and the other four channels keep their notes.
    EXPECT_EQ (rig.voicePlaying (64), nullptr);

    for (int note = 60; note <= 63; ++note)
        EXPECT_NE (rig.voicePlaying (note), nullptr) << note;

    // Five voices of unit DC at full velocity sum to about 5.0 once the new voice's attack is
    // over.
    EXPECT_NEAR (rig.out.getSample (0, 999), 5.0f, 1.0e-2f);
}

//==============================================================================
// Glide on: monophonic legato.

struct GlideRig : VoiceRig
{
    // Setting the pitch envelope's attack to zero leaves glide as the only thing moving the pitch
    // ratio, so the ratio checks below measure the glide alone.
    explicit GlideRig (const juce::String& name) : VoiceRig (44100.0, name, unitDc (48000))
    {
        engine.changeSettings ([] (auto& s) { s.pitchEnvelope.attack = 0.0f; });
        setGlide (*this, true); // 50 ms
    }

    /** The share of the distance from `from` to the target still to go. */
    static double remaining (const halvorand::SamplerVoice& voice, double from)
    {
        // Gives 1 when the voice still stands at `from` and 0 on arrival; for example, a ratio
        // halfway from `from` to the target gives 0.5.
        return (voice.getCurrentRatio() - voice.getTargetRatio()) / (from - voice.getTargetRatio());
    }

    // 2205 samples are 50 ms at the rig's 44.1 kHz; the tests expect 1 % of the distance still to
    // go after that many samples.
    static constexpr int glideSamples = 2205; // 50 ms: 99 % of the way
};

TEST (Synth3Glide, APlayedNoteGlidesTheSoundingVoiceAndReleasingItGlidesBack)
{
    GlideRig rig ("glide-return.wav");
    auto& synth = rig.engine.synth;

    synth.noteOn (1, 60, 0.8f);
    rig.render (1000);
    auto* voice = rig.voicePlaying (60);
    ASSERT_NE (voice, nullptr);
    // The envelope state, level and read position are taken before the legato note to show that it
    // neither restarts the envelope nor moves the read position.
    const auto stateBefore = voice->getVolumeEnvelope().state;
    const auto levelBefore = voice->getVolumeEnvelope().output;
    const auto positionBefore = voice->getReadPosition();

    // While a note is held, a second key moves the same voice: no new voice, no attack, and the
    // target becomes 4 semitones up while the current ratio stays at 1.0 until samples are
    // rendered.
    synth.noteOn (1, 64, 0.6f);
    EXPECT_EQ (rig.voicePlaying (64), voice);
    EXPECT_EQ (rig.numActiveVoices(), 1);
    EXPECT_EQ (voice->getVolumeEnvelope().state, stateBefore); // no new attack
    EXPECT_EQ (voice->getVolumeEnvelope().output, levelBefore);
    EXPECT_FLOAT_EQ (voice->getTargetRatio(), (float) semitones (4.0));
    EXPECT_FLOAT_EQ (voice->getCurrentRatio(), 1.0f);
    EXPECT_EQ (synth.getHeldNotes(), (HeldNotes { { 1, 60 }, { 1, 64 } }));

    rig.render (GlideRig::glideSamples);
    // A rate above 1.0 during the glide reads through the DC faster than one sample per output
    // sample, so the position gains more than glideSamples.
    EXPECT_GT (voice->getReadPosition(), positionBefore + GlideRig::glideSamples); // it went on
    EXPECT_NEAR (GlideRig::remaining (*voice, 1.0), 0.01, 1.0e-3);

    rig.render (5000);
    // Releasing the newest key glides back to the held 60 instead of releasing the voice, and the
    // list keeps only the key still down.
    synth.noteOff (1, 64, 0.1f, true);
    EXPECT_EQ (rig.voicePlaying (60), voice);
    EXPECT_FLOAT_EQ (voice->getTargetRatio(), 1.0f);
    EXPECT_FLOAT_EQ (voice->getVelocity(), 0.6f); // the level it plays at, not the key-up velocity
    EXPECT_NE (voice->getVolumeEnvelope().state, HoldEnvelope::release);
    EXPECT_EQ (synth.getHeldNotes(), (HeldNotes { { 1, 60 } }));

    // The glide back starts from wherever the ratio stands now, so `remaining` is measured from
    // this value.
    const auto from = (double) voice->getCurrentRatio();
    rig.render (GlideRig::glideSamples);
    EXPECT_NEAR (GlideRig::remaining (*voice, from), 0.01, 1.0e-3);

    // Only the last key up releases the voice's envelope.
    synth.noteOff (1, 60, 1.0f, true);
    EXPECT_EQ (voice->getVolumeEnvelope().state, HoldEnvelope::release);
    EXPECT_TRUE (synth.getHeldNotes().empty());
    rig.render (1000);
    EXPECT_FALSE (voice->isVoiceActive());
}

TEST (Synth3Glide, ReleasingAnOlderNoteChangesNothingAndTheLastKeyUpEndsTheNote)
{
    GlideRig rig ("glide-older.wav");
    auto& synth = rig.engine.synth;

    synth.noteOn (1, 60, 1.0f);
    rig.render (1000);
    // Note 64 is played legato over the held 60 and given 100 samples to start moving.
    synth.noteOn (1, 64, 1.0f);
    rig.render (100);
    auto* voice = rig.voicePlaying (64);
    ASSERT_NE (voice, nullptr);

    // Releasing a key that is not the sounding note removes it from the list but leaves the target
    // and the envelope as they are.
    synth.noteOff (1, 60, 1.0f, true);
    EXPECT_EQ (rig.voicePlaying (64), voice);
    EXPECT_FLOAT_EQ (voice->getTargetRatio(), (float) semitones (4.0));
    EXPECT_NE (voice->getVolumeEnvelope().state, HoldEnvelope::release);
    EXPECT_EQ (synth.getHeldNotes(), (HeldNotes { { 1, 64 } }));

    synth.noteOff (1, 64, 1.0f, true);
    EXPECT_EQ (voice->getVolumeEnvelope().state, HoldEnvelope::release);
    rig.render (1000);
    EXPECT_EQ (rig.numActiveVoices(), 0);
}

TEST (Synth3Glide, TheFirstNoteAfterAllKeysAreUpStartsFreshWithoutGlide)
{
    GlideRig rig ("glide-fresh.wav");
    auto& synth = rig.engine.synth;

    synth.noteOn (1, 60, 1.0f);
    rig.render (1000);
    // All keys are now up; the voice's release is still running after the next 100 samples.
    synth.noteOff (1, 60, 1.0f, true);
    rig.render (100); // still in its release

    // With nothing held, the next note is new: it starts an attack from zero and its ratio is
    // already at the target, so there is no glide from 60.
    synth.noteOn (1, 64, 1.0f);
    auto* voice = rig.voicePlaying (64);
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->getVolumeEnvelope().state, HoldEnvelope::attack);
    EXPECT_EQ (voice->getVolumeEnvelope().output, 0.0f);
    EXPECT_FLOAT_EQ (voice->getCurrentRatio(), (float) semitones (4.0));
    EXPECT_FLOAT_EQ (voice->getTargetRatio(), (float) semitones (4.0));
}

TEST (Synth3Glide, APitchChangeGlidesTheSoundingNote)
{
    GlideRig rig ("glide-pitch.wav");
    rig.engine.synth.noteOn (1, 60, 1.0f);
    rig.render (1000);
    auto* voice = rig.voicePlaying (60);
    ASSERT_NE (voice, nullptr);

    // A pitch change in the settings also glides: the target jumps to a ratio of 2.0, but after
    // one sample the current ratio has barely moved.
    rig.engine.changeSettings ([&] (auto& s) { s.pitch = 12.0f; });
    rig.render (1);
    EXPECT_FLOAT_EQ (voice->getTargetRatio(), 2.0f);
    EXPECT_GT (voice->getCurrentRatio(), 1.0f);
    EXPECT_LT (voice->getCurrentRatio(), 1.01f);

    // One sample is already rendered, so 2204 more complete the 2205 that glideSamples counts.
    rig.render (GlideRig::glideSamples - 1);
    EXPECT_NEAR (GlideRig::remaining (*voice, 1.0), 0.01, 1.0e-3);
}

TEST (Synth3Glide, HeldNotesAreTellApartByChannel)
{
    GlideRig rig ("glide-channels.wav");
    auto& synth = rig.engine.synth;

    synth.noteOn (1, 60, 1.0f);
    rig.render (500);
    // The same note number on another channel is a separate entry in the held list, yet it plays
    // legato on the one sounding voice.
    synth.noteOn (2, 60, 1.0f);
    EXPECT_EQ (synth.getHeldNotes(), (HeldNotes { { 1, 60 }, { 2, 60 } }));
    EXPECT_EQ (rig.numActiveVoices(), 1);

    auto* voice = rig.voicePlaying (60);
    ASSERT_NE (voice, nullptr);
    // The voice takes the channel of the newest key.
    EXPECT_TRUE (voice->isPlayingChannel (2));

    // Releasing channel 2's key returns the voice to channel 1's entry without a release.
    synth.noteOff (2, 60, 1.0f, true);
    EXPECT_TRUE (voice->isPlayingChannel (1));
    EXPECT_NE (voice->getVolumeEnvelope().state, HoldEnvelope::release);

    synth.noteOff (1, 60, 1.0f, true);
    EXPECT_EQ (voice->getVolumeEnvelope().state, HoldEnvelope::release);
    EXPECT_TRUE (synth.getHeldNotes().empty());
}

TEST (Synth3Glide, AllNotesOffAndANewRateClearTheHeldNotes)
{
    GlideRig rig ("glide-stale.wav");
    auto& synth = rig.engine.synth;

    juce::MidiBuffer midi;
    // The note comes through MIDI, so the all-notes-off that follows takes the same MIDI path.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    rig.render (500, midi);

    midi.clear();
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    rig.render (100, midi);
    // All-notes-off empties the held list, so nothing remains to glide from.
    EXPECT_TRUE (synth.getHeldNotes().empty());

    // The next note is a new note, not a glide into the released one.
    synth.noteOn (1, 64, 1.0f);
    auto* voice = rig.voicePlaying (64);
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->getVolumeEnvelope().state, HoldEnvelope::attack);
    EXPECT_FLOAT_EQ (voice->getCurrentRatio(), (float) semitones (4.0));

    synth.noteOn (1, 67, 1.0f);
    EXPECT_EQ (synth.getHeldNotes().size(), 2u);
    // Preparing the synth clears the held list even when the rate does not change.
    synth.setCurrentPlaybackSampleRate (44100.0); // a prepare, also at the same rate
    EXPECT_TRUE (synth.getHeldNotes().empty());

    synth.noteOn (1, 69, 1.0f);
    // A rate change also clears the list, and no voice stays active afterwards.
    synth.setCurrentPlaybackSampleRate (48000.0);
    EXPECT_TRUE (synth.getHeldNotes().empty());
    EXPECT_EQ (rig.numActiveVoices(), 0);
}

TEST (Synth3Glide, ANoteThatFindsNoSoundingVoiceStartsNormally)
{
    GlideRig rig ("glide-orphan.wav");
    auto& synth = rig.engine.synth;

    // With glide on, 60 goes into the held list.
    synth.noteOn (1, 60, 1.0f); // held, listed
    rig.render (500);

    setGlide (rig, false);
    // With glide off, 64 fades 60's voice but does not take 60 off the list; later only 64 is
    // released, so 60 stays listed with no voice sounding it.
    synth.noteOn (1, 64, 1.0f); // fades the held note's voice
    rig.render (500);
    synth.noteOff (1, 64, 1.0f, true);
    rig.render (1000);
    ASSERT_EQ (rig.numActiveVoices(), 0);

    setGlide (rig, true);
    // Back in glide mode, the listed note has no sounding voice, so 67 must start as a normal note
    // and reach full level.
    synth.noteOn (1, 67, 1.0f);
    auto* voice = rig.voicePlaying (67);
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->getVolumeEnvelope().state, HoldEnvelope::attack);
    rig.render (1000);
    EXPECT_NEAR (rig.out.getSample (0, 999), 1.0f, 1.0e-3f);
}

TEST (Synth3Glide, ALegatoNoteMovesTheVoiceRevivedFromItsFade)
{
    GlideRig rig ("glide-revived.wav");
    auto& synth = rig.engine.synth;

    // Quick notes with every key up in between: each is a new note and fades the one before.
    for (auto note : { 48, 50, 52, 53, 55 })
    {
        synth.noteOn (1, note, 1.0f);
        synth.noteOff (1, note, 1.0f, true);
    }

    // The note is given voice 0, which the first of the quick notes used and which is fading out.
    synth.noteOn (1, 60, 1.0f); // takes over the voice that faded first
    auto* voice = rig.voicePlaying (60);
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice, &rig.voice (0));

    // A legato note on the revived voice must move that voice, starting from a ratio of 1.0.
    synth.noteOn (1, 64, 1.0f);
    EXPECT_EQ (rig.voicePlaying (64), voice);
    EXPECT_FLOAT_EQ (voice->getCurrentRatio(), 1.0f);
    EXPECT_FLOAT_EQ (voice->getTargetRatio(), (float) semitones (4.0));

    // After 1000 samples only the revived voice remains, and its old fade has not stopped it.
    rig.render (1000);
    EXPECT_EQ (rig.numActiveVoices(), 1);
    EXPECT_TRUE (voice->isVoiceActive());
}

TEST (Synth3Glide, SwitchingGlideOffMidGlideLandsTheNoteOnItsPitch)
{
    GlideRig rig ("glide-off-midway.wav");
    auto& synth = rig.engine.synth;
    synth.noteOn (1, 60, 1.0f);
    rig.render (500);
    synth.noteOn (1, 64, 1.0f);
    rig.render (200);

    auto* voice = rig.voicePlaying (64);
    ASSERT_NE (voice, nullptr);
    // 200 samples into the glide the ratio is still well short of the target.
    ASSERT_LT (voice->getCurrentRatio(), 0.99f * voice->getTargetRatio());

    // Switching glide off mid-glide puts the ratio on its target within the next rendered sample.
    setGlide (rig, false);
    rig.render (1);
    EXPECT_FLOAT_EQ (voice->getCurrentRatio(), (float) semitones (4.0));
}

TEST (Synth3Glide, AKeyReleasedWhileGlideIsOffLeavesTheHeldNotes)
{
    GlideRig rig ("glide-released-off.wav");
    auto& synth = rig.engine.synth;
    synth.noteOn (1, 60, 1.0f);
    rig.render (500);

    // The key goes up while glide is off, and it must still leave the held list.
    setGlide (rig, false);
    synth.noteOff (1, 60, 1.0f, true);
    EXPECT_TRUE (synth.getHeldNotes().empty());
    rig.render (1000);

    // Played while glide is off, this channel-2 note is not legato with anything.
    synth.noteOn (2, 65, 1.0f); // another channel, held
    rig.render (500);
    auto* other = rig.voicePlaying (65);
    ASSERT_NE (other, nullptr);

    // With nothing held in legato, the next note is a new note; the other channel's note stays.
    setGlide (rig, true);
    // Nothing is held in legato, so the channel-1 note gets its own voice with a fresh attack and
    // does not move channel 2's voice.
    synth.noteOn (1, 67, 1.0f);
    auto* voice = rig.voicePlaying (67);
    ASSERT_NE (voice, nullptr);
    EXPECT_NE (voice, other);
    EXPECT_EQ (voice->getVolumeEnvelope().state, HoldEnvelope::attack);
    EXPECT_EQ (rig.voicePlaying (65), other);
    EXPECT_TRUE (other->isPlayingChannel (2));
}

//==============================================================================
TEST (Synth3, RenderingNotesAllocatesNothing)
{
    // The same check runs once with glide off and once with glide on, each on a new rig.
    for (const bool glide : { false, true })
    {
        VoiceRig rig (44100.0, glide ? "synth-alloc-glide.wav" : "synth-alloc.wav", unitDc (48000));
        setGlide (rig, glide);
        // Metal, loop and keytrack are switched on so that their rendering is part of the counted
        // blocks.
        rig.engine.changeSettings ([&] (auto& s) {
            s.metalAmount = 50.0f;
            s.loopOn = true;
            s.keytrack = true;
        });

        juce::MidiBuffer warmUp, notes, none;
        // The warm-up block plays and releases one note before counting starts.
        warmUp.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        warmUp.addEvent (juce::MidiMessage::noteOff (1, 60), 200);

        int position = 0;

        // 16 channels of 4 notes each: 64 note-ons at sample positions 0 to 63, followed by a
        // pitch bend, a note-off, an all-notes-off and one more note-on at 64 to 67, all inside
        // the 512-sample block.
        for (int channel = 1; channel <= 16; ++channel)
            for (auto note : { 40, 52, 64, 76 })
                notes.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 90), position++);

        notes.addEvent (juce::MidiMessage::pitchWheel (1, 12000), position++);
        notes.addEvent (juce::MidiMessage::noteOff (1, 64), position++);
        notes.addEvent (juce::MidiMessage::allNotesOff (2), position++);
        notes.addEvent (juce::MidiMessage::noteOn (3, 70, (juce::uint8) 90), position++);

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        rig.engine.synth.renderNextBlock (buffer, warmUp, 0, 512);

        // The counter covers the busy block and one empty block after it; both must allocate
        // nothing, and some voices must still be active at the end.
        AllocationCounter counter;
        rig.engine.synth.renderNextBlock (buffer, notes, 0, 512);
        rig.engine.synth.renderNextBlock (buffer, none, 0, 512);
        EXPECT_EQ (counter.count(), 0u) << (glide ? "glide on" : "glide off");
        EXPECT_GT (rig.numActiveVoices(), 0);
    }
}

} // namespace
