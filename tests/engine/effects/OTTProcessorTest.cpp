/*
 * Tests the three-band crossover, the multiband compressor built on it and the OTT stage that adds
 * a mix to that compressor. Each processor is set up for stereo at 48 kHz and fed through the
 * shared block helpers. The crossover is checked against its aligned dry path and by silencing one
 * band per tone, and the compressor by switching its bands off. The OTT stage is checked at mix 0
 * and 1, for how its time sets each band's envelope, and for long blocks giving the same result as
 * 512-sample ones with no allocation.
 */
#include "engine/effects/OTTProcessor.h"
#include "support/AudioMaterial.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using halvorand::dsp::MultibandOTTProcessor;
using halvorand::dsp::OTTProcessor;
using halvorand::dsp::ThreeBandMultibandProcessor;

namespace
{
constexpr double rate = 48000.0;

// Two channels at the test rate; blockSize becomes the spec's maximum block size, which the stage
// is prepared for.
juce::dsp::ProcessSpec spec (int blockSize)
{
    return { rate, (juce::uint32) blockSize, 2 };
}

/** Runs the aligned dry path (not reachable through processBlock) in blocks. */
void runAlignedDry (juce::VDQProcessorBase& stage, juce::AudioBuffer<float>& audio, int blockSize)
{
    auto** channels = const_cast<float**> (audio.getArrayOfWritePointers());

    for (int offset = 0; offset < audio.getNumSamples(); offset += blockSize)
    {
        // Both channels are offset to the same block start; jmin shortens the last block, so 1000
        // samples in blocks of 512 run as 512 then 488.
        float* piece[] { channels[0] + offset, channels[1] + offset };
        // The same pointers go in and out, so the dry path works in place on the buffer.
        stage.processAlignedDry (piece, piece, juce::jmin (blockSize, audio.getNumSamples() - offset), 2, 2);
    }
}

/** The three-band compressor as the engine configures it, at a mix. */
void configureAsTheEngine (OTTProcessor& ott, float mix)
{
    // Every band gets threshold 0 and amount 0, which the compressor test below calls a full push
    // towards 0 dBFS; time 0 then sets the shortest attack and release.
    auto& bands = ott.getMultiband();

    for (int band = 0; band < MultibandOTTProcessor::numBands; ++band)
    {
        bands.getBand (band).setThreshold (0.0f);
        bands.getBand (band).setAmount (0.0f);
    }

    ott.setTime (0.0f);
    ott.setMix (mix);
}
} // namespace

TEST (ThreeBandMultibandProcessor, WithNeutralBandsItEqualsItsAlignedDryPath)
{
    ThreeBandMultibandProcessor split, aligned;
    split.prepare (spec (512));
    aligned.prepare (spec (512));

    const auto loop = brolk::test::drumLoop (rate);
    auto processed = loop;
    // The split side runs in other block lengths than the dry side, so equality also shows the
    // crossover does not depend on how the audio is cut.
    brolk::test::runInBlocks (split, processed, { 512, 100 });

    auto dry = loop;
    runAlignedDry (aligned, dry, 512);

    EXPECT_TRUE (brolk::test::identical (processed, dry));
    EXPECT_FALSE (brolk::test::identical (processed, loop)); // the crossover's phase
}

namespace
{
struct BandCase
{
    const char* name;
    int silencedBand;
    double frequency;
    double minimumCutDb; // 0: the tone must stay within 1 dB
};

class ThreeBandSplit : public ::testing::TestWithParam<BandCase>
{};
} // namespace

TEST_P (ThreeBandSplit, SilencingABandRemovesOnlyItsFrequencies)
{
    const auto& c = GetParam();
    ThreeBandMultibandProcessor split;
    // The gain is set before prepare; -100 dB leaves the silenced band's share far below the cuts
    // the cases ask for.
    split.setBandGain (c.silencedBand, -100.0f);
    split.prepare (spec (512));

    auto tone = brolk::test::sine (2, 48000, c.frequency, rate, 0.5f);
    brolk::test::runInBlocks (split, tone, { 512 });
    const auto amplitude = brolk::test::toneAmplitude (tone, 0, 24000, 24000, c.frequency, rate);

    // 0.5 * 0.89 = 0.445 is about -1 dB of the 0.5 input; for a cut, a left amplitude of 0.025
    // gives 20 * log10 (0.05) = -26 dB, only just failing the low band's 26 dB.
    if (c.minimumCutDb == 0.0)
        EXPECT_GT (amplitude, 0.5 * 0.89) << "within 1 dB";
    else
        EXPECT_LT (20.0 * std::log10 (amplitude / 0.5), -c.minimumCutDb);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Bands, ThreeBandSplit,
    // The mid band spans only two octaves: its middle lies on both neighbours' skirts.
    ::testing::Values (BandCase { "LowBandHolds40Hz", 0, 40.0, 26.0 }, BandCase { "LowBandLeaves6kHz", 0, 6000.0, 0.0 },
                       BandCase { "MidBandHolds400Hz", 1, 400.0, 18.0 }, BandCase { "MidBandLeaves40Hz", 1, 40.0, 0.0 },
                       BandCase { "HighBandHolds8kHz", 2, 8000.0, 26.0 }, BandCase { "HighBandLeaves40Hz", 2, 40.0, 0.0 }),
    [] (const auto& row) { return std::string (row.param.name); });
// clang-format on

TEST (MultibandOTTProcessor, ASwitchedOffBandSkipsItsCompressor)
{
    MultibandOTTProcessor bands, switchedOff;

    for (auto* stage : { &bands, &switchedOff })
    {
        for (int band = 0; band < MultibandOTTProcessor::numBands; ++band)
            stage->getBand (band).setAmount (0.0f); // full push towards 0 dBFS

        stage->prepare (spec (512));
    }

    // Switched off after prepare, so the switch takes effect on a prepared stage.
    for (int band = 0; band < MultibandOTTProcessor::numBands; ++band)
        switchedOff.setBandSwitch (band, 0.0f);

    const auto quiet = brolk::test::sine (2, 24000, 1000.0, rate, 0.03f);
    auto pushed = quiet, passed = quiet;
    brolk::test::runInBlocks (bands, pushed, { 512 });
    brolk::test::runInBlocks (switchedOff, passed, { 512 });

    // The 0.03 tone (about -30 dBFS) must pass within 10% when switched off, yet be lifted past
    // 0.5 when every band compresses.
    EXPECT_NEAR (brolk::test::peakOf (passed, 12000), 0.03f, 0.003f);
    EXPECT_GT (brolk::test::peakOf (pushed, 12000), 0.5f);
}

//==============================================================================
TEST (OTTProcessor, AtMixZeroItReturnsItsInput)
{
    OTTProcessor ott;
    configureAsTheEngine (ott, 0.0f);
    ott.prepare (spec (512));

    const auto material = brolk::test::factory808();
    auto processed = material;
    brolk::test::runInBlocks (ott, processed, { 512 });
    EXPECT_TRUE (brolk::test::identical (processed, material));
}

TEST (OTTProcessor, AtFullMixItLiftsEveryBandTowardsFullScale)
{
    OTTProcessor ott;
    configureAsTheEngine (ott, 1.0f);
    ott.prepare (spec (512));

    // A quiet low tone and a quiet high tone together (-26 dBFS each).
    auto low = brolk::test::sine (2, 48000, 60.0, rate, 0.05f);
    const auto high = brolk::test::sine (2, 48000, 5000.0, rate, 0.05f);

    for (int c = 0; c < 2; ++c)
        low.addFrom (c, 0, high, c, 0, 48000);

    brolk::test::runInBlocks (ott, low, { 512 });
    // Each tone must grow more than tenfold, about +20 dB, so both the low and the high band have
    // lifted.
    EXPECT_GT (brolk::test::toneAmplitude (low, 0, 24000, 24000, 60.0, rate), 0.5);
    EXPECT_GT (brolk::test::toneAmplitude (low, 0, 24000, 24000, 5000.0, rate), 0.5);
}

TEST (OTTProcessor, TimeSetsAttackAndReleaseOfEveryBand)
{
    OTTProcessor ott;

    // Attack and release move linearly with time: 500, halfway, gives the midpoints (1 + 100) / 2
    // = 50.5 and (200 + 10000) / 2 = 5100.
    for (const auto& [time, attack, release] : { std::tuple { 0.0f, 1.0f, 200.0f }, std::tuple { 1000.0f, 100.0f, 10000.0f },
                                                 std::tuple { 500.0f, 50.5f, 5100.0f } })
    {
        ott.setTime (time);

        for (int band = 0; band < MultibandOTTProcessor::numBands; ++band)
        {
            // Only channel 1's envelope is read, in each band.
            auto& envelope = ott.getMultiband().getBand (band).getCompressor().getEnvelope().getChannelEnvelope (1);
            EXPECT_FLOAT_EQ (envelope.getAttackTime(), attack) << time;
            EXPECT_FLOAT_EQ (envelope.getReleaseTime(), release) << time;
        }
    }
}

TEST (OTTProcessor, LongBlocksRunInPiecesWithoutAllocating)
{
    const auto material = brolk::test::drumLoop (rate);
    OTTProcessor pieces, whole;

    for (auto* ott : { &pieces, &whole })
    {
        configureAsTheEngine (*ott, 0.7f);
        ott->prepare (spec (512));
    }

    auto inPieces = material;
    brolk::test::runInBlocks (pieces, inPieces, { 512 });

    auto inOneGo = material;
    {
        brolk::test::AllocationCounter counter;
        // Blocks of 4000 are larger than the 512 the stage was prepared for; the counter covers
        // only this run, and the result must still match the 512-block run bit for bit.
        brolk::test::runInBlocks (whole, inOneGo, { 4000 });
        EXPECT_EQ (counter.count(), 0u);
    }

    EXPECT_TRUE (brolk::test::identical (inOneGo, inPieces));
}
