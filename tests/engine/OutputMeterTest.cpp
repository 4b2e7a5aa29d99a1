// The output meter against its arithmetic written out plainly, one channel and one sample at a
// time. The meter runs its channels in whatever lanes are fastest; the peaks the editor and the
// host read, and the filter states it carries into the next block, must be these very bits.

#include "engine/OutputMeter.h"
#include "support/TestMaterial.h"
#include "support/TestNames.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Meter = halvorand::OutputMeter;

/**
    The meter, plainly: per channel a transposed direct form II band-pass in float (JUCE's
    60 Hz design), the peak of its absolute output as juce::jmax keeps it, the states snapped to
    0 within 1e-8 after each block. A silent block through a filter that holds nothing is not
    run; a filter holds nothing once a block of at least two samples left its output at 0.
*/
class PlainMeter
{
public:
    explicit PlainMeter (double rate)
    {
        const auto design = juce::dsp::IIR::Coefficients<float>::makeBandPass (rate, 60.0f, 4.0f);
        const auto* c = design->getRawCoefficients();
        b0 = c[0];
        b1 = c[1];
        b2 = c[2];
        a1 = c[3];
        a2 = c[4];
    }

    std::array<float, 2> measure (const juce::AudioBuffer<float>& buffer)
    {
        std::array<float, 2> peaks {};
        const auto n = buffer.getNumSamples();
        const auto channels = buffer.getNumChannels() == 2 ? 2 : juce::jmin (1, buffer.getNumChannels());

        for (int c = 0; c < channels; ++c)
        {
            auto& ch = channel[(size_t) c];
            const auto* x = buffer.getReadPointer (c);
            const auto silent = juce::FloatVectorOperations::findMinAndMax (x, n) == juce::Range<float>();

            if (silent && ch.atRest)
                continue;

            auto peak = 0.0f;

            for (int i = 0; i < n; ++i)
            {
                const auto y = x[i] * b0 + ch.s1;
                ch.s1 = x[i] * b1 - y * a1 + ch.s2;
                ch.s2 = x[i] * b2 - y * a2;

                if (peak < std::abs (y))
                    peak = std::abs (y);
            }

            ch.s1 = (ch.s1 < -1.0e-8f || ch.s1 > 1.0e-8f) ? ch.s1 : 0.0f;
            ch.s2 = (ch.s2 < -1.0e-8f || ch.s2 > 1.0e-8f) ? ch.s2 : 0.0f;
            ch.atRest = silent && peak == 0.0f && n >= 2;
            peaks[(size_t) c] = peak;
        }

        return peaks;
    }

    struct Channel
    {
        float s1 = 0.0f, s2 = 0.0f;
        bool atRest = true;
    };

    float b0, b1, b2, a1, a2;
    std::array<Channel, 2> channel;
};

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

enum class Material
{
    the808,
    sweep,
    noiseWithStrays
};

/** Stereo material whose channels differ, so that a swap of the lanes shows. */
juce::AudioBuffer<float> material (Material kind, double rate, int samples)
{
    juce::AudioBuffer<float> buffer (2, samples);
    buffer.clear();

    if (kind == Material::the808)
    {
        const auto hit = brolk::test::the808 (rate);
        const auto length = juce::jmin (samples, hit.getNumSamples());
        buffer.copyFrom (0, 0, hit, 0, 0, length);
        buffer.addFrom (1, 101, hit, 0, 0, juce::jmin (length, samples - 101), -0.7f);
    }
    else if (kind == Material::sweep)
    {
        const auto up = brolk::test::sweep (1, samples, 20.0, 20000.0, rate, 0.9f);
        const auto down = brolk::test::sweep (1, samples, 18000.0, 25.0, rate, 0.6f);
        buffer.copyFrom (0, 0, up, 0, 0, samples);
        buffer.copyFrom (1, 0, down, 0, 0, samples);
    }
    else
    {
        buffer = brolk::test::noise (2, samples, 1234, 0.5f);

        // Strays a stage upstream might let through: a NaN, an infinity, denormals.
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        const auto denormal = std::numeric_limits<float>::denorm_min() * 777.0f;
        buffer.setSample (0, samples / 7, nan);
        buffer.setSample (1, samples / 5, nan);
        buffer.setSample (0, samples / 3, -nan);
        buffer.setSample (1, samples / 3 + 17, std::numeric_limits<float>::infinity());

        for (int i = samples / 2; i < samples / 2 + 200; ++i)
            buffer.setSample (i % 2, i, i % 3 == 0 ? denormal : -denormal);
    }

    // Silence on both channels, then on each alone: the meter skips a silent channel whose
    // filter holds nothing, and runs one channel alone while the other rests.
    const auto at = [samples] (double share) { return (int) (share * samples); };
    buffer.clear (at (0.30), at (0.42) - at (0.30));
    buffer.clear (1, at (0.50), at (0.62) - at (0.50));
    buffer.clear (0, at (0.70), at (0.80) - at (0.70));
    return buffer;
}

std::string materialName (Material kind)
{
    // clang-format off
    switch (kind)
    {
        case Material::the808:          return "The808";
        case Material::sweep:           return "Sweep";
        case Material::noiseWithStrays: return "NoiseWithStrays";
    }
    // clang-format on

    return {};
}

struct MeterRow
{
    std::string name;
    Material kind;
    double rate;
    int channels;
    std::vector<int> blocks; // cycled
};

void PrintTo (const MeterRow& row, std::ostream* out)
{
    *out << row.name;
}

std::vector<MeterRow> meterRows()
{
    const std::vector<std::pair<std::string, std::vector<int>>> blockings {
        { "Blocks1", { 1 } },
        { "Blocks33", { 33 } },
        { "Blocks512", { 512 } },
        { "UnevenBlocks", { 7, 300, 1, 64, 2, 129, 3, 511 } },
    };

    std::vector<MeterRow> rows;

    for (auto kind : { Material::the808, Material::sweep, Material::noiseWithStrays })
        for (auto rate : { 44100.0, 48000.0, 96000.0 })
            for (auto channels : { 1, 2 })
                for (const auto& [blockName, blocks] : blockings)
                    rows.push_back ({ materialName (kind) + (channels == 1 ? "Mono" : "Stereo") + "At" + std::to_string ((int) rate) + blockName,
                                      kind, rate, channels, blocks });

    return rows;
}

class OutputMeterArithmetic : public ::testing::TestWithParam<MeterRow>
{
protected:
    /** Runs the material block by block through the meter and the plain one, and holds every
        block's peaks and the states left after it to the plain meter's bits. */
    void runAndCompare()
    {
        const auto& row = GetParam();
        const auto samples = (int) (row.rate * 0.6);
        const auto stereo = material (row.kind, row.rate, samples);
        juce::AudioBuffer<float> input (row.channels, samples);

        for (int c = 0; c < row.channels; ++c)
            input.copyFrom (c, 0, stereo, c, 0, samples);

        Meter meter;
        meter.prepare (row.rate);
        PlainMeter plain (row.rate);
        auto next = row.blocks.begin();
        int block = 0;
        std::array<float, 2> loudest {};

        for (int offset = 0; offset < samples; ++block)
        {
            const auto length = juce::jmin (*next, samples - offset);
            next = std::next (next) == row.blocks.end() ? row.blocks.begin() : std::next (next);

            // Aliases the input's channels, as the processor hands the meter its own buffer.
            const juce::AudioBuffer<float> piece (const_cast<float**> (input.getArrayOfWritePointers()), row.channels, offset, length);
            const auto peaks = meter.measure (piece);
            const auto expected = plain.measure (piece);

            for (size_t c = 0; c < 2; ++c)
            {
                ASSERT_EQ (bitsOf (peaks[c]), bitsOf (expected[c])) << "peak of channel " << c << " in block " << block << " at " << offset;
                ASSERT_EQ (bitsOf (meter.getStates (c)[0]), bitsOf (plain.channel[c].s1)) << "channel " << c << " in block " << block;
                ASSERT_EQ (bitsOf (meter.getStates (c)[1]), bitsOf (plain.channel[c].s2)) << "channel " << c << " in block " << block;
                ASSERT_EQ (meter.isAtRest (c), plain.channel[c].atRest) << "channel " << c << " in block " << block;
                loudest[c] = juce::jmax (loudest[c], peaks[c]);
            }

            offset += length;
        }

        // The material reached the meter: it read something on every channel it was given.
        for (int c = 0; c < row.channels; ++c)
            EXPECT_GT (loudest[(size_t) c], 0.01f) << "channel " << c;
    }
};

TEST_P (OutputMeterArithmetic, GivesThePlainFiltersPeaksAndStatesBitForBit)
{
    runAndCompare();
}

TEST_P (OutputMeterArithmetic, GivesThePlainFiltersBitsWithDenormalsFlushedAsInTheProcessor)
{
    const juce::ScopedNoDenormals noDenormals;
    runAndCompare();
}

INSTANTIATE_TEST_SUITE_P (Material, OutputMeterArithmetic, ::testing::ValuesIn (meterRows()), brolk::test::RowName());

TEST (OutputMeter, ReadsTheBandAroundSixtyHertzOnEachChannelApart)
{
    // A 60 Hz tone on the left and a 2 kHz tone on the right: the band-pass lets the first
    // through near its level and all but stops the second, so the lanes must not be crossed.
    const auto rate = 48000.0;
    const auto low = brolk::test::sine (1, 48000, 60.0, rate, 0.5f);
    const auto high = brolk::test::sine (1, 48000, 2000.0, rate, 0.5f);
    juce::AudioBuffer<float> buffer (2, 48000);
    buffer.copyFrom (0, 0, low, 0, 0, 48000);
    buffer.copyFrom (1, 0, high, 0, 0, 48000);

    Meter meter;
    meter.prepare (rate);
    std::array<float, 2> peaks {};

    for (int offset = 0; offset < 48000; offset += 480)
        peaks = meter.measure (juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), 2, offset, 480));

    EXPECT_NEAR (peaks[0], 0.5f, 0.02f);
    EXPECT_LT (peaks[1], 0.5f * 0.05f);
}

} // namespace
