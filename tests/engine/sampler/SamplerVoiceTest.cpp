/*
 * Tests a sampler voice through a VoiceRig, mostly on a constant-valued sample so that the read
 * position shows how much of the sample has been consumed. Each test applies settings with
 * changeSettings, starts and stops notes on the synth, and renders whole blocks or single samples.
 * It then checks the voice's read position, envelope state, loop gain, cutoff or output.
 * Table-driven suites cover playback rate, envelope stage lengths, hold changes and cutoff. Other
 * tests cover tuning over long notes, loops, the end of the sample, stopping a note, Metal
 * modulation, and empty renderings read next to memory poisoned for AddressSanitizer.
 */
#include "VoiceRig.h"
#include "framework/dsp/TargetRatioEnvelope.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <functional>
#include <map>

using namespace brolk::test;
using halvorand::HoldEnvelope;

namespace
{
//==============================================================================
// Playback rate, read from the read position of a unit DC sample.

struct RateCase
{
    // One row of the rate table: the expected rate is expectedFactor times
    // semitones(expectedSemitones), so pitch terms in semitones go in the first and multipliers
    // from the envelope or velocity go in the second.
    const char* name;
    int note;
    int wheel;
    // Fine is in cents: pitch 7 with fine -50 gives 6.5 semitones; AllTerms adds note 64 (+4),
    // wheel 0 (-12), pitch -3 and fine 25 (+0.25) to get -10.75.
    float pitch, fine;
    // The table expects a linear blend toward a factor of 4 at +100 and 0.25 at -100: +50 gives 1
    // + 0.5 * 3 = 2.5 and -50 gives 1 - 0.5 * 0.75 = 0.625.
    float pitchEnvelopeAmount, pitchVelocity;
    // With velocity 0.5, a pitch velocity of 100 halves the rate and 50 gives 1 - 0.5 * 0.5 =
    // 0.75.
    float velocity;
    double expectedSemitones;
    double expectedFactor;
};

class SamplerVoiceRate : public ::testing::TestWithParam<RateCase>
{};

TEST_P (SamplerVoiceRate, ReadPositionAdvancesAtTheNotesRate)
{
    const auto& c = GetParam();
    VoiceRig rig (44100.0, "voice-rate.wav", unitDc (48000));
    rig.engine.changeSettings ([&] (auto& s) {
        s.pitch = c.pitch;
        s.fine = c.fine;
        s.pitchEnvelope.attack = 0.0f; // the envelope is at 1.0 from the first sample
        s.pitchEnvelope.amount = c.pitchEnvelopeAmount;
        s.pitchEnvelope.velocity = c.pitchVelocity;
    });

    juce::MidiBuffer midi;
    // 8192 is the wheel's centre; 16383 bends up by 12 * 8191 / 8192 = 11.99853515625 semitones
    // and 0 bends down by exactly 12.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, c.wheel), 0);
    // One sample is rendered first so the wheel is already applied when the note starts.
    rig.render (1, midi);
    rig.engine.synth.noteOn (1, c.note, c.velocity);

    constexpr int n = 1000;
    rig.render (n);

    const auto expectedRate = c.expectedFactor * semitones (c.expectedSemitones);
    // Over 1000 samples at a constant rate the position is exactly n times the rate, so any error
    // in the rate terms shows up magnified.
    EXPECT_NEAR (rig.voice (0).getReadPosition(), n * expectedRate, 1.0e-3);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SamplerVoiceRate, ::testing::Values (
    RateCase { "RootNote",              60,  8192,  0.0f,   0.0f,    0.0f,   0.0f, 1.0f,  0.0,            1.0 },
    RateCase { "OctaveUp",              72,  8192,  0.0f,   0.0f,    0.0f,   0.0f, 1.0f,  12.0,           1.0 },
    RateCase { "OctaveDown",            48,  8192,  0.0f,   0.0f,    0.0f,   0.0f, 1.0f, -12.0,           1.0 },
    RateCase { "WheelUp",               60, 16383,  0.0f,   0.0f,    0.0f,   0.0f, 1.0f,  11.99853515625, 1.0 },
    RateCase { "WheelDown",             60,     0,  0.0f,   0.0f,    0.0f,   0.0f, 1.0f, -12.0,           1.0 },
    RateCase { "PitchAndFine",          60,  8192,  7.0f, -50.0f,    0.0f,   0.0f, 1.0f,  6.5,            1.0 },
    RateCase { "AllTerms",              64,  0,    -3.0f,  25.0f,    0.0f,   0.0f, 1.0f, -10.75,          1.0 },
    RateCase { "PitchEnvelopeUp",       60,  8192,  0.0f,   0.0f,  100.0f,   0.0f, 1.0f,  0.0,            4.0 },
    RateCase { "PitchEnvelopeDown",     60,  8192,  0.0f,   0.0f, -100.0f,   0.0f, 1.0f,  0.0,            0.25 },
    RateCase { "PitchEnvelopeHalfUp",   60,  8192,  0.0f,   0.0f,   50.0f,   0.0f, 1.0f,  0.0,            2.5 },
    RateCase { "PitchEnvelopeHalfDown", 60,  8192,  0.0f,   0.0f,  -50.0f,   0.0f, 1.0f,  0.0,            0.625 },
    RateCase { "FullVelocityHalfNote",  60,  8192,  0.0f,   0.0f,    0.0f, 100.0f, 0.5f,  0.0,            0.5 },
    RateCase { "HalfVelocityHalfNote",  60,  8192,  0.0f,   0.0f,    0.0f,  50.0f, 0.5f,  0.0,            0.75 }),
    brolk::test::RowName());
// clang-format on

TEST (SamplerVoice, ReadPositionStaysInTuneOverLongNotes)
{
    // A float position detunes by several cents once it passes 65536 samples.
    VoiceRig rig (44100.0, "voice-long.wav", unitDc (120000));
    rig.engine.changeSettings ([&] (auto& s) { s.pitchEnvelope.attack = 0.0f; }); // the pitch factor is exactly 1 throughout
    rig.engine.synth.noteOn (1, 61, 1.0f);

    // The expected rate goes through float because the voice's ratio is a float; the position is
    // still expected to sum in double.
    const auto rate = (double) (float) semitones (1.0);
    constexpr int blocks = 200, blockSize = 512; // about 2.3 s
    const auto start = rig.voice (0).getReadPosition();

    for (int b = 0; b < blocks; ++b)
        rig.render (blockSize);

    EXPECT_EQ (start, 0.0);
    // 102400 samples with a tolerance of 1e-6 only holds if the position accumulates in double
    // precision.
    EXPECT_NEAR (rig.voice (0).getReadPosition(), blocks * blockSize * rate, 1.0e-6);
}

TEST (SamplerVoice, AParameterChangeKeepsTheWheelAndOnlyPitchOrFineMoveTheNote)
{
    VoiceRig rig (44100.0, "voice-wheel.wav", unitDc (48000));
    rig.engine.changeSettings ([&] (auto& s) { s.pitchEnvelope.attack = 0.0f; });
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    // The wheel comes before the note in the same buffer, so the note starts already bent.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    rig.render (100, midi);

    auto& voice = rig.voice (0);
    const auto bent = semitones (11.99853515625);
    EXPECT_NEAR (voice.getCurrentRatio(), bent, 1.0e-6);

    // Average advance per sample over the next n samples, which equals the current rate when it is
    // constant.
    const auto advanceOver = [&rig, &voice] (int n) {
        const auto before = voice.getReadPosition();
        rig.render (n);
        return (voice.getReadPosition() - before) / n;
    };

    // Settings that do not touch pitch must leave the bent rate as it was.
    rig.engine.changeSettings ([&] (auto& s) {
        s.cutoff = 5000.0f;
        s.volumeEnvelope.decay = 0.2f;
    });
    EXPECT_NEAR (advanceOver (100), bent, 1.0e-6);

    rig.engine.changeSettings ([&] (auto& s) { s.pitch = -12.0f; });
    // The pitch setting adds to the wheel bend instead of replacing it.
    EXPECT_NEAR (advanceOver (100), semitones (11.99853515625 - 12.0), 1.0e-6);

    rig.engine.changeSettings ([&] (auto& s) { s.fine = 50.0f; });
    // Pitch -12 and fine +50 cents stay combined as -11.5 on top of the bend.
    EXPECT_NEAR (advanceOver (100), semitones (11.99853515625 - 11.5), 1.0e-6);

    // The wheel itself moves the note at once.
    midi.clear();
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 0);
    rig.render (1, midi);
    // The wheel at 0 is -12, plus the -11.5 from the settings, giving -23.5 semitones.
    EXPECT_NEAR (advanceOver (100), semitones (-12.0 - 11.5), 1.0e-6);
}

//==============================================================================
// Envelope stages: the number of samples each stage lasts, observed through the voice.

/** Steps the documented recursion from `start` until it reaches `goal`. */
int referenceSteps (float lengthSamples, float ratio, float start, float goal)
{
    // c is the per-sample coefficient of the one-pole segment that is meant to span lengthSamples
    // steps.
    const auto c = juce::calculateTargetRatioCoefficient (lengthSamples, ratio);
    const bool rising = goal > start;
    // A rising segment aims at 1 + ratio, past the goal, and a falling one at goal - ratio, below
    // it; either way it crosses the goal after a finite number of steps instead of only
    // approaching it.
    const auto base = rising ? (1.0f + ratio) * (1.0f - c) : (goal - ratio) * (1.0f - c);
    auto y = start;
    int steps = 0;

    // do-while, so even a zero-length segment counts one step.
    do
    {
        y = base + y * c;
        ++steps;
    } while (rising ? y < goal : y > goal);

    return steps;
}

struct EnvelopeCase
{
    const char* name;
    // Times are in seconds; timeScale multiplies attack, decay and release, and holdScale
    // multiplies only the hold.
    float attack, hold, decay, sustain, release;
    float timeScale, holdScale;
    double rate;
};

class SamplerVoiceEnvelope : public ::testing::TestWithParam<EnvelopeCase>
{};

/** Counts the samples after which the volume envelope is in each state; the key goes up on
    the first sample in sustain. */
std::map<int, int> stageCounts (VoiceRig& rig)
{
    std::map<int, int> counts;
    auto& voice = rig.voice (0);
    rig.engine.synth.noteOn (1, 60, 1.0f);

    // Each sample is counted under the state the envelope is in after rendering it; the cap of
    // 200000 samples keeps an envelope that never reaches sustain from hanging the test.
    for (int i = 0; i < 200000 && voice.getVolumeEnvelope().state != HoldEnvelope::sustain; ++i)
    {
        rig.render (1);
        ++counts[voice.getVolumeEnvelope().state];
    }

    // The note is released with tail-off, so the release stage runs until the envelope is idle.
    rig.engine.synth.noteOff (1, 60, 1.0f, true);

    for (int i = 0; i < 200000 && ! voice.getVolumeEnvelope().isIdle(); ++i)
    {
        rig.render (1);
        ++counts[voice.getVolumeEnvelope().state];
    }

    return counts;
}

TEST_P (SamplerVoiceEnvelope, StagesLastTheirLengthsInSamples)
{
    const auto& c = GetParam();
    VoiceRig rig (c.rate, "voice-envelope.wav", unitDc (1000));
    rig.engine.changeSettings ([&] (auto& s) {
        auto& v = s.volumeEnvelope;
        v.attack = c.attack;
        v.hold = c.hold;
        v.decay = c.decay;
        v.sustain = c.sustain;
        v.release = c.release;
        s.timeScale = c.timeScale;
        s.holdScale = c.holdScale;
    });

    const auto rate = (float) c.rate;
    const auto attackSamples = c.attack * c.timeScale * rate;
    // Hold is truncated to whole samples, whereas the exponential segments keep fractional
    // lengths.
    const auto holdSamples = (int) (c.hold * c.holdScale * rate);
    const auto decaySamples = c.decay * c.timeScale * rate;
    // Release has a floor of 0.01 s: the ReleaseFloor row, with a release of 0, expects 441
    // samples at 44.1 kHz.
    const auto releaseSamples = std::max (c.release * c.timeScale, 0.01f) * rate;

    const auto counts = stageCounts (rig);
    // States the envelope never entered count as 0 instead of throwing from at().
    const auto count = [&counts] (int state) { return counts.count (state) > 0 ? counts.at (state) : 0; };

    // Each exponential segment ends within a sample of its nominal length.
    const auto attackSteps = count (HoldEnvelope::attack) + 1;
    // The sample whose step reaches 1 is already counted under the next state, hence the +1.
    EXPECT_EQ (attackSteps, referenceSteps (attackSamples, 0.3f, 0.0f, 1.0f));
    // A zero attack still takes one step, hence the floor of 1.
    EXPECT_NEAR (attackSteps, juce::jmax (1.0f, attackSamples), 1.0f);

    // A hold of 0 still lasts one sample.
    EXPECT_EQ (count (HoldEnvelope::hold), juce::jmax (1, holdSamples));

    EXPECT_EQ (count (HoldEnvelope::decay), referenceSteps (decaySamples, 0.0001f, 1.0f, c.sustain));

    const auto releaseSteps = count (HoldEnvelope::release) + 1;
    // The last release step lands in idle and is counted there, hence the +1.
    EXPECT_EQ (releaseSteps, referenceSteps (releaseSamples, 0.0001f, c.sustain, 0.0f));
    EXPECT_TRUE (rig.voice (0).getVolumeEnvelope().isIdle());

    // The envelope ending frees the voice.
    EXPECT_FALSE (rig.voice (0).isVoiceActive());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SamplerVoiceEnvelope, ::testing::Values (
    EnvelopeCase { "NoHold",          0.01f,  0.0f,  0.05f, 0.0f,  0.02f, 1.0f, 1.0f, 44100.0 },
    EnvelopeCase { "ZeroAttack",      0.0f,   0.1f,  0.02f, 0.5f,  0.05f, 1.0f, 1.0f, 44100.0 },
    EnvelopeCase { "ReleaseFloor",    0.002f, 0.01f, 0.01f, 0.25f, 0.0f,  1.0f, 1.0f, 44100.0 },
    EnvelopeCase { "Scaled",          0.005f, 0.02f, 0.01f, 0.25f, 0.05f, 2.0f, 0.5f, 44100.0 },
    EnvelopeCase { "At48k",           0.01f,  0.005f, 0.1f, 0.0f,  0.01f, 1.0f, 1.0f, 48000.0 }),
    brolk::test::RowName());
// clang-format on

TEST (SamplerVoice, EnvelopeLengthsFollowANewSampleRateWithoutAParameterChange)
{
    VoiceRig rig (44100.0, "voice-rerate.wav", unitDc (1000));
    rig.engine.synth.noteOn (1, 60, 1.0f);
    rig.render (64);
    // With no settings changed, the default attack is 441 samples at 44.1 kHz, that is 10 ms.
    EXPECT_FLOAT_EQ (rig.voice (0).getVolumeEnvelope().attackLength, 441.0f);

    // Only the playback rate changes here; the next note must still get lengths worked out for 48
    // kHz.
    rig.engine.synth.setCurrentPlaybackSampleRate (48000.0);
    rig.engine.synth.noteOn (1, 60, 1.0f);

    // The first voice's release may still sound, so the note can start on another.
    ASSERT_NE (rig.voicePlaying (60), nullptr);
    auto& voice = *rig.voicePlaying (60);
    int attackSteps = 0;

    // Renders one sample at a time while in attack, counting the sample that leaves it; 2000
    // bounds a stuck envelope.
    for (; voice.getVolumeEnvelope().state == HoldEnvelope::attack && attackSteps < 2000; ++attackSteps)
        rig.render (1);

    EXPECT_FLOAT_EQ (voice.getVolumeEnvelope().attackLength, 480.0f);
    EXPECT_EQ (attackSteps, referenceSteps (480.0f, 0.3f, 0.0f, 1.0f));
    // The default release also scales to 10 ms at the new rate.
    EXPECT_FLOAT_EQ (voice.getVolumeEnvelope().releaseLength, 480.0f);
}

struct HoldChangeCase
{
    const char* name;
    // Hold length set 1000 samples into a 4410-sample hold.
    float newHoldSeconds;
    int decayStartsAfter; // samples from the note's start
};

class SamplerVoiceHoldChange : public ::testing::TestWithParam<HoldChangeCase>
{};

TEST_P (SamplerVoiceHoldChange, ARunningHoldIsNeverRestartedAndOnlyShortened)
{
    VoiceRig rig (44100.0, "voice-hold.wav", unitDc (1000));
    rig.engine.changeSettings ([&] (auto& s) {
        s.volumeEnvelope.attack = 0.0f;
        s.volumeEnvelope.hold = 0.1f; // 4410 samples
    });
    rig.engine.synth.noteOn (1, 60, 1.0f);

    auto& envelope = rig.voice (0).getVolumeEnvelope();
    rig.render (1000);
    ASSERT_EQ (envelope.state, HoldEnvelope::hold);

    // A shorter hold ends 0.01 s * 44100 = 441 samples after the change, at 1441; a longer or
    // equal one still ends at 4411, and zero ends after one more sample, at 1001.
    rig.engine.changeSettings ([&] (auto& s) { s.volumeEnvelope.hold = GetParam().newHoldSeconds; });

    // The count starts at 1000 because that many samples were rendered before the change.
    int samples = 1000;

    while (envelope.state == HoldEnvelope::hold && samples < 20000)
    {
        rig.render (1);
        ++samples;
    }

    EXPECT_EQ (samples, GetParam().decayStartsAfter);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SamplerVoiceHoldChange, ::testing::Values (
    HoldChangeCase { "Unchanged",  0.1f,  4411 },
    HoldChangeCase { "Longer",     0.2f,  4411 },
    HoldChangeCase { "Shorter",    0.01f, 1441 },  // 441 samples after the change
    HoldChangeCase { "Zero",       0.0f,  1001 }),
    brolk::test::RowName());
// clang-format on

TEST (SamplerVoice, ANoteAfterOneReleasedInItsHoldGetsTheWholeHold)
{
    VoiceRig rig (44100.0, "voice-rehold.wav", unitDc (1000));
    rig.engine.changeSettings ([&] (auto& s) {
        s.volumeEnvelope.attack = 0.0f;
        s.volumeEnvelope.hold = 0.1f; // 4410 samples
        s.volumeEnvelope.release = 0.01f;
    });

    auto& envelope = rig.voice (0).getVolumeEnvelope();
    // Skips the attack (at most 100 samples), then counts samples spent in hold.
    const auto holdSamples = [&rig, &envelope] {
        int attack = 0, hold = 0;

        for (; envelope.state != HoldEnvelope::hold && attack < 100; ++attack)
            rig.render (1);

        for (; envelope.state == HoldEnvelope::hold && hold < 20000; ++hold)
            rig.render (1);

        return hold;
    };

    // The first note is released 4000 samples into its hold and fades out completely.
    rig.engine.synth.noteOn (1, 60, 1.0f);
    rig.render (4000);
    ASSERT_EQ (envelope.state, HoldEnvelope::hold);
    rig.engine.synth.noteOff (1, 60, 0.0f, true);
    // 20000 samples is far more than the 0.01 s release, so the first note has finished.
    rig.render (20000);
    ASSERT_TRUE (envelope.isIdle());

    rig.engine.synth.noteOn (1, 60, 1.0f);
    // The full 4410 samples shows the new note's hold is not shortened by the 4000 samples the
    // previous note spent in its hold.
    EXPECT_EQ (holdSamples(), 4410);
}

//==============================================================================
// Loop, end of sample, and the cost of a finished voice.

TEST (SamplerVoice, ALoopJumpsFromItsEndToTheLoopStartAtFullLevel)
{
    // The rendering crossfades the region's end into its beginning, so the sample after the
    // last one is the loop start: the voice goes on there, keeping any overshoot, and never
    // reads past the end.
    constexpr int length = 48000;
    VoiceRig rig (48000.0, "voice-loop.wav", unitDc (length), 0.5);
    rig.engine.changeSettings ([&] (auto& s) {
        s.loopOn = true;
        s.volumeEnvelope.attack = 0.0f;
        s.pitchEnvelope.attack = 0.0f; // the rate is exactly 1 from the first sample
    });

    const auto rendered = rig.engine.getRendered();
    ASSERT_EQ (rendered->buffer.getNumSamples(), length);
    // The loop tests below depend on this loop start: 12000 of 48000 samples.
    ASSERT_EQ (rendered->loopStart, 12000);

    rig.engine.synth.noteOn (1, 60, 1.0f);
    auto& voice = rig.voice (0);

    // At a rate of exactly 1, length - 1 samples bring the position to the last sample.
    rig.render (length - 1);
    EXPECT_DOUBLE_EQ (voice.getReadPosition(), (double) length - 1.0);
    EXPECT_EQ (voice.getLoopGain(), 1.0f);

    rig.render (1); // reads the last sample, then goes on at the loop start
    EXPECT_DOUBLE_EQ (voice.getReadPosition(), 12000.0);
    EXPECT_EQ (voice.getLoopGain(), 1.0f);
    // The first output sample after the jump is still at full level, so the jump is not faded.
    EXPECT_NEAR (rig.out.getSample (0, 0), 1.0f, 1.0e-3f);

    rig.render (2400);
    // After the jump the voice advances normally from the loop start.
    EXPECT_DOUBLE_EQ (voice.getReadPosition(), 12000.0 + 2400.0);
    EXPECT_EQ (voice.getLoopGain(), 1.0f);
    EXPECT_TRUE (voice.isVoiceActive());
}

TEST (SamplerVoice, ALoopKeepsTheOvershootAtTheJump)
{
    constexpr int length = 1000;
    VoiceRig rig (48000.0, "voice-loop-overshoot.wav", unitDc (length), 1.0);
    rig.engine.changeSettings ([&] (auto& s) {
        s.loopOn = true;
        s.pitchEnvelope.attack = 0.0f;
    });
    ASSERT_EQ (rig.engine.getRendered()->loopStart, 500);

    rig.engine.synth.noteOn (1, 79, 1.0f); // 19 semitones up: about 3 samples per sample
    rig.render (400);

    // However many jumps, the position is where an endless loop of 500 samples would be.
    const auto travelled = 400.0 * (double) (float) semitones (19.0);
    // At about 2.9966 samples per sample, 400 samples travel about 1198.6; after the first 500 the
    // rest wraps every 500 samples, giving 500 + 198.6 = 698.6.
    EXPECT_NEAR (rig.voice (0).getReadPosition(), 500.0 + std::fmod (travelled - 500.0, 500.0), 1.0e-6);
}

TEST (SamplerVoice, WithoutLoopTheVoiceStopsAtTheEndAndStaysActiveUntilReleased)
{
    VoiceRig rig (44100.0, "voice-end.wav", unitDc (2000));
    rig.engine.synth.noteOn (1, 72, 1.0f);
    auto& voice = rig.voice (0);

    rig.render (1500); // reads 3000 samples' worth: past the end
    // The position stops exactly at the length instead of running past it.
    EXPECT_DOUBLE_EQ (voice.getReadPosition(), 2000.0);
    // Reaching the end of the sample does not free the voice; only the note's release does.
    EXPECT_TRUE (voice.isVoiceActive());

    rig.render (512);
    EXPECT_DOUBLE_EQ (voice.getReadPosition(), 2000.0);
    EXPECT_LT (rig.out.getMagnitude (0, 0, 512), 1.0e-6f); // the filter has rung out
    EXPECT_TRUE (voice.isVoiceActive());

    rig.engine.synth.noteOff (1, 72, 1.0f, true);
    rig.render (512);
    // The default 10 ms release (441 samples) ends within this block and frees the voice.
    EXPECT_FALSE (voice.isVoiceActive());
}

TEST (SamplerVoice, AFinishedVoiceDoesNoWork)
{
    VoiceRig rig (44100.0, "voice-idle.wav", unitDc (48000));
    rig.engine.synth.noteOn (1, 60, 1.0f);
    rig.render (1000);
    rig.engine.synth.noteOff (1, 60, 1.0f, true);
    rig.render (1000); // the 10 ms release ends

    auto& voice = rig.voice (0);
    ASSERT_FALSE (voice.isVoiceActive());
    const auto position = voice.getReadPosition();

    rig.render (4096);
    // A freed voice neither advances its position nor adds anything to the output.
    EXPECT_EQ (voice.getReadPosition(), position);
    EXPECT_EQ (rig.out.getMagnitude (0, 4096), 0.0f);
}

TEST (SamplerVoice, AStopWithoutTailOffKeepsTheReleaseSoundingUntilItEnds)
{
    VoiceRig rig (44100.0, "voice-hardstop.wav", unitDc (48000));
    rig.engine.changeSettings ([&] (auto& s) { s.volumeEnvelope.release = 0.05f; });
    rig.engine.synth.noteOn (1, 60, 1.0f);
    rig.render (1000);

    // Channel 0 addresses every channel; with tail-off disabled the voice is cleared at once, but
    // its release goes on sounding.
    rig.engine.synth.allNotesOff (0, false);
    auto& voice = rig.voice (0);
    EXPECT_FALSE (voice.isVoiceActive());
    EXPECT_TRUE (voice.isSounding());

    rig.render (256);
    EXPECT_GT (rig.out.getSample (0, 0), 0.5f);
    // The output starts loud and falls across the block, so the release is being played, not cut.
    EXPECT_LT (rig.out.getSample (0, 255), rig.out.getSample (0, 0));

    // 4096 samples outlast the 0.05 s release (2205 samples), after which the voice is silent.
    rig.render (4096);
    EXPECT_FALSE (voice.isSounding());
}

//==============================================================================
// Filter cutoff: envelope, velocity and keytracking.

struct CutoffCase
{
    const char* name;
    int note;
    float cutoff;
    bool keytrack;
    float amount, velocitySensitivity, velocity;
    float expected;
};

class SamplerVoiceCutoff : public ::testing::TestWithParam<CutoffCase>
{};

TEST_P (SamplerVoiceCutoff, FollowsTheEnvelopeVelocityAndKey)
{
    const auto& c = GetParam();
    VoiceRig rig (44100.0, "voice-cutoff.wav", unitDc (4000));
    rig.engine.changeSettings ([&] (auto& s) {
        s.cutoff = c.cutoff;
        s.keytrack = c.keytrack;
        s.filterEnvelope.attack = 0.0f; // at 1.0 from the first sample, sustained
        s.filterEnvelope.amount = c.amount;
        s.filterEnvelope.velocity = c.velocitySensitivity;
    });

    rig.engine.synth.noteOn (1, c.note, c.velocity);
    // Renders a block so the voice computes its cutoff for the held envelope.
    rig.render (64);

    // The Floor row expects the cutoff never to drop below 20.
    EXPECT_NEAR (rig.voice (0).getLastCutoff(), c.expected, 0.01f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SamplerVoiceCutoff, ::testing::Values (
    CutoffCase { "KeytrackRoot",       60, 1000.0f,  true,    0.0f,   0.0f, 1.0f,  1000.0f },
    CutoffCase { "KeytrackOctaveUp",   72, 1000.0f,  true,    0.0f,   0.0f, 1.0f,  1261.6256f },
    CutoffCase { "KeytrackOctaveDown", 48, 1000.0f,  true,    0.0f,   0.0f, 1.0f,  869.1872f },
    CutoffCase { "NoKeytrack",         72, 1000.0f,  false,   0.0f,   0.0f, 1.0f,  1000.0f },
    CutoffCase { "AmountDown",         60, 20000.0f, false, -100.0f,  0.0f, 1.0f,  20.0f },
    CutoffCase { "HalfAmountDown",     60, 8000.0f,  false,  -50.0f,  0.0f, 1.0f,  3000.0f },
    CutoffCase { "HalfAmountUp",       60, 1000.0f,  false,   50.0f,  0.0f, 1.0f,  6000.0f },
    CutoffCase { "FullVelocity",       60, 1000.0f,  false,   0.0f, 100.0f, 1.0f,  20000.0f },
    CutoffCase { "HalfVelocity",       60, 1000.0f,  false,   0.0f,  50.0f, 0.5f,  3500.0f },
    CutoffCase { "Floor",              48, 100.0f,   true,    0.0f,   0.0f, 1.0f,  20.0f }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
TEST (SamplerVoice, MetalSwingsTheRateAtAnEighthOfTheNoteFrequency)
{
    VoiceRig rig (44100.0, "voice-metal.wav", unitDc (48000));
    rig.engine.changeSettings ([&] (auto& s) {
        s.pitchEnvelope.attack = 0.0f;
        s.metalAmount = 100.0f; // depth 4
    });
    // Note 69 is 440 Hz in MIDI tuning and 9 semitones above the root note 60, which sets the base
    // rate.
    rig.engine.synth.noteOn (1, 69, 1.0f);
    rig.render (441); // the depth ramp of 10 ms

    auto& voice = rig.voice (0);
    const auto base = semitones (9.0);
    // One cycle at 440 / 8 = 55 Hz lasts about 801.8 samples.
    const auto period = 44100.0 / (440.0 / 8.0);
    const auto samples = (int) (3 * period);

    std::vector<double> steps;
    auto last = voice.getReadPosition();
    // The callback runs after every sample, recording each sample's advance in position.
    rig.renderSamples (samples, [&] (int) {
        steps.push_back (voice.getReadPosition() - last);
        last = voice.getReadPosition();
    });

    EXPECT_NEAR (*std::max_element (steps.begin(), steps.end()), 3.0 * base, 1.0e-3);
    // A depth of 4 swings the step between 3 and -1 times the base rate, so at the low point the
    // voice reads backward.
    EXPECT_NEAR (*std::min_element (steps.begin(), steps.end()), -1.0 * base, 1.0e-3);

    // Successive maxima of the rate lie one period of the note's eighth apart.
    std::vector<int> peaks;

    // Local maxima above 2.9 times the base rate; the >= on the right counts a flat top only once.
    for (int i = 1; i + 1 < (int) steps.size(); ++i)
        if (steps[(size_t) i] > 2.9 * base && steps[(size_t) i] > steps[(size_t) i - 1] && steps[(size_t) i] >= steps[(size_t) i + 1])
            peaks.push_back (i);

    ASSERT_GE (peaks.size(), 2u);
    // The gap between the first two maxima must match the modulation period to within one sample.
    EXPECT_NEAR (peaks[1] - peaks[0], period, 1.0);
}

//==============================================================================
// An empty rendering plays silence, also while Metal swings the read position below its start.

/**
    Memory in front of a buffer's samples, which a read before their start would reach: it
    holds a loud value that any build hears, and it is poisoned, so that AddressSanitizer stops
    at the read. The guard is the second half of an 8-byte granule, the part that
    AddressSanitizer can poison alone.
*/
struct GuardedEmptyRendering
{
    // Only the guard float is poisoned; the samples after it stay readable by the voice.
    GuardedEmptyRendering() { ASAN_POISON_MEMORY_REGION (&memory[1], sizeof (float)); }
    ~GuardedEmptyRendering() { ASAN_UNPOISON_MEMORY_REGION (&memory[1], sizeof (float)); }

    // The samples begin at memory[2], so the loud 1.0 in memory[1] sits directly in front of them;
    // alignas(8) makes memory[0] and memory[1] one granule.
    alignas (8) std::array<float, 4> memory { 0.0f, 1.0f, 0.0f, 0.0f };
    halvorand::RenderedSample rendering;

    // The rendering refers to this object's own memory and poisoned bytes, so it must not be
    // copied.
    JUCE_DECLARE_NON_COPYABLE (GuardedEmptyRendering)
};

/** The empty rendering's loop start and region, its samples (none) right after a guard. */
halvorand::RenderedSample::Ptr guardedCopyOf (const halvorand::RenderedSample& empty)
{
    auto guarded = std::make_shared<GuardedEmptyRendering>();
    // Both channels point just past the guard.
    float* const channels[] { &guarded->memory[2], &guarded->memory[2] };
    // Zero samples: the buffer refers to the guarded memory but holds nothing.
    guarded->rendering.buffer.setDataToReferTo (channels, 2, 0);
    guarded->rendering.loopStart = empty.loopStart;
    guarded->rendering.region = empty.region;
    // The returned pointer shares ownership of the whole guard object while pointing at its
    // rendering, so the guard memory lives as long as the rendering is in use.
    return { guarded, &guarded->rendering };
}

struct EmptyRenderingCase
{
    const char* name;
    // Brings the engine to a state whose rendering has no samples.
    std::function<void (SamplerEngine&)> makeEmpty;
};

class SamplerVoiceEmptyRendering : public ::testing::TestWithParam<EmptyRenderingCase>
{};

TEST_P (SamplerVoiceEmptyRendering, PlaysSilenceWhileMetalTakesTheReadPositionBelowItsStart)
{
    constexpr double rate = 48000.0;
    SamplerEngine engine;
    engine.setSampleRate (rate);
    engine.synth.setCurrentPlaybackSampleRate (rate);
    GetParam().makeEmpty (engine);
    // Waits for the background render so the empty rendering is the one copied below.
    ASSERT_TRUE (engine.waitForPendingRender());
    ASSERT_EQ (engine.getRendered()->buffer.getNumSamples(), 0);

    // Replaces the engine's rendering with the guarded copy, so any read before the start lands on
    // the poisoned 1.0.
    engine.getSound().publishRendering (guardedCopyOf (*engine.getRendered()));
    engine.setMetal (100.0f); // the rate swings between -1 and 3 times the note's
    engine.synth.noteOn (1, 60, 1.0f);

    // One second in blocks of 64, the lowest read position noted after each.
    const auto& voice = dynamic_cast<const halvorand::SamplerVoice&> (*engine.synth.getVoice (0));
    juce::AudioBuffer<float> block (2, 64);
    auto loudest = 0.0f;
    auto lowestPosition = 0.0;

    // One second at 48 kHz: 750 blocks of 64.
    for (int done = 0; done < (int) rate; done += block.getNumSamples())
    {
        block.clear();
        engine.synth.renderNextBlock (block, {}, 0, block.getNumSamples());
        loudest = juce::jmax (loudest, block.getMagnitude (0, block.getNumSamples()));
        // lowestPosition starts at 0, so it only moves when Metal takes the position below the
        // start.
        lowestPosition = juce::jmin (lowestPosition, voice.getReadPosition());
    }

    // Confirms the case tested actually happened: the position went before the start.
    EXPECT_LT (lowestPosition, 0.0) << "Metal took the read position before the start";
    // A read of the guard would add 1.0 to the output, so silence means nothing before the start
    // was read.
    EXPECT_EQ (loudest, 0.0f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SamplerVoiceEmptyRendering, ::testing::Values (
    EmptyRenderingCase { "NoSample",        [] (SamplerEngine&) {} },
    EmptyRenderingCase { "StartAtTheEnd",   [] (SamplerEngine& e) { e.loadSample (factory808().getFullPathName());
                                                                     // A start of 100 leaves the region no samples, as
                                                                     // the test's assertion on the sample count requires.
                                                                     e.setRegionParameter (SamplerEngine::RegionSetting::start, 100.0f); } },
    EmptyRenderingCase { "NoLength",        [] (SamplerEngine& e) { e.loadSample (factory808().getFullPathName());
                                                                     e.setRegionParameter (SamplerEngine::RegionSetting::length, 0.0f); } },
    EmptyRenderingCase { "NoLengthLooping", [] (SamplerEngine& e) { e.loadSample (factory808().getFullPathName());
                                                                     // A loop is set before the length is cut to zero, so
                                                                     // the empty case also covers a looping region.
                                                                     e.setLoop (50.0f);
                                                                     e.setRegionParameter (SamplerEngine::RegionSetting::length, 0.0f); } }),
    brolk::test::RowName());
// clang-format on

} // namespace
