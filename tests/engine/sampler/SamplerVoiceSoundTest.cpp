// What a voice sounds like where notes, loops and settings change: no filter bursts, no clicks
// at a note's end or a loop's jump, glides that arrive, and level changes without steps.

#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace brolk::test;

namespace
{
constexpr double rate = 48000.0;

float decibelsToGain (float decibels)
{
    return std::pow (10.0f, decibels / 20.0f);
}

float samplePeak (const VoiceRig& rig)
{
    const auto& buffer = rig.engine.getRendered()->buffer;
    return buffer.getMagnitude (0, buffer.getNumSamples());
}

/** Renders the synthesiser for `samples` in host-sized blocks and returns the largest output. */
float renderPeak (VoiceRig& rig, int samples)
{
    float peak = 0.0f;

    for (int done = 0; done < samples; done += 512)
    {
        rig.render (juce::jmin (512, samples - done));
        peak = juce::jmax (peak, rig.out.getMagnitude (0, rig.out.getNumSamples()));
    }

    return peak;
}

/** Renders one voice on its own (the synthesiser still chooses and starts the voices),
    appending `samples` of its output to `into`. */
void renderVoiceAlone (halvorand::SamplerVoice& voice, juce::AudioBuffer<float>& into, int samples)
{
    const auto start = into.getNumSamples();
    into.setSize (2, start + samples, true, true, false);

    for (int done = 0; done < samples; done += 512)
    {
        const auto n = juce::jmin (512, samples - done);
        juce::AudioBuffer<float> block (2, n);
        block.clear();
        voice.renderNextBlock (block, 0, n);

        for (int ch = 0; ch < 2; ++ch)
            into.copyFrom (ch, start + done, block, ch, 0, n);
    }
}

/** The largest change between neighbouring samples of channel 0 in [from, to). */
float largestStep (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    float largest = 0.0f;

    for (int i = juce::jmax (1, from); i < to; ++i)
        largest = juce::jmax (largest, std::abs (buffer.getSample (0, i) - buffer.getSample (0, i - 1)));

    return largest;
}

/** Renders n samples and keeps all of them (rig.out holds only the last block). */
juce::AudioBuffer<float> renderAll (VoiceRig& rig, int samples)
{
    juce::AudioBuffer<float> all (2, samples);

    for (int done = 0; done < samples; done += 512)
    {
        const auto n = juce::jmin (512, samples - done);
        rig.render (n);

        for (int ch = 0; ch < 2; ++ch)
            all.copyFrom (ch, done, rig.out, ch, 0, n);
    }

    return all;
}

/** Filter types as the parameter numbers them. */
enum FilterType : int
{
    lp12 = 0,
    lp24 = 1,
    hp12 = 2,
    hp24 = 3,
    bp12 = 4,
    bp24 = 5
};

/** The largest gain of a filter choice at rest: a resonant second-order low- or high-pass
    peaks at Q / sqrt (1 - 1 / 4Q^2), the band-passes at 1; the 24 dB types are two stages. */
double resonanceGain (int type, float q)
{
    const auto stage = type <= hp24 && q > 0.7072f ? q / std::sqrt (1.0 - 1.0 / (4.0 * q * q)) : 1.0;
    return type % 2 == 1 ? stage * stage : stage;
}

//==============================================================================
// A new note starts its filter where the note begins, not where the voice's last note left it.

struct FreshFilterCase
{
    const char* name;
    int type;
    bool keytrack;
    float cutoff;
    int previousNote; // played and finished on the same voice first; -1 for none
    int note;
};

void PrintTo (const FreshFilterCase& c, std::ostream* os) { *os << c.name; }

class SamplerVoiceFreshFilter : public ::testing::TestWithParam<FreshFilterCase>
{};

TEST_P (SamplerVoiceFreshFilter, TheFirstNotePeaksWithinOneDecibelOfTheSample)
{
    const auto& c = GetParam();
    VoiceRig rig (rate, factory808());
    ASSERT_GT (samplePeak (rig), 0.5f);

    // The cutoff is lowered after the voices were prepared, as a preset load does.
    rig.engine.changeSettings ([&] (auto& s) {
        s.filterType = (float) c.type;
        s.keytrack = c.keytrack;
        s.cutoff = c.cutoff;
    });

    if (c.previousNote >= 0)
    {
        rig.engine.synth.noteOn (1, c.previousNote, 1.0f);
        rig.render (4800);
        rig.engine.synth.noteOff (1, c.previousNote, 0.0f, true);
        renderPeak (rig, 48000);
        ASSERT_FALSE (rig.voice (0).isSounding());
    }

    rig.engine.synth.noteOn (1, c.note, 1.0f);
    ASSERT_EQ (rig.voicePlaying (c.note), &rig.voice (0));

    EXPECT_LE (renderPeak (rig, 48000), samplePeak (rig) * decibelsToGain (1.0f));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SamplerVoiceFreshFilter, ::testing::Values (
    FreshFilterCase { "LP12AfterTheCutoffWasLowered",  lp12, false, 100.0f, -1, 60 },
    FreshFilterCase { "LP24AfterTheCutoffWasLowered",  lp24, false, 100.0f, -1, 60 },
    FreshFilterCase { "KeytrackedLowNoteAfterAHighOne", lp12, true, 100.0f, 96, 48 },
    FreshFilterCase { "LP24KeytrackedAfterAHighOne",   lp24, true,  300.0f, 96, 36 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

//==============================================================================
// The cutoff moved during a note, as automation or a knob does. (Sweeps that open a filter onto
// the 808's attack can rise above this bound even held still, as any filter whose impulse
// response has more than unit area does; the table keeps to sweeps the bound holds for.)

struct SweepCase
{
    const char* name;
    int type;
    float q;
    float from, to;
};

void PrintTo (const SweepCase& c, std::ostream* os) { *os << c.name; }

class SamplerVoiceCutoffSweep : public ::testing::TestWithParam<SweepCase>
{};

TEST_P (SamplerVoiceCutoffSweep, StaysWithinTheSamplePeakTimesTheResonanceGain)
{
    const auto& c = GetParam();
    VoiceRig rig (rate, factory808());
    rig.engine.changeSettings ([&] (auto& s) {
        s.filterType = (float) c.type;
        s.resonance = c.q;
        s.cutoff = c.from;
    });

    rig.engine.synth.noteOn (1, 60, 1.0f);
    auto peak = renderPeak (rig, 2400);

    rig.engine.changeSettings ([&] (auto& s) { s.cutoff = c.to; });
    peak = juce::jmax (peak, renderPeak (rig, 48000));

    EXPECT_LE (peak, samplePeak (rig) * (float) resonanceGain (c.type, c.q) * decibelsToGain (1.0f));
    EXPECT_GT (peak, 0.0f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SamplerVoiceCutoffSweep, ::testing::Values (
    SweepCase { "LP12Down",          lp12, 0.707f, 20000.0f, 100.0f },
    SweepCase { "LP24Down",          lp24, 0.707f, 20000.0f, 100.0f },
    SweepCase { "LP12ResonantDown",  lp12, 3.5f,   20000.0f, 100.0f },
    SweepCase { "LP24ResonantDown",  lp24, 3.5f,   20000.0f, 100.0f },
    SweepCase { "HP12Up",            hp12, 0.707f, 20.0f,    5000.0f },
    SweepCase { "HP24ResonantUp",    hp24, 3.5f,   20.0f,    5000.0f },
    SweepCase { "BP12Down",          bp12, 1.5f,   5000.0f,  60.0f },
    SweepCase { "BP24ResonantDown",  bp24, 3.5f,   5000.0f,  60.0f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

//==============================================================================
// A voice that has finished lets its filter ring out before it goes quiet.

struct RingOutCase
{
    const char* name;
    bool fadedForANewNote; // else released
};

void PrintTo (const RingOutCase& c, std::ostream* os) { *os << c.name; }

class SamplerVoiceRingOut : public ::testing::TestWithParam<RingOutCase>
{};

TEST_P (SamplerVoiceRingOut, TheLastOutputSampleIsBelowMinus90DecibelsOfThePeak)
{
    VoiceRig rig (rate, factory808());
    rig.engine.changeSettings ([&] (auto& s) {
        s.filterType = (float) lp12;
        s.cutoff = 60.0f;
        s.resonance = 3.5f;
    });

    auto& voice = rig.voice (0);
    juce::AudioBuffer<float> heard (2, 0);
    rig.engine.synth.noteOn (1, 60, 1.0f);
    renderVoiceAlone (voice, heard, 14400);

    if (GetParam().fadedForANewNote)
        rig.engine.synth.noteOn (1, 62, 1.0f); // another voice takes it; this one fades out
    else
        rig.engine.synth.noteOff (1, 60, 0.0f, true);

    renderVoiceAlone (voice, heard, 96000);

    int last = heard.getNumSamples() - 1;
    while (last > 0 && heard.getSample (0, last) == 0.0f && heard.getSample (1, last) == 0.0f)
        --last;

    const auto peak = heard.getMagnitude (0, heard.getNumSamples());
    ASSERT_GT (peak, 0.1f);
    ASSERT_LT (last, heard.getNumSamples() - 48000) << "the voice never went quiet";
    EXPECT_LT (std::abs (heard.getSample (0, last)), peak * decibelsToGain (-90.0f));
    EXPECT_LT (std::abs (heard.getSample (1, last)), peak * decibelsToGain (-90.0f));

    // Once quiet it costs nothing and adds nothing.
    EXPECT_FALSE (voice.isSounding());
    EXPECT_FALSE (voice.isVoiceActive());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SamplerVoiceRingOut, ::testing::Values (
    RingOutCase { "Released",          false },
    RingOutCase { "FadedForANewNote",  true }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (SamplerVoiceRingOut, ANewNoteTakesASilentVoiceBeforeOneThatStillRings)
{
    VoiceRig rig (rate, factory808());
    rig.engine.changeSettings ([&] (auto& s) {
        s.filterType = (float) lp12;
        s.cutoff = 60.0f;
        s.resonance = 3.5f;
    });

    rig.engine.synth.noteOn (1, 60, 1.0f);
    rig.render (4800);
    rig.engine.synth.noteOff (1, 60, 0.0f, true);
    rig.render (2400); // released and free, its filter still ringing

    ASSERT_FALSE (rig.voice (0).isVoiceActive());
    ASSERT_TRUE (rig.voice (0).isSounding());

    rig.engine.synth.noteOn (1, 62, 1.0f);
    EXPECT_EQ (rig.voicePlaying (62), &rig.voice (1));
}

//==============================================================================
// Glides arrive.

struct GlideCase
{
    const char* name;
    double rate;
    float glideMilliseconds;
};

void PrintTo (const GlideCase& c, std::ostream* os) { *os << c.name; }

class SamplerVoiceGlide : public ::testing::TestWithParam<GlideCase>
{};

TEST_P (SamplerVoiceGlide, EndsWithinATenthOfACentOfItsTarget)
{
    const auto& c = GetParam();

    // A looping second of DC: the read position tells the rate however long the glide.
    VoiceRig rig (c.rate, "glide-loop.wav", unitDc ((int) c.rate), 1.0);
    rig.engine.changeSettings ([&] (auto& s) {
        s.glideOn = true;
        s.glideTime = c.glideMilliseconds;
        s.loopOn = true;
    });

    rig.engine.synth.noteOn (1, 48, 1.0f);
    rig.render (512);
    rig.engine.synth.noteOn (1, 60, 1.0f); // legato: glides an octave up to the sample's own pitch

    const auto glideSamples = (int) (c.glideMilliseconds / 1000.0f * (float) c.rate);
    for (int done = 0; done < 3 * glideSamples; done += 4096)
        rig.render (4096);

    auto& voice = rig.voice (0);
    double advance = 0.0;
    int steps = 0;
    auto last = voice.getReadPosition();

    rig.renderSamples (1000, [&] (int) {
        const auto step = voice.getReadPosition() - last;
        last = voice.getReadPosition();

        if (step > 0.0) // not the jump back to the loop start
        {
            advance += step;
            ++steps;
        }
    });

    ASSERT_GT (steps, 900);
    EXPECT_NEAR (1200.0 * std::log2 (advance / steps), 0.0, 0.1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SamplerVoiceGlide, ::testing::Values (
    GlideCase { "OneSecondAt48k",    48000.0, 1000.0f },
    GlideCase { "EightSecondsAt48k", 48000.0, 8000.0f },
    GlideCase { "EightSecondsAt96k", 96000.0, 8000.0f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (SamplerVoiceGlide, ALegatoNoteLandsOnItsPitchWhenGlideWentOffJustBefore)
{
    VoiceRig rig (rate, "legato-race.wav", unitDc (48000));
    rig.engine.changeSettings ([&] (auto& s) { s.glideOn = true; });
    rig.engine.synth.noteOn (1, 48, 1.0f);
    rig.render (512);

    // Glide goes off; the voice has heard of it, the synthesiser still plays legato for a
    // moment (the order in which the audio thread may see the two).
    rig.engine.changeSettings ([&] (auto& s) { s.glideOn = false; });
    rig.render (1);
    rig.engine.synth.setLegato (true);

    rig.engine.synth.noteOn (1, 60, 1.0f);
    auto& voice = rig.voice (0);
    ASSERT_EQ (voice.getCurrentlyPlayingNote(), 60);

    const auto before = voice.getReadPosition();
    rig.render (100);
    EXPECT_NEAR ((voice.getReadPosition() - before) / 100.0, 1.0, 1.0e-6);
}

//==============================================================================
// Loops: nothing is read past the end, and the jump is heard as the sample's own join.

struct LoopCase
{
    const char* name;
    int note;
};

void PrintTo (const LoopCase& c, std::ostream* os) { *os << c.name; }

std::string loopCaseName (const ::testing::TestParamInfo<LoopCase>& testInfo)
{
    return testInfo.param.name;
}

class SamplerVoiceLoop : public ::testing::TestWithParam<LoopCase>
{};

TEST_P (SamplerVoiceLoop, ACrossfadedDcLoopStaysAtFullLevelThroughItsJumps)
{
    // Half a second of DC, looped over its last three quarters.
    VoiceRig rig (rate, "loop-dc.wav", unitDc (24000), 0.5);
    rig.engine.changeSettings ([&] (auto& s) {
        s.loopOn = true;
        s.volumeEnvelope.attack = 0.0f;
    });
    rig.engine.synth.noteOn (1, GetParam().note, 1.0f);

    const auto heard = renderAll (rig, 96000); // at least three jumps at every note

    const auto settled = 64; // the filter's first samples
    float lowest = 1.0f;
    for (int i = settled; i < heard.getNumSamples(); ++i)
        lowest = juce::jmin (lowest, heard.getSample (0, i));

    EXPECT_GT (lowest, 0.999f);
    EXPECT_LT (largestStep (heard, settled, heard.getNumSamples()), 1.0e-3f);
}

TEST_P (SamplerVoiceLoop, ASineLoopJumpsWithoutAClick)
{
    // A 110 Hz tone, looped with the renderer's crossfade: no sample-to-sample change may be
    // larger than the tone's own steepest at the played rate.
    constexpr float amplitude = 0.8f;
    VoiceRig rig (rate, "loop-sine.wav", sine (2, 24000, 110.0, rate, amplitude), 0.5);
    rig.engine.changeSettings ([&] (auto& s) {
        s.loopOn = true;
        s.volumeEnvelope.attack = 0.0f;
    });
    rig.engine.synth.noteOn (1, GetParam().note, 1.0f);

    const auto heard = renderAll (rig, 96000);
    const auto playedRate = semitones (GetParam().note - 60);
    const auto steepest = (float) (juce::MathConstants<double>::twoPi * 110.0 * playedRate / rate) * amplitude;

    EXPECT_LT (largestStep (heard, 64, heard.getNumSamples()), steepest * 1.1f);
}

TEST_P (SamplerVoiceLoop, ALoopWithoutItsCrossfadeDipsToSilenceAtTheJumpTimedInTheSamplesOwnTime)
{
    // Loop switched on while the voice plays a rendering made without a loop: the end does
    // not join the loop start, so the level dips to nothing at the jump and back, over 50 ms
    // of the sample each side whatever the note.
    constexpr int length = 24000;
    VoiceRig rig (rate, "loop-unjoined.wav", unitDc (length));
    rig.engine.changeSettings ([&] (auto& s) { s.volumeEnvelope.attack = 0.0f; });
    rig.engine.synth.noteOn (1, GetParam().note, 1.0f);
    rig.engine.changeSettings ([&] (auto& s) { s.loopOn = true; });

    const auto heard = renderAll (rig, 96000);
    const auto playedRate = semitones (GetParam().note - 60);

    // The first jump: where the read position passes the end.
    const auto jump = (int) std::ceil ((double) length / playedRate);
    float atJump = 1.0f;
    for (int i = jump - 2; i <= jump + 2; ++i)
        atJump = juce::jmin (atJump, heard.getSample (0, i));

    int belowHalf = 0;
    for (int i = jump - 6000; i < jump + 6000; ++i)
        belowHalf += heard.getSample (0, i) < 0.5f ? 1 : 0;

    EXPECT_LT (atJump, 0.01f);
    EXPECT_NEAR (belowHalf, 2400.0 / playedRate, 3.0);
    EXPECT_LT (largestStep (heard, 64, heard.getNumSamples()), 1.5f * (float) (playedRate / 2400.0));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Notes, SamplerVoiceLoop, ::testing::Values (
    LoopCase { "OctaveDown", 48 },
    LoopCase { "Root",       60 },
    LoopCase { "OctaveUp",   72 }),
    loopCaseName);
// clang-format on

TEST (SamplerVoiceLoop, ALoopShorterThanFiftyMillisecondsHoldsItsLevel)
{
    // 40 ms of a 200 Hz tone looped over its last 20 ms (four whole cycles).
    VoiceRig rig (rate, "loop-short.wav", sine (2, 1920, 200.0, rate, 0.5f), 1.0);
    rig.engine.changeSettings ([&] (auto& s) {
        s.loopOn = true;
        s.volumeEnvelope.attack = 0.0f;
    });
    ASSERT_EQ (rig.engine.getRendered()->loopStart, 960);

    rig.engine.synth.noteOn (1, 60, 1.0f);
    const auto heard = renderAll (rig, 48000);

    float quietest = 1.0f, loudest = 0.0f;
    for (int start = 1920; start + 960 <= heard.getNumSamples(); start += 960)
    {
        const auto level = rms (heard, 0, start, 960);
        quietest = juce::jmin (quietest, level);
        loudest = juce::jmax (loudest, level);
    }

    EXPECT_NEAR (juce::Decibels::gainToDecibels (loudest / quietest), 0.0f, 0.2f);
    EXPECT_NEAR (loudest, 0.5f / std::sqrt (2.0f), 0.01f);
}

//==============================================================================
// Changes of level ramp over a few milliseconds instead of stepping.

struct LevelChangeCase
{
    const char* name;
    enum Change
    {
        legatoVelocity,
        volumeAmount,
        sustainRaisedInDecay
    } change;
};

void PrintTo (const LevelChangeCase& c, std::ostream* os) { *os << c.name; }

class SamplerVoiceLevelChange : public ::testing::TestWithParam<LevelChangeCase>
{};

TEST_P (SamplerVoiceLevelChange, TakesAtLeastTwoMilliseconds)
{
    const auto change = GetParam().change;
    VoiceRig rig (rate, "level-dc.wav", unitDc (96000));
    rig.engine.changeSettings ([&] (auto& s) {
        s.volumeEnvelope.attack = 0.0f;
        s.volumeEnvelope.velocity = 100.0f;

        if (change == LevelChangeCase::legatoVelocity)
            s.glideOn = true;

        if (change == LevelChangeCase::sustainRaisedInDecay)
        {
            s.volumeEnvelope.decay = 1.0f;
            s.volumeEnvelope.sustain = 0.2f;
        }
    });
    rig.engine.synth.noteOn (1, 60, 1.0f);
    auto heard = renderAll (rig, 4800);

    // clang-format off
    switch (change)
    {
        case LevelChangeCase::legatoVelocity:        rig.engine.synth.noteOn (1, 62, 0.5f); break;
        case LevelChangeCase::volumeAmount:          rig.engine.changeSettings ([] (auto& s) { s.volumeEnvelope.amount = 50.0f; }); break;
        case LevelChangeCase::sustainRaisedInDecay:  rig.engine.changeSettings ([] (auto& s) { s.volumeEnvelope.sustain = 1.0f; }); break;
    }
    // clang-format on

    const auto after = renderAll (rig, 4800);
    const auto before = heard.getSample (0, 4799);

    heard.setSize (2, 9600, true);
    for (int ch = 0; ch < 2; ++ch)
        heard.copyFrom (ch, 4800, after, ch, 0, 4800);

    const auto moved = std::abs (heard.getSample (0, 9599) - before);
    ASSERT_GT (moved, 0.3f);
    EXPECT_LT (largestStep (heard, 4700, 9600), moved / (0.002f * (float) rate));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SamplerVoiceLevelChange, ::testing::Values (
    LevelChangeCase { "LegatoNoteAtHalfTheVelocity", LevelChangeCase::legatoVelocity },
    LevelChangeCase { "VolumeAmountHalved",          LevelChangeCase::volumeAmount },
    LevelChangeCase { "SustainRaisedDuringTheDecay", LevelChangeCase::sustainRaisedInDecay }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

//==============================================================================
#if defined(__GLIBC__)
TEST (SamplerVoiceMemory, APreparedVoiceHoldsNoBlockBuffersItNeverUses)
{
    // A voice drives its filter sample by sample: no crossfade scratch sized to a block, and
    // no dry delay line (22000 samples per channel) for a bypass it never takes.
    SamplerEngine engine;

    const auto inUse = [] {
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };

    const auto before = inUse();
    auto voice = std::make_unique<halvorand::SamplerVoice> (engine);
    voice->setCurrentPlaybackSampleRate (48000.0);
    const auto after = inUse();

    EXPECT_LT (after > before ? after - before : 0, (size_t) 32 * 1024);
}
#endif

} // namespace
