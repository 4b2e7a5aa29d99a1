/*
 * Tests the engine's test sampler, which loads from the same file as the main sound. A voice plays
 * the file at the note's rate and stops at the file's end even while the key is held. Channel 0 of
 * the file is played on every output channel after a short attack. The test sound shares the main
 * sound's full buffer, which the main sound's region settings do not trim, and it follows a rate
 * change. On glibc, a prepared voice that never gets a note must hold no block-sized buffers.
 * Fixture files hold a different constant level in each channel, so the output shows which channel
 * was read.
 */
#include "VoiceRig.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace brolk::test;

namespace
{
/** Channel 0 at 0.5 and channel 1 at -0.25, so it shows which channel is played. */
juce::AudioBuffer<float> twoLevels (int samples)
{
    // 0.5 on channel 0 and -0.25 on channel 1: the sign and size of an output sample show which
    // channel it came from.
    juce::AudioBuffer<float> buffer (2, samples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, samples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), -0.25f, samples);
    return buffer;
}

struct TestSamplerRig
{
    explicit TestSamplerRig (const juce::String& name, int length)
    {
        engine.loadSample (writeFixture (name, twoLevels (length), 44100.0).getFullPathName());
    }

    vdq::TestSamplerVoice& voice (int index)
    {
        return *dynamic_cast<vdq::TestSamplerVoice*> (engine.testSampler.getVoice (index));
    }

    SamplerEngine engine;
};

// Worked row: for note 67, 2^(7/12) is about 1.498, 1000 / 1.498 is about 667.4, and the ceiling
// gives 668; for note 55, 1000 / 0.749 is about 1334.8, giving 1335.
struct EndCase
{
    int note;
    int samplesPlayed; // of a 1001-sample file: ceil (1000 / 2^((note - 60) / 12))
};

class TestSamplerEnd : public ::testing::TestWithParam<EndCase>
{};

TEST_P (TestSamplerEnd, PlaysAtTheNotesRateAndEndsAtTheSamplesEndWithTheKeyHeld)
{
    TestSamplerRig rig ("test-sampler-end.wav", 1001);
    auto& sampler = rig.engine.testSampler;
    sampler.noteOn (1, GetParam().note, 1.0f);

    auto& voice = rig.voice (0);
    ASSERT_TRUE (voice.isVoiceActive());

    // One-sample blocks let the loop count every rendered sample and stop on the first sample
    // after the voice ends.
    juce::AudioBuffer<float> out (2, 1);
    juce::MidiBuffer none;
    int played = 0;

    // The 10000 cap ends the loop if the voice never stops; the longest row expects 2000 samples.
    while (voice.isVoiceActive() && played < 10000)
    {
        out.clear();
        sampler.renderNextBlock (out, none, 0, 1);
        // Only samples with non-zero output are counted.
        played += out.getSample (0, 0) != 0.0f ? 1 : 0;
    }

    EXPECT_FALSE (voice.isVoiceActive());
    EXPECT_EQ (played, GetParam().samplesPlayed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, TestSamplerEnd, ::testing::Values (
    EndCase { 60, 1000 }, EndCase { 72, 500 }, EndCase { 48, 2000 }, EndCase { 67, 668 }, EndCase { 55, 1335 }),
    [] (const auto& row) { return "Note" + std::to_string (row.param.note); });
// clang-format on

TEST (TestSampler, PlaysChannelZeroOnEveryOutputChannel)
{
    TestSamplerRig rig ("test-sampler-channels.wav", 4000);
    auto& sampler = rig.engine.testSampler;
    sampler.noteOn (1, 60, 1.0f);

    // Three output channels show that channel 0 is copied to each output, however many there are.
    juce::AudioBuffer<float> out (3, 2000);
    out.clear();
    sampler.renderNextBlock (out, juce::MidiBuffer(), 0, 2000);

    for (int i = 0; i < 2000; ++i)
    {
        ASSERT_EQ (out.getSample (1, i), out.getSample (0, i)) << i;
        ASSERT_EQ (out.getSample (2, i), out.getSample (0, i)) << i;
    }

    // After the 10 ms attack the level is channel 0's.
    EXPECT_NEAR (out.getSample (0, 1999), 0.5f, 1.0e-3f);
    // The output is still rising during the attack.
    EXPECT_LT (out.getSample (0, 100), out.getSample (0, 400));
}

TEST (TestSampler, SharesTheMainSoundsFullBuffer)
{
    SamplerEngine engine;
    // Start and length are set before the load so that the main rendering is already trimmed when
    // the file comes in.
    engine.getSound().setStart (0.5f); // region settings shape only the main rendering
    engine.getSound().setLength (0.25);
    engine.loadSample (writeFixture ("test-sampler-shared.wav", twoLevels (4410), 44100.0).getFullPathName());

    auto& testSound = engine.testSampler.getTestSound();
    EXPECT_TRUE (testSound.isLoaded());
    // The shared buffer is the same object, not a copy of equal content.
    EXPECT_EQ (testSound.getRendered().get(), engine.getSound().getFullBuffer().get());
    EXPECT_EQ (testSound.getRendered()->getNumSamples(), 4410);
    // The trimmed main rendering is a quarter of 4410 with the fraction dropped (1102.5 becomes
    // 1102), while the test sound keeps all 4410 samples.
    EXPECT_EQ (engine.getRendered()->buffer.getNumSamples(), 1102);

    // Doubling the rate resamples the full buffer to 8820 samples, and the test sound still points
    // at the main sound's buffer.
    engine.setSampleRate (88200.0);
    EXPECT_EQ (testSound.getRendered().get(), engine.getSound().getFullBuffer().get());
    EXPECT_EQ (testSound.getRendered()->getNumSamples(), 8820);
}

} // namespace

#if defined(__GLIBC__)
TEST (TestSamplerMemory, APreparedVoiceHoldsNoBlockBuffersItNeverUses)
{
    // Its filter runs sample by sample: no crossfade scratch sized to a block (twenty voices
    // that are never given a note would hold 0.5 MB of it).
    const auto inUse = [] {
        // uordblks counts the bytes in use in heap chunks and hblkhd the bytes in mmap'd blocks;
        // their sum covers small and large allocations.
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };

    const auto before = inUse();
    auto voice = std::make_unique<vdq::TestSamplerVoice>();
    voice->setCurrentPlaybackSampleRate (48000.0);
    const auto after = inUse();

    // Both totals are unsigned, so a total that shrank is counted as zero rather than wrapped
    // around; the growth must stay under 16 KiB.
    EXPECT_LT (after > before ? after - before : 0, (size_t) 16 * 1024);
}
#endif
