/*
 * Tests VDQGate's threshold, opening, hold and release. The threshold is kept both in decibels and
 * as a linear level, with -100 dB and below mapping to a level of 0. settledGain runs a copy of a
 * signal through a gate and reads the gain at its end. Gate state carries over between calls on
 * the same gate, so the order of the calls within each test is part of what is checked.
 */
#include "framework/dsp/VDQGate.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Each row gives its name for the test name, the decibel value to set and the linear level
// expected.
struct ThresholdCase
{
    const char* name;
    float dB;
    float linear;
};

std::ostream& operator<< (std::ostream& out, const ThresholdCase& c) { return out << c.name; }

class GateThreshold : public ::testing::TestWithParam<ThresholdCase>
{};

/** The gain the gate applies at the end of the signal. */
float settledGain (juce::VDQGate& gate, const juce::AudioBuffer<float>& signal)
{
    // The signal is copied, so a temporary can be passed and the caller's buffer stays untouched.
    auto copy = signal;
    gate.processBlock (copy.getWritePointer (0), copy.getNumSamples());
    return gate.getGain();
}
} // namespace

TEST_P (GateThreshold, IsKeptInDecibelsAndAsALinearLevel)
{
    juce::VDQGate gate;
    gate.setThresholdDb (GetParam().dB);
    EXPECT_EQ (gate.getThresholdDb(), GetParam().dB);
    // The tolerance is relative to the expected level. For the two silence rows it is 0, so the
    // linear level must be exactly 0.
    EXPECT_NEAR (gate.getThresholdLinear(), GetParam().linear, GetParam().linear * 1.0e-5f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, GateThreshold,
    ::testing::Values (ThresholdCase { "ZeroDecibels", 0.0f, 1.0f },
                       ThresholdCase { "MinusSix", -6.0206f, 0.5f },
                       ThresholdCase { "PlusSix", 6.0206f, 2.0f },
                       ThresholdCase { "MinusSixty", -60.0f, 0.001f },
                       ThresholdCase { "TheFloorIsSilence", -100.0f, 0.0f },
                       ThresholdCase { "BelowTheFloorIsSilence", -140.0f, 0.0f }),
    [] (const ::testing::TestParamInfo<ThresholdCase>& row) { return std::string (row.param.name); });
// clang-format on

TEST (VDQGate, StartsClosedOpensFullyForASignalAboveTheThresholdAndClosesBelowIt)
{
    juce::VDQGate gate;
    gate.setSampleRate (44100.0);
    gate.setThresholdDb (-20.0f);
    EXPECT_FALSE (gate.isOpen());
    EXPECT_LT (gate.getGain(), 1.0e-20f);

    // A 55 Hz tone at -6 dB passes: the gate reopens on every half wave before the release can close it.
    auto loud = brolk::test::sine (1, 44100, 55.0, 44100.0, 0.5f);
    // The input is kept unprocessed so the output can be compared with it. Both RMS values cover
    // samples 22050 to 44100, after the gate has opened, within 0.2 dB.
    const auto input = loud;
    gate.processBlock (loud.getWritePointer (0), loud.getNumSamples());
    EXPECT_NEAR (brolk::test::rmsDecibels (loud, 0, 22050, 22050), brolk::test::rmsDecibels (input, 0, 22050, 22050), 0.2f);

    // The same tone at -40 dB is shut out.
    EXPECT_LT (settledGain (gate, brolk::test::sine (1, 88200, 55.0, 44100.0, 0.01f)), 1.0e-6f);
    EXPECT_FALSE (gate.isOpen());
}

TEST (VDQGate, HoldsOpenForItsHoldTimeBeforeReleasing)
{
    juce::VDQGate gate;
    gate.holdTime = 20.0f;
    gate.setSampleRate (48000.0);
    gate.setThresholdDb (-30.0f);
    // The hold time is set before setSampleRate, and holdLength must already reflect it: 20 ms ×
    // 48 samples per ms = 960.
    ASSERT_EQ (gate.holdLength, 960);

    settledGain (gate, brolk::test::dc (1, 4800, 0.5f));
    const auto open = gate.getGain();
    EXPECT_NEAR (open, 1.0f, 1.0e-4f);

    // Exactly hold-length of silence leaves the gain bit-for-bit unchanged. One more millisecond,
    // 48 samples, starts the release.
    EXPECT_EQ (settledGain (gate, brolk::test::dc (1, 960, 0.0f)), open);
    EXPECT_LT (settledGain (gate, brolk::test::dc (1, 48, 0.0f)), open);
}

TEST (VDQGate, AThresholdAtTheFloorLetsEverythingThrough)
{
    juce::VDQGate gate;
    gate.setThresholdDb (-100.0f);
    // At the floor, the linear threshold is 0, so even all-zero input holds the gate open and the
    // gain climbs to about 1.
    EXPECT_NEAR (settledGain (gate, brolk::test::dc (1, 4410, 0.0f)), 1.0f, 1.0e-4f);

    // resetGain returns the gate to its starting state: closed, with near-zero gain.
    gate.resetGain();
    EXPECT_LT (gate.getGain(), 1.0e-20f);
    EXPECT_FALSE (gate.isOpen());
}
