// The erosion stage against its arithmetic written out plainly, one frame at a time. The stage
// runs its samples in whatever order and lanes are fastest; what it gives must be these very
// bits, at every setting, block size and rate, so that a saved project renders as it did.

#include "engine/effects/ErosionProcessor.h"
#include "support/TestMaterial.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
/**
    The stage's sound, frame by frame: white noise from juce::Random through a transposed direct
    form II band-pass (outputs within 1e-8 of 0 become 0), the read position that many samples
    behind the write index in double, and a linear interpolation between two neighbours in float.
    At depth 0 the noise waits and the read position is the fixed delay.
*/
class PlainErosion
{
public:
    // The history holds one second plus one sample per channel (48001 at 48 kHz), so the clamp
    // below can reach back nearly a whole second; the generator is seeded here only, so clear
    // leaves the noise sequence where it is.
    PlainErosion (double rate, juce::int64 seed)
        : sampleRate (rate), length ((int) std::floor (rate) + 1), random (seed)
    {
        clear();
    }

    // Clears the history, the write index and the band-pass state, but not the coefficients or the
    // generator, so after the schedule's reset row the noise runs on from where it was, as the
    // stage's must to match.
    void clear()
    {
        for (auto& channel : history)
            channel.assign ((size_t) length, 0.0f);

        writeIndex = 0;
        s1 = s2 = 0.0f;
    }

    // Redesigns only when the centre or Q changes; the -1 starting values make the first call
    // always design. The coefficients come from the stage's own designBandPass, in the order b0,
    // b1, b2, a1, a2, and are kept in float.
    void design (float hertz, float quality)
    {
        if (hertz == designedHertz && quality == designedQuality)
            return;

        designedHertz = hertz;
        designedQuality = quality;
        const auto design = halvorand::ErosionProcessor::designBandPass ((double) hertz, (double) quality, sampleRate);
        b0 = design.coefficients[0];
        b1 = design.coefficients[1];
        b2 = design.coefficients[2];
        a1 = design.coefficients[3];
        a2 = design.coefficients[4];
    }

    void process (float* const* audio, int numSamples, int channels, float depth, float share)
    {
        // One less than the latency because the read position below also sits one behind the write
        // index: a latency of 241 at 48 kHz gives 240 here and a read 241 frames back.
        const auto fixedDelay = (double) (halvorand::ErosionProcessor::latencySamplesFor (sampleRate) - 1);
        // Samples of movement per unit of noise: depth 0.1 at 48 kHz gives 0.003 x 0.1 x 48000 =
        // 14.4.
        const auto modulationScale = 0.003 * (double) depth * sampleRate;

        for (int i = 0; i < numSamples; ++i)
        {
            auto delay = fixedDelay;

            if (depth != 0.0f)
            {
                // One noise value per frame, drawn only while depth is non-zero and shared by
                // every channel, so both channels read from one position and depth 0 holds the
                // sequence where it was.
                const auto x = random.nextFloat() * 2.0f - 1.0f;
                auto y = b0 * x + s1;

                // Written as a negated range test so that a NaN, for which both comparisons are
                // false, is set to 0 along with the tiny values; the state is then updated with
                // the flushed output.
                if (! (y < -1.0e-8f || y > 1.0e-8f))
                    y = 0.0f;

                s1 = b1 * x - a1 * y + s2;
                s2 = b2 * x - a2 * y;

                // An infinite output also clears the state, so it does not carry into later
                // frames.
                if (! std::isfinite (y))
                {
                    y = 0.0f;
                    s1 = s2 = 0.0f;
                }

                delay = fixedDelay + (double) y * modulationScale;

                if (! std::isfinite (delay))
                    delay = fixedDelay;
            }

            // The clamp keeps the read between 1 and length - 1 samples behind the write index, so
            // k is never the slot written this frame; a negative depth moves the read the other
            // way around the fixed delay.
            auto readPosition = (double) writeIndex - 1.0 - juce::jlimit (0.0, (double) (length - 2), delay);

            if (readPosition < 0.0)
                readPosition += (double) length;

            // The fraction is taken before k wraps: adding length to a tiny negative position can
            // round up to exactly length, which the wrap folds back to slot 0.
            auto k = (int) readPosition;
            const auto fraction = (float) (readPosition - (double) k);

            if (k >= length)
                k -= length;

            const auto next = k + 1 < length ? k + 1 : 0;

            for (int c = 0; c < channels; ++c)
            {
                auto& buffer = history[c];
                const auto x = audio[c][i];
                // Interpolated in float in exactly this form, k's value plus the difference times
                // the fraction, since the stage must match it to the bit.
                const auto out = buffer[(size_t) k] + (buffer[(size_t) next] - buffer[(size_t) k]) * fraction;
                audio[c][i] = out;
                // With share 0.5 an impulse goes back in at half height and returns one delay
                // later.
                buffer[(size_t) writeIndex] = out * share + x;
            }

            if (++writeIndex >= length)
                writeIndex = 0;
        }
    }

private:
    double sampleRate;
    int length;
    juce::Random random;
    std::vector<float> history[2];
    int writeIndex = 0;
    float designedHertz = -1.0f, designedQuality = -1.0f;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f, s1 = 0.0f, s2 = 0.0f;
};

/** One stretch of the schedule: the settings that hold from its start on. */
struct Settings
{
    // feedback is only handed to the stage; the reference reads it back through getFeedback, so
    // any limit the stage puts on it applies to both.
    float depth, hertz, quality, feedback;
    bool resetFirst = false;
};

// Every 50 ms the settings move on: the knob's range and beyond it (a depth far past the
// largest, a negative one, a centre above the rate's limit, the narrowest and widest bands),
// depth 0 between them (the plain delay, and the noise waiting), feedback, and a reset.
const Settings schedule[] {
    // clang-format off
    { 0.1f, 2200.0f, 1.72f, 0.0f },  { 0.0f, 2200.0f, 1.72f, 0.0f },   { 0.03f, 700.0f, 20.0f, 0.5f },
    { 0.1f, 15000.0f, 0.3f, 0.99f }, { 0.0f, 6000.0f, 9.0f, 0.3f },    { 0.06f, 30000.0f, 20.0f, 0.0f },
    { 0.1f, 300.0f, 0.3f, 0.2f },    { 1.0e30f, 2200.0f, 0.3f, 0.0f }, { -0.05f, 5450.0f, 4.0f, 0.7f },
    { 0.0f, 5450.0f, 4.0f, 0.0f },   { 0.1f, 2200.0f, 1.72f, 0.0f, true }, { 5.0f, 18000.0f, 0.3f, 0.4f },
    // clang-format on
};

// A one-channel part is copied into both channels, since jmin maps c = 1 to channel 0.
juce::AudioBuffer<float> joined (std::initializer_list<const juce::AudioBuffer<float>*> parts)
{
    int total = 0;

    for (const auto* part : parts)
        total += part->getNumSamples();

    juce::AudioBuffer<float> result (2, total);
    int offset = 0;

    for (const auto* part : parts)
    {
        for (int c = 0; c < 2; ++c)
            result.copyFrom (c, offset, *part, juce::jmin (c, part->getNumChannels() - 1), 0, part->getNumSamples());

        offset += part->getNumSamples();
    }

    return result;
}

enum class Material
{
    the808Duplicated,
    the808OneChannel,
    stereoLoop,
    sweepSilenceNoise
};

struct ReferenceCase
{
    double sampleRate;
    int blockSize;
    Material material;
};

juce::AudioBuffer<float> materialFor (const ReferenceCase& c)
{
    const auto rate = c.sampleRate;
    const auto samples = [rate] (double seconds) { return (int) (rate * seconds); };
    const auto silence = brolk::test::dc (2, samples (0.15), 0.0f);

    switch (c.material)
    {
        case Material::the808Duplicated:
        case Material::the808OneChannel:
        {
            auto drum = brolk::test::the808 (rate);
            // Cut to at most 0.35 s and one channel; joined repeats it on both sides, and the
            // OneChannel case then processes only the first.
            drum.setSize (1, juce::jmin (drum.getNumSamples(), samples (0.35)), true);
            return joined ({ &drum, &silence, &drum, &silence, &drum, &drum });
        }

        case Material::stereoLoop:
        {
            const auto loop = brolk::test::stereoLoop (rate, 0.7);
            return joined ({ &loop, &silence, &loop });
        }

        case Material::sweepSilenceNoise:
        {
            auto sweep = brolk::test::sweep (2, samples (0.5), 20.0, 0.4 * rate, rate, 0.7f);
            // Inverts and halves the sweep's right channel so the channels differ.
            sweep.applyGain (1, 0, sweep.getNumSamples(), -0.5f);
            const auto left = brolk::test::noise (1, samples (0.5), 3, 0.6f);
            const auto right = brolk::test::noise (1, samples (0.5), 4, 0.3f);
            // Joining the left noise alone puts it on both sides; the right noise then replaces
            // channel 1.
            auto noise = joined ({ &left });
            noise.copyFrom (1, 0, right, 0, 0, right.getNumSamples());
            return joined ({ &sweep, &silence, &noise, &silence });
        }
    }

    return {};
}

std::string nameOf (const ReferenceCase& c)
{
    // Indexed by the enumerator's value, so the names must follow the enum's order, giving for
    // example StereoLoopAt48000HzInBlocksOf33.
    const char* materials[] { "The808Duplicated", "The808OneChannel", "StereoLoop", "SweepSilenceNoise" };
    return materials[(int) c.material] + std::string ("At") + std::to_string ((int) c.sampleRate) + "HzInBlocksOf" + std::to_string (c.blockSize);
}

std::ostream& operator<< (std::ostream& out, const ReferenceCase& c) { return out << nameOf (c); }

// Compares bit patterns, so 0.0 and -0.0, equal as floats, count as different.
std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

std::vector<ReferenceCase> allCases()
{
    std::vector<ReferenceCase> cases;

    // 3 rates x 3 block sizes x 4 materials = 36 cases; blocks of 1 run frame by frame.
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto blockSize : { 1, 33, 512 })
            for (const auto material : { Material::the808Duplicated, Material::the808OneChannel, Material::stereoLoop, Material::sweepSilenceNoise })
                cases.push_back ({ rate, blockSize, material });

    return cases;
}

class ErosionAgainstPlainArithmetic : public ::testing::TestWithParam<ReferenceCase>
{};
} // namespace

TEST_P (ErosionAgainstPlainArithmetic, GivesTheSameBitsWithSettingsMovingMidStream)
{
    const auto& c = GetParam();
    const auto channels = c.material == Material::the808OneChannel ? 1 : 2;
    const auto input = materialFor (c);
    // 50 ms in samples, 2400 at 48 kHz. Settings change only at a block's start, so with blocks of
    // 512 a change lands on the first block starting at or past the boundary, 2560.
    const auto segment = (int) (c.sampleRate * 0.05);
    constexpr juce::int64 seed = 2024;

    halvorand::ErosionProcessor stage;
    stage.setNoiseSeed (seed);
    PlainErosion plain (c.sampleRate, seed);

    auto staged = input, expected = input;
    int applied = -1;

    for (int offset = 0; offset < input.getNumSamples(); offset += c.blockSize)
    {
        const auto n = juce::jmin (c.blockSize, input.getNumSamples() - offset);
        const auto index = (offset / segment) % (int) std::size (schedule);
        const auto& settings = schedule[index];

        if (index != applied)
        {
            stage.setDepth (settings.depth);
            stage.setFrequency (settings.hertz);
            stage.setQ (settings.quality);
            stage.setFeedback (settings.feedback);
            stage.updateFilter();

            // Prepared once, after the first settings are set and before any block.
            if (applied < 0)
                stage.prepare (juce::dsp::ProcessSpec { c.sampleRate, (juce::uint32) c.blockSize, (juce::uint32) channels });

            // Both sides are cleared in the same block, so they go on from the same empty history.
            if (settings.resetFirst)
            {
                stage.reset();
                plain.clear();
            }

            applied = index;
        }

        plain.design (settings.hertz, settings.quality);

        float* stagePointers[] { staged.getWritePointer (0, offset), staged.getWritePointer (1, offset) };
        float* plainPointers[] { expected.getWritePointer (0, offset), expected.getWritePointer (1, offset) };
        stage.processBlock (stagePointers, stagePointers, n, channels, channels);
        // The reference gets the raw depth, 1e30 and -0.05 included, but the feedback as the stage
        // holds it.
        plain.process (plainPointers, n, channels, settings.depth, stage.getFeedback());
    }

    // Only processed channels are compared; in the one-channel case channel 1 keeps the input.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (bitsOf (staged.getSample (ch, i)), bitsOf (expected.getSample (ch, i))) << "channel " << ch << " at " << i;

    // The schedule's sound is no silence: the comparison above compared something.
    EXPECT_GT (brolk::test::rms (staged, 0), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (RatesBlocksAndMaterial, ErosionAgainstPlainArithmetic, ::testing::ValuesIn (allCases()),
                          [] (const ::testing::TestParamInfo<ReferenceCase>& row) { return nameOf (row.param); });
