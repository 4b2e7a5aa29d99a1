/*
 * Checks the response curves that the filter and noise pages draw, all evaluated at
 * VDQEQComponent::responseSampleRate. VoiceFilterCurve designs one or two biquad sections for a
 * filter type, cutoff and resonance. Its summed dB is compared with a real FilterProcessor fed a
 * sine, with exact values at the cutoff, with a flat bell fallback for unknown types, and with a
 * fresh designer's output. designNoiseBand builds the noise band's section and node, and the
 * amount and width helpers map to node gain and Q. stepFilterType wraps the arrow keys through the
 * six types.
 */
#include "ResponsePageTestSupport.h"

#include "editor/pages/ResponseCurves.h"
#include "engine/ParameterLayout.h"
#include "gui/framework/VDQEQComponentTestSupport.h"
#include "support/TestNames.h"

#include <cmath>

namespace Curves = halvorand::gui::ResponseCurves;
using brolk::test::magnitudeDecibels;
using brolk::test::sectionsDecibels;

namespace
{
// Design and measurement share this rate, so the drawn and measured curves are compared at the
// same frequencies.
constexpr double displayRate = VDQEQComponent::responseSampleRate;

/** Plays a sine of a whole number of samples per period through a voice's filter block (its
    per-sample path, as a voice runs it) at the display's rate, and returns its gain in dB,
    measured by demodulation over whole periods once the filter has settled. */
double measuredGainDecibels (int filterType, float cutoff, float resonance, double frequency)
{
    halvorand::FilterProcessor filter;
    filter.setType (filterType);
    filter.setResonance (resonance);
    filter.prepare (juce::dsp::ProcessSpec { displayRate, 512, 2 });
    filter.restartAt (cutoff);

    // The listed frequencies divide the rate exactly, so rounding changes nothing. For example, at
    // a 96 kHz rate 1000 Hz gives 96 samples per period.
    const auto period = juce::roundToInt (displayRate / frequency);
    // Half a second of samples lets the filter settle. They are run but not measured.
    const auto settle = (int) displayRate / 2;
    // The largest whole number of periods that fits in the settle length. At 96 kHz and 1000 Hz
    // that is 96 × 500 = 48000 samples.
    const auto measured = period * (settle / period);
    auto in = 0.0, quadrature = 0.0;

    for (int n = 0; n < settle + measured; ++n)
    {
        // Phase comes from n % period, so each period repeats exactly and rounding in the phase
        // cannot drift over many samples.
        const auto phase = juce::MathConstants<double>::twoPi * (double) (n % period) / (double) period;
        // Both channels get the same sine, and only the left output is measured.
        auto left = (float) std::sin (phase), right = left;
        filter.runSample (cutoff, left, right);

        if (n >= settle)
        {
            in += (double) left * std::sin (phase);
            // Correlating with the sine and the cosine catches the output's amplitude whatever
            // phase shift the filter adds.
            quadrature += (double) left * std::cos (phase);
        }
    }

    // The amplitude is 2/N times the length of (in, quadrature). A unity-gain output gives in =
    // N/2, so amplitude 1 and 0 dB.
    return 20.0 * std::log10 (2.0 / (double) measured * std::hypot (in, quadrature));
}

struct FilterRow
{
    const char* name;
    int filterType;
    float cutoff, resonance;
};

struct VoiceFilterCurve : public ::testing::TestWithParam<FilterRow>
{
};
} // namespace

TEST_P (VoiceFilterCurve, IsTheGainThatAVoicesFilterGivesASineWithin0_1dB)
{
    const auto& row = GetParam();
    Curves::VoiceFilterCurve designer;
    const auto band = designer.design (row.filterType, row.cutoff, row.resonance);
    const auto sections = brolk::test::sectionsOf (band.sectionA, band.sectionB);

    // Frequencies with a whole number of samples per period at 96 kHz.
    for (const auto frequency : { 100.0, 250.0, 1000.0, 2000.0, 4000.0, 8000.0, 12000.0, 16000.0, 19200.0 })
    {
        const auto drawn = sectionsDecibels (sections, frequency);

        // Points deeper than −80 dB in the drawn curve are skipped. All others must match the
        // measured gain within 0.1 dB.
        if (drawn < -80.0)
            continue;

        EXPECT_NEAR (measuredGainDecibels (row.filterType, row.cutoff, row.resonance, frequency), drawn, 0.1) << frequency << " Hz";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Types, VoiceFilterCurve, ::testing::Values (
    FilterRow { "LP12At1kHz",              0, 1000.0f,  0.707f },
    FilterRow { "LP24At2kHzResonant",      1, 2000.0f,  3.0f },
    FilterRow { "LP24WideOpen",            1, 20000.0f, 0.707f },
    FilterRow { "HP12At300HzResonant",     2, 300.0f,   2.0f },
    FilterRow { "HP24At5kHz",              3, 5000.0f,  0.707f },
    FilterRow { "BP12At3kHz",              4, 3000.0f,  2.0f },
    FilterRow { "BP24At800HzAtMostQ",      5, 800.0f,   3.5f }),
    brolk::test::RowName());
// clang-format on

namespace
{
struct CutoffRow
{
    const char* name;
    int filterType;
    double decibelsAtCutoff;
    bool twoSections;
    int displayType;
};

struct VoiceFilterCurveAtItsCutoff : public ::testing::TestWithParam<CutoffRow>
{
};
} // namespace

TEST_P (VoiceFilterCurveAtItsCutoff, ShowsTheSlopeOfItsTypeAndTheNodeAtTheCutoff)
{
    const auto& row = GetParam();
    Curves::VoiceFilterCurve designer;
    // Every type is designed at 1500 Hz with Q 0.707, so the cutoff check reads the curve exactly
    // at its node.
    const auto band = designer.design (row.filterType, 1500.0f, 0.707f);

    ASSERT_NE (band.sectionA, nullptr);
    EXPECT_EQ (band.sectionB != nullptr, row.twoSections);
    // A 12 dB type is at the half-power point, −3.01 dB, at its cutoff. A 24 dB type has that
    // section twice, giving −6.02 dB, and band-passes peak at 0 dB.
    EXPECT_NEAR (sectionsDecibels (brolk::test::sectionsOf (band.sectionA, band.sectionB), 1500.0), row.decibelsAtCutoff, 0.02);

    // A 24 dB type is the 12 dB section twice: the same coefficients in both stages.
    if (row.twoSections)
    {
        EXPECT_EQ (band.sectionA->coefficients, band.sectionB->coefficients);
    }

    EXPECT_EQ (band.settings.type, row.displayType);
    EXPECT_EQ (band.settings.frequency, 1500.0f);
    EXPECT_EQ (band.settings.q, 0.707f);
    EXPECT_EQ (band.settings.gain, 1.0f);
    // The node is shown live: active, enabled and not dynamic.
    EXPECT_TRUE (band.settings.active && band.settings.enabled && ! band.settings.dynamic);
    EXPECT_EQ (band.colour, juce::Colour (0xffffffff));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Types, VoiceFilterCurveAtItsCutoff, ::testing::Values (
    CutoffRow { "LP12MinusThreeDecibels", 0, -3.0103, false, VDQEQComponent::highCut },
    CutoffRow { "LP24MinusSixDecibels",   1, -6.0206, true,  VDQEQComponent::highCut },
    CutoffRow { "HP12MinusThreeDecibels", 2, -3.0103, false, VDQEQComponent::lowCut },
    CutoffRow { "HP24MinusSixDecibels",   3, -6.0206, true,  VDQEQComponent::lowCut },
    CutoffRow { "BP12PeaksAtZero",        4, 0.0,     false, 6 },
    CutoffRow { "BP24PeaksAtZero",        5, 0.0,     true,  6 }),
    brolk::test::RowName());
// clang-format on

TEST (VoiceFilterCurve, ATypeOutsideTheListIsDrawnFlatAsABellAtTheCutoff)
{
    Curves::VoiceFilterCurve designer;

    // −1 lies below the list, 6 is one past the six types, and 100 is far beyond.
    for (const auto type : { -1, 6, 100 })
    {
        const auto band = designer.design (type, 800.0f, 2.0f);
        EXPECT_EQ (band.sectionA, nullptr) << type;
        EXPECT_EQ (band.sectionB, nullptr) << type;
        EXPECT_EQ (band.settings.type, (int) VDQEQComponent::bell) << type;
        EXPECT_EQ (band.settings.frequency, 800.0f);
    }

    // And the designer goes on drawing valid types as before.
    const auto band = designer.design (1, 1500.0f, 0.707f);
    // After the fallback calls, LP24 still reads −6.02 dB at its cutoff, so an invalid type leaves
    // nothing behind in the designer.
    EXPECT_NEAR (sectionsDecibels (brolk::test::sectionsOf (band.sectionA, band.sectionB), 1500.0), -6.0206, 0.02);
}

TEST (VoiceFilterCurve, EachDesignIsFreshlySettledWhateverWasDrawnBefore)
{
    // A voice's filter glides between cutoffs; the drawing never shows a point of that glide.
    Curves::VoiceFilterCurve designer, fresh;
    // Extreme earlier designs, followed by a comparison with an unused designer, show that a
    // design depends only on its own arguments.
    designer.design (3, 19000.0f, 3.5f);
    designer.design (0, 40.0f, 0.707f);
    const auto drawn = designer.design (1, 2500.0f, 1.3f);
    const auto expected = fresh.design (1, 2500.0f, 1.3f);

    EXPECT_EQ (drawn.sectionA->coefficients, expected.sectionA->coefficients);
    EXPECT_EQ (drawn.sectionB->coefficients, expected.sectionB->coefficients);
}

//==============================================================================
// The noise band.
namespace
{
struct NoiseRow
{
    const char* name;
    double frequency, q;
};

struct NoiseBand : public ::testing::TestWithParam<NoiseRow>
{
};
} // namespace

TEST_P (NoiseBand, IsTheErosionBandPassWithItsPeakAtZeroAndItsHalfPowerPointsWhereItsQPutsThem)
{
    const auto& row = GetParam();
    // Only the drawn section is checked here. The node arguments (1234 Hz, 1.0, 50) do not enter
    // these checks.
    const auto band = Curves::designNoiseBand (row.frequency, row.q, 1234.0f, 1.0f, 50.0f);
    ASSERT_NE (band.sectionA, nullptr);
    EXPECT_EQ (band.sectionB, nullptr);

    EXPECT_NEAR (magnitudeDecibels (*band.sectionA, row.frequency, displayRate), 0.0, 1.0e-3);

    // The band edges of the bilinear band-pass: in the warped frequency tan(pi f / rate),
    // relative to the centre's, they lie at sqrt (1 + 1 / 4Q^2) -+ 1 / 2Q.
    const auto warpedCentre = std::tan (juce::MathConstants<double>::pi * row.frequency / displayRate);

    for (const auto sign : { -1.0, 1.0 })
    {
        // For example, Q = 1 gives sqrt (1.25) ± 0.5, so the edges sit at 1.618 and 0.618 times
        // the warped centre.
        const auto relative = std::sqrt (1.0 + 1.0 / (4.0 * row.q * row.q)) + sign / (2.0 * row.q);
        // This undoes the warp: f = rate / pi × atan (warped).
        const auto edge = displayRate / juce::MathConstants<double>::pi * std::atan (relative * warpedCentre);
        EXPECT_NEAR (magnitudeDecibels (*band.sectionA, edge, displayRate), -3.0103, 0.05) << edge << " Hz";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Bands, NoiseBand, ::testing::Values (
    NoiseRow { "DefaultBandAt2200HzQ3_58", 2200.0,  3.5833359 },
    NoiseRow { "NarrowestAt300HzQ20",      300.0,   20.0 },
    NoiseRow { "WidestAt18kHzQ0_3",        18000.0, 0.3 },
    NoiseRow { "Middle5450HzQ1",           5450.0,  1.0 }),
    brolk::test::RowName());
// clang-format on

TEST (NoiseBand, PutsTheNodeAtTheNoiseFrequencyTheAmountsLevelAndTheWidthsQ)
{
    // The node comes from the last three arguments: 4100 Hz, width 0.1 giving Q 20, and amount 100
    // giving +12 dB. The first two arguments shape only the drawn section.
    const auto band = Curves::designNoiseBand (2200.0, 3.58, 4100.0f, 0.1f, 100.0f);

    EXPECT_EQ (band.settings.frequency, 4100.0f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (band.settings.gain), 12.0f, 1.0e-4f);
    EXPECT_NEAR (band.settings.q, 20.0f, 1.0e-5f);
    // The same type number the band-pass rows of the cutoff table expect.
    EXPECT_EQ (band.settings.type, 6);
    EXPECT_TRUE (band.settings.active && band.settings.enabled && ! band.settings.dynamic);
}

TEST (NoiseBand, ACentreBeyondTheErosionsLimitIsHeldThereAsTheStageHoldsIt)
{
    // The stage keeps its band below 0.45 x its rate; at 96 kHz that is above the noise range,
    // so the drawn centre is the asked one, and a nonsense centre stays a finite curve.
    const auto band = Curves::designNoiseBand (18000.0, 3.0, 18000.0f, 1.0f, 0.0f);
    EXPECT_NEAR (magnitudeDecibels (*band.sectionA, 18000.0, displayRate), 0.0, 1.0e-3);

    // A centre of 1 GHz is held at 0.45 × the rate, and the peak is checked there.
    const auto huge = Curves::designNoiseBand (1.0e9, 3.0, 18000.0f, 1.0f, 0.0f);
    EXPECT_NEAR (magnitudeDecibels (*huge.sectionA, 0.45 * displayRate, displayRate), 0.0, 1.0e-3);
}

namespace
{
struct AmountRow
{
    const char* name;
    float amount, decibels;
};

struct NoiseAmount : public ::testing::TestWithParam<AmountRow>
{
};
} // namespace

TEST_P (NoiseAmount, IsTheNodesLevelFromMinus12To12dBAndBack)
{
    const auto& row = GetParam();
    // The amount runs 0 to 100 across −12 to +12 dB: dB = amount × 24 / 100 − 12, so 25 gives −6
    // dB.
    const auto gain = Curves::noiseGainForAmount (row.amount);

    EXPECT_NEAR (juce::Decibels::gainToDecibels (gain), row.decibels, 1.0e-4f);
    // Mapping back from gain must recover the amount within 0.001.
    EXPECT_NEAR (Curves::noiseAmountForGain (gain), row.amount, 1.0e-3f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Amounts, NoiseAmount, ::testing::Values (
    AmountRow { "Nothing",      0.0f,   -12.0f },
    AmountRow { "AQuarter",     25.0f,  -6.0f },
    AmountRow { "Half",         50.0f,  0.0f },
    AmountRow { "ThreeQuarter", 75.0f,  6.0f },
    AmountRow { "Full",         100.0f, 12.0f }),
    brolk::test::RowName());
// clang-format on

TEST (NoiseAmount, SilenceReadsAsMinus100dBFarBelowTheRange)
{
    // −100 dB put through the inverse mapping gives (−100 + 12) × 100 / 24 ≈ −366.7. Zero,
    // negative and tiny gains (1e-9 is −180 dB) all read as that −100 dB floor.
    const auto below = (-100.0f + 12.0f) * 100.0f / 24.0f;
    EXPECT_NEAR (Curves::noiseAmountForGain (0.0f), below, 1.0e-3f);
    EXPECT_NEAR (Curves::noiseAmountForGain (-1.0f), below, 1.0e-3f);
    EXPECT_NEAR (Curves::noiseAmountForGain (1.0e-9f), below, 1.0e-3f);
}

TEST (NoiseWidth, RunsFromQ20AtTheNarrowEndToQ0_3AtTheWideEnd)
{
    // The middle value lies on the straight line between the two ends: 20 − 19.7 × 2.0 / 2.4 ≈
    // 3.5833, the default band's Q.
    EXPECT_NEAR (Curves::noiseQForWidth (0.1f), 20.0f, 1.0e-5f);
    EXPECT_NEAR (Curves::noiseQForWidth (2.1f), 3.5833333f, 1.0e-4f);
    EXPECT_NEAR (Curves::noiseQForWidth (2.5f), 0.3f, 1.0e-5f);
}

//==============================================================================
namespace
{
struct StepRow
{
    const char* name;
    int current, direction, expected;
};

struct FilterTypeStep : public ::testing::TestWithParam<StepRow>
{
};
} // namespace

TEST_P (FilterTypeStep, WrapsThroughTheSixTypes)
{
    const auto& row = GetParam();
    // Stepping wraps modulo the type count, e.g. 0 with −1 gives 5 and 5 with +1 gives 0.
    EXPECT_EQ (Curves::stepFilterType (row.current, row.direction, ParameterLayout::numFilterTypes), row.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Arrows, FilterTypeStep, ::testing::Values (
    StepRow { "LeftFromLP12GivesBP24",  0, -1, 5 },
    StepRow { "RightFromBP24GivesLP12", 5, 1,  0 },
    StepRow { "RightFromLP12GivesLP24", 0, 1,  1 },
    StepRow { "LeftFromBP24GivesBP12",  5, -1, 4 },
    StepRow { "LeftFromHP12GivesLP24",  2, -1, 1 }),
    brolk::test::RowName());
// clang-format on
