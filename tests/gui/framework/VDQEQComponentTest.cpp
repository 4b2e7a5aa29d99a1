/*
 * Tests VDQEQComponent, a frequency-response display: its log-spaced frequency table, its layout
 * rectangles, and its maps between frequency, gain, Q and pixel coordinates. They also cover how
 * setBand turns a band's settings and one or two coefficient sections into magnitude arrays, how
 * updateResponse multiplies those arrays into the total, and what paint draws. Most tests build a
 * display, set bands, and then call updateResponse before reading totals or paths, because setBand
 * alone leaves the total as it was. Drawn curves are checked three ways: against magnitudes
 * computed from the raw coefficients, against a sine run through the voice filter, and against the
 * pixels of snapshots.
 */
#include "VDQEQComponentTestSupport.h"
#include "engine/effects/ErosionProcessor.h"
#include "framework/dsp/StereoFilterProcessor_V3.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/TestNames.h"
#include "support/TestSignals.h"

#include <cmath>

using brolk::test::bandSettings;
using brolk::test::copyOf;
using brolk::test::decibelsAtY;
using brolk::test::magnitudeDecibels;
using brolk::test::makeFilterDisplay;
using brolk::test::pathYAt;
using Coefficients = VDQEQComponent::Coefficients;

//==============================================================================
// The frequency table.
namespace
{
// One case of the table test: the constructor's last three arguments, and the size and final
// frequency the table should then have.
struct TableRow
{
    const char* name;
    float minFrequency, maxFrequency, pointsPerOctave;
    int expectedSize;
    // Worked example for the first row: 10 Hz to 30 kHz spans log2(3000) ≈ 11.55 octaves, or 346.6
    // steps at 30 per octave. The table takes 346 whole steps plus two, giving 348 entries. Its
    // last entry, 10 × 2^(347/30) ≈ 30.3 kHz, is the first one past the maximum.
    double expectedLast;
};

// Empty fixture; each instance reads its TableRow through GetParam.
struct FrequencyTable : public ::testing::TestWithParam<TableRow>
{
};
} // namespace

TEST_P (FrequencyTable, HasOneEntryPerStepOfTheOctaveFromTheMinimumAndTwoMore)
{
    const auto& row = GetParam();
    // Built directly rather than through makeFilterDisplay, so the points per octave and the range
    // come from the row. No setSize call is made, so the table must exist from construction.
    VDQEQComponent display ({ 0.707f, 3.5f, 0.01f, 1.0f }, 12.0f, row.pointsPerOctave, row.minFrequency, row.maxFrequency);

    const auto& table = display.getFrequencyTable();
    // ASSERT ends the test here, so the front, back and pairwise reads below never index a table
    // of the wrong size.
    ASSERT_EQ ((int) table.size(), row.expectedSize);
    // The total magnitudes hold one value per table frequency.
    EXPECT_EQ (display.getTotalMagnitudes().size(), table.size());
    // The relative tolerance of one part per million allows for the table starting from a float
    // minimum while expectedLast is computed in double.
    EXPECT_NEAR (table.back(), row.expectedLast, row.expectedLast * 1.0e-6);
    EXPECT_DOUBLE_EQ (table.front(), (double) row.minFrequency);

    // Every step is the same fraction of an octave.
    for (size_t i = 1; i < table.size(); ++i)
        ASSERT_NEAR (std::log2 (table[i] / table[i - 1]), 1.0 / row.pointsPerOctave, 1.0e-9) << i;

    // Every band starts with the table and flat responses.
    const auto& band = display.getBand (0);
    // Before any setBand, each band holds a copy of the table and magnitudes of 1.0, i.e. 0 dB.
    EXPECT_EQ (band.frequencies, table);
    EXPECT_EQ (band.magnitudesA, std::vector<double> (table.size(), 1.0));
    EXPECT_EQ (band.magnitudesB, std::vector<double> (table.size(), 1.0));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Pages, FrequencyTable, ::testing::Values (
    TableRow { "FilterPageFrom10Hz",       10.0f,  30000.0f, 30.0f, 348, 10.0 * std::pow (2.0, 347.0 / 30.0) },
    TableRow { "NoisePageFrom300Hz",       300.0f, 30000.0f, 30.0f, 201, 300.0 * std::pow (2.0, 200.0 / 30.0) },
    TableRow { "TwelvePerOctaveFrom20Hz",  20.0f,  20000.0f, 12.0f, 121, 20.0 * std::pow (2.0, 120.0 / 12.0) }),
    brolk::test::RowName());
// clang-format on

TEST (FrequencyTable, ARangeThatCannotMakeATableStillGivesAUsableDisplay)
{
    // Four unusable inputs: a zero minimum, a minimum above the maximum, negative points per
    // octave, and a negative minimum with a NaN maximum and zero points. Each must still give at
    // least two positive, finite frequencies.
    for (const auto& [minimum, maximum, points] : { std::tuple { 0.0f, 30000.0f, 30.0f }, std::tuple { 1000.0f, 100.0f, 30.0f },
                                                    std::tuple { 10.0f, 30000.0f, -1.0f }, std::tuple { -5.0f, std::nanf (""), 0.0f } })
    {
        VDQEQComponent display ({ 0.707f, 3.5f, 0.01f, 1.0f }, 12.0f, points, minimum, maximum);
        // Sized so that the total curve built from the fallback table has real pixel coordinates
        // whose bounds can be checked.
        display.setSize (300, 100);
        const auto& table = display.getFrequencyTable();
        ASSERT_GE (table.size(), 2u) << minimum << " " << maximum << " " << points;
        // The upper bound rules out a table that grows huge from such input.
        EXPECT_LT (table.size(), 100000u);
        EXPECT_TRUE (std::all_of (table.begin(), table.end(), [] (double f) { return std::isfinite (f) && f > 0.0; }));
        EXPECT_TRUE (display.getTotalCurvePath().getBounds().isFinite());
    }
}

//==============================================================================
// Layout and the coordinate maps.
TEST (ResponseDisplayLayout, TheOuterAreaLeavesAThinBorderAndThePlotAnInsetAboveAndBelow)
{
    const auto display = makeFilterDisplay (580, 177);
    // border (int) (580 x 0.0024) = 1, inset (int) (580 x 0.0155) = 8
    EXPECT_EQ (display->getOuterArea(), juce::Rectangle<int> (1, 1, 578, 175));
    // The plot keeps the outer width and gives up the inset above and below: y = 1 + 8 = 9, height
    // = 175 − 2 × 8 = 159.
    EXPECT_EQ (display->getPlotArea(), juce::Rectangle<int> (1, 9, 578, 159));

    display->setSize (1160, 354);
    // At twice the size, border = (int) (1160 × 0.0024) = 2 and inset = (int) (1160 × 0.0155) =
    // 17. That gives an outer area of (2, 2, 1156, 350) and a plot at y 2 + 17 = 19 with height
    // 350 − 34 = 316.
    EXPECT_EQ (display->getOuterArea(), juce::Rectangle<int> (2, 2, 1156, 350));
    EXPECT_EQ (display->getPlotArea(), juce::Rectangle<int> (2, 19, 1156, 316));

    display->setSize (100, 20); // inset 1, border 0: the plot never gets a negative height
    // At height 1 the outer area is 1 pixel high and two 1-pixel insets would leave −1; the
    // assertion requires the plot height to stay at 0 or more.
    display->setSize (100, 1);
    EXPECT_GE (display->getPlotArea().getHeight(), 0);
}

namespace
{
// The component size for one instance of the coordinate-map tests.
struct MapRow
{
    const char* name;
    int width, height;
};

struct CoordinateMaps : public ::testing::TestWithParam<MapRow>
{
};
} // namespace

TEST_P (CoordinateMaps, FrequencyAndXAndGainAndYAreInversesOfEachOther)
{
    const auto display = makeFilterDisplay (GetParam().width, GetParam().height);
    const auto plot = display->getPlotArea().toFloat();

    // Round trip frequency → x → frequency with a relative tolerance of 1e-4, covering both ends
    // of the table, 10 Hz and 30 kHz.
    for (const auto frequency : { 10.0f, 20.0f, 63.0f, 440.0f, 1000.0f, 5450.0f, 20000.0f, 30000.0f })
    {
        const auto x = display->frequencyToX (frequency);
        EXPECT_NEAR (display->xToFrequency (x), frequency, frequency * 1.0e-4f) << frequency;
    }

    // The reverse round trip, within 0.01 pixel. x is measured from the plot's left edge, since 10
    // Hz maps to 0 and not to the plot's own x.
    for (const auto x : { 0.0f, 13.5f, plot.getWidth() * 0.5f, plot.getWidth() - 1.0f })
        EXPECT_NEAR (display->frequencyToX (display->xToFrequency (x)), x, 1.0e-2f) << x;

    // The ends of the table at the plot's edges, one octave a fixed number of pixels apart.
    EXPECT_NEAR (display->frequencyToX (10.0f), 0.0f, 0.05f);
    EXPECT_NEAR (display->frequencyToX (30000.0f), plot.getWidth(), 0.05f);
    // The spacing is logarithmic. At 580 × 177 the plot is 578 pixels wide for log2(3000) ≈ 11.55
    // octaves, so any octave spans about 50 pixels.
    EXPECT_NEAR (display->frequencyToX (2000.0f) - display->frequencyToX (1000.0f), plot.getWidth() / std::log2 (3000.0f), 1.0e-3f);

    for (const auto db : { -12.0f, -6.5f, -1.0f, 0.0f, 3.0f, 11.9f, 12.0f })
    {
        const auto gain = juce::Decibels::decibelsToGain (db);
        const auto y = display->gainToY (gain);
        // Relative tolerance, so the small gains at −12 dB are held as tightly as the large ones.
        EXPECT_NEAR (display->yToGain (y), gain, gain * 1.0e-4f) << db;
    }

    // The three fixed points of the gain map: 0 dB at the plot's centre, +12 dB at its top and −12
    // dB at its bottom.
    EXPECT_NEAR (display->gainToY (1.0f), plot.getCentreY(), 1.0e-3f);
    EXPECT_NEAR (display->gainToY (juce::Decibels::decibelsToGain (12.0f)), plot.getY(), 1.0e-3f);
    EXPECT_NEAR (display->gainToY (juce::Decibels::decibelsToGain (-12.0f)), plot.getBottom(), 1.0e-3f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Sizes, CoordinateMaps, ::testing::Values (
    MapRow { "FilterPage580x177",     580,  177 },
    MapRow { "TwiceAsLarge1160x354",  1160, 354 },
    MapRow { "Small300x90",           300,  90 }),
    brolk::test::RowName());
// clang-format on

TEST (CoordinateMaps, GainsBeyondThePlotKeepToItWhenReadBackAndSilenceSitsAtMinus100dB)
{
    const auto display = makeFilterDisplay();
    const auto plot = display->getPlotArea().toFloat();

    // y outside the plot reads as the plot's edge.
    EXPECT_NEAR (display->yToGain (plot.getY() - 50.0f), juce::Decibels::decibelsToGain (12.0f), 1.0e-4f);
    EXPECT_NEAR (display->yToGain (plot.getBottom() + 50.0f), juce::Decibels::decibelsToGain (-12.0f), 1.0e-4f);

    // A gain of 0 (or less) is drawn at -100 dB, far below the plot, and never at infinity.
    const auto silence = display->gainToY (0.0f);
    // decibelsAtY reads a y back as dB; a gain of 0 comes back as the −100 dB floor.
    EXPECT_NEAR (decibelsAtY (*display, silence), -100.0f, 1.0e-3f);
    EXPECT_EQ (display->gainToY (-1.0f), silence);
    // 1e-7 is −140 dB, below the floor, so it lands on the same y as 0 and −1.
    EXPECT_EQ (display->gainToY (1.0e-7f), silence);
    // Infinite gain and 0 Hz must still give finite coordinates, so a path built from them never
    // holds inf or NaN points.
    EXPECT_TRUE (std::isfinite (display->gainToY (std::numeric_limits<float>::infinity())));
    EXPECT_TRUE (std::isfinite (display->frequencyToX (0.0f)));
}

TEST (CoordinateMaps, InQModeTheMiddleIsTheSmallestQAndTheTopTheLargest)
{
    const auto display = makeFilterDisplay();
    const auto plot = display->getPlotArea().toFloat();

    // Q uses only the upper half of the plot: 0.707 sits at the centre and 3.5 at the top.
    EXPECT_NEAR (display->qToY (0.707f), plot.getCentreY(), 1.0e-3f);
    EXPECT_NEAR (display->qToY (3.5f), plot.getY(), 1.0e-3f);

    for (const auto q : { 0.707f, 1.0f, 2.2f, 3.5f })
        EXPECT_NEAR (display->yToQ (display->qToY (q)), q, 1.0e-4f) << q;

    // Below the middle stays the smallest Q, above the top the largest.
    EXPECT_NEAR (display->yToQ (plot.getBottom()), 0.707f, 1.0e-5f);
    EXPECT_NEAR (display->yToQ (plot.getY() - 20.0f), 3.5f, 1.0e-5f);

    // And the node stands where its Q says.
    display->qMode = true;
    // No coefficients are passed; the node position needs only the settings.
    display->setBand (bandSettings (VDQEQComponent::highCut, 1000.0f, 1.0f, 2.0f), juce::Colours::white, nullptr);
    EXPECT_NEAR (display->getNodePosition (0).y, display->qToY (2.0f), 1.0e-4f);
}

//==============================================================================
// Type classes.
namespace
{
// A frequency to classify and the band type it should get.
struct TypeRow
{
    const char* name;
    float frequency;
    int expectedType;
};

struct TypeClasses : public ::testing::TestWithParam<TypeRow>
{
};
} // namespace

TEST_P (TypeClasses, AFrequencyFallsIntoTheTypeOfItsRange)
{
    // bandTypeForFrequency is static. The rows probe each boundary from both sides: the upper
    // bounds are inclusive, so exactly 20 Hz is still lowCut, 50 Hz lowShelf, 10 kHz bell and 20
    // kHz highShelf, and anything just above moves to the next type.
    EXPECT_EQ (VDQEQComponent::bandTypeForFrequency (GetParam().frequency), GetParam().expectedType);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Frequencies, TypeClasses, ::testing::Values (
    TypeRow { "Below20IsLowCut",             10.0f,    VDQEQComponent::lowCut },
    TypeRow { "Exactly20IsLowCut",           20.0f,    VDQEQComponent::lowCut },
    TypeRow { "JustAbove20IsLowShelf",       20.01f,   VDQEQComponent::lowShelf },
    TypeRow { "Exactly50IsLowShelf",         50.0f,    VDQEQComponent::lowShelf },
    TypeRow { "JustAbove50IsBell",           50.01f,   VDQEQComponent::bell },
    TypeRow { "Exactly10kIsBell",            10000.0f, VDQEQComponent::bell },
    TypeRow { "JustAbove10kIsHighShelf",     10001.0f, VDQEQComponent::highShelf },
    TypeRow { "Exactly20kIsHighShelf",       20000.0f, VDQEQComponent::highShelf },
    TypeRow { "Above20kIsHighCut",           20001.0f, VDQEQComponent::highCut }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// Bands and the total.
TEST (ResponseDisplayBands, SetBandTakesTheRecordsFieldsAndCombinesTheTwoSectionsOfTheBand)
{
    const auto display = makeFilterDisplay();
    auto settings = bandSettings (VDQEQComponent::highCut, 1500.0f, 1.0f, 2.0f);
    // Each record field gets a distinct value so the assertions below can tell which band field it
    // landed in.
    settings.order = 3;
    settings.channelMode = 4;
    settings.transientMode = 2;
    settings.dynamic = false;
    settings.enabled = true;
    settings.active = true;

    const auto section = Coefficients::makeLowPass (96000.0, 1500.0, 2.0);
    // The same section is passed as A and, copied, as B, so the combined response is exactly twice
    // one section in dB.
    display->setBand (settings, juce::Colour (0xff123456), section, copyOf (*section));

    const auto& band = display->getBand (0);
    EXPECT_EQ (band.colour, juce::Colour (0xff123456));
    EXPECT_FLOAT_EQ (band.frequency, 1500.0f);
    EXPECT_FLOAT_EQ (band.frequency2, 1500.0f);
    EXPECT_FLOAT_EQ (band.Q, 2.0f);
    EXPECT_EQ (band.type, VDQEQComponent::highCut);
    EXPECT_TRUE (band.isCut);
    // The record's order lands in slope, channelMode in extraA, transientMode in extraB, and
    // dynamic in drawnSeparately.
    EXPECT_EQ (band.slope, 3);
    EXPECT_EQ (band.extraA, 4);
    EXPECT_EQ (band.extraB, 2);
    EXPECT_FALSE (band.drawnSeparately);

    // magnitudesA holds both sections in series: twice the dB of one section.
    const auto& table = display->getFrequencyTable();
    // A step of 17 samples the whole table without checking every point.
    for (size_t i = 0; i < table.size(); i += 17)
    {
        const auto one = magnitudeDecibels (*section, table[i], 96000.0);
        // A floor of −300 dB keeps the lowpass's deep stopband from being cut off at the usual
        // −100 dB, so the values stay comparable.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (band.magnitudesB[i], -300.0), one, 1.0e-3) << table[i];
        // The tolerance is doubled because the errors of the two sections add.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (band.magnitudesA[i], -300.0), 2.0 * one, 2.0e-3) << table[i];
    }

    // The total follows only when the response is brought up to date (the timer does it).
    EXPECT_EQ (display->getTotalMagnitudes(), std::vector<double> (table.size(), 1.0));
    display->updateResponse();
    // With a single band, the total equals that band's magnitudesA exactly.
    EXPECT_EQ (display->getTotalMagnitudes(), band.magnitudesA);

    // A separately drawn band keeps its sections apart and draws section B.
    settings.dynamic = true;
    // Section B is now a different highpass at 200 Hz. magnitudesA matching section A alone
    // therefore shows that B is no longer multiplied in.
    display->setBand (settings, juce::Colours::white, section, Coefficients::makeHighPass (96000.0, 200.0));
    EXPECT_TRUE (display->getBand (0).drawnSeparately);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (display->getBand (0).magnitudesA[200]), magnitudeDecibels (*section, table[200], 96000.0), 1.0e-3);

    // Without sections a band is flat, not left with what it had.
    display->setBand (bandSettings (VDQEQComponent::bell, 100.0f), juce::Colours::white, nullptr);
    // A nullptr section resets both arrays to 1.0 rather than keeping the previous highcut's
    // values.
    EXPECT_EQ (display->getBand (0).magnitudesA, std::vector<double> (table.size(), 1.0));
    EXPECT_EQ (display->getBand (0).magnitudesB, std::vector<double> (table.size(), 1.0));
}

TEST (ResponseDisplayBands, TheTotalMultipliesTheActiveEnabledBandsAndItsSettings)
{
    const auto display = makeFilterDisplay();
    // addBand returns the index of the new band.
    const auto second = display->addBand();
    const auto third = display->addBand();
    EXPECT_EQ (display->getNumBands(), 3);
    EXPECT_FALSE (display->getBand (second).active) << "added bands wait for the user to create them";

    const auto bell = Coefficients::makePeakFilter (96000.0, 1000.0, 1.0, 2.0f);
    const auto shelf = Coefficients::makeLowShelf (96000.0, 200.0, 0.707, 0.5f);
    // This setBand overload takes the index of the band to set.
    display->setBand (0, bandSettings (VDQEQComponent::bell, 1000.0f, 2.0f, 1.0f), juce::Colours::white, bell);
    display->setBand (second, bandSettings (VDQEQComponent::lowShelf, 200.0f, 0.5f), juce::Colours::white, shelf);

    auto disabled = bandSettings (VDQEQComponent::bell, 5000.0f, 4.0f);
    disabled.enabled = false;
    // The disabled band still gets a real peak at 5 kHz, so if it counted, its bump would show in
    // the total there.
    display->setBand (third, disabled, juce::Colours::white, Coefficients::makePeakFilter (96000.0, 5000.0, 1.0, 4.0f));
    display->updateResponse();

    const auto& table = display->getFrequencyTable();
    // Held by reference. The checks further down read it again after more updateResponse calls, so
    // they rely on this reference still pointing at the array that updateResponse rewrites.
    const auto& total = display->getTotalMagnitudes();

    for (size_t i = 0; i < table.size(); i += 11)
    {
        // The expected total in dB is the sum of the two active, enabled bands; the disabled third
        // band is left out.
        const auto expected = magnitudeDecibels (*bell, table[i], 96000.0) + magnitudeDecibels (*shelf, table[i], 96000.0);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (total[i]), expected, 1.0e-3) << table[i];
    }

    // The total multiplier scales it; the gain offset counts only with gainInTotal.
    display->totalMultiplier = 2.0f;
    // getBand returns a mutable band, so gainDb is set on it directly.
    display->getBand (0).gainDb = -6.0f;
    display->updateResponse();
    // With gainInTotal off, the −6 dB gainDb has no effect: the total is 2 × the product of the
    // two bands' magnitudes.
    EXPECT_NEAR (total[100], 2.0 * display->getBand (0).magnitudesA[100] * display->getBand (second).magnitudesA[100], 1.0e-9);

    display->gainInTotal = true;
    display->updateResponse();
    // With gainInTotal on, dividing out that same product leaves band 0's −6 dB offset.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (total[100] / (2.0 * display->getBand (0).magnitudesA[100] * display->getBand (second).magnitudesA[100])),
                 -6.0, 1.0e-4);

    display->getBand (0).gainDb = -100.0f;
    display->updateResponse();
    // The check is for exactly 0.0: an offset of −100 dB counts as silence, not as a gain of 1e-5.
    EXPECT_EQ (total[100], 0.0) << "at -100 dB the band silences the total";
}

TEST (ResponseDisplayBands, CoefficientsThatDescribeNoFilterLeaveTheBandFlatAndThePathsFinite)
{
    const auto display = makeFilterDisplay();

    // A section with no coefficient values at all.
    Coefficients::Ptr empty = new Coefficients();
    empty->coefficients.clear();
    // A section whose first value is NaN.
    Coefficients::Ptr broken = new Coefficients (std::nanf (""), 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);

    display->setBand (bandSettings (VDQEQComponent::bell, 1000.0f), juce::Colours::white, empty, broken);
    display->updateResponse();

    // Neither section describes a usable filter, so the band must come out flat.
    EXPECT_EQ (display->getBand (0).magnitudesA, std::vector<double> (display->getFrequencyTable().size(), 1.0));
    EXPECT_TRUE (display->getTotalCurvePath().getBounds().isFinite());
    // The band's fill path must stay finite as well as the total curve.
    EXPECT_TRUE (display->getBand (0).fillPath.getBounds().isFinite());
}

//==============================================================================
// The drawn response against the coefficients.
namespace
{
// The settings record with one or two coefficient sections; b is null when there is only one.
struct Design
{
    juce::FilterParameters settings;
    Coefficients::Ptr a, b;
};

/** The voice filter's own design at the display's rate: the coefficient objects its stages
    apply, as the filter page will hand them over. */
Design voiceFilterDesign (int type, int order, float cutoff, float q)
{
    VDQ::StereoFilterProcessor_V3 filter;
    auto settings = bandSettings (type, cutoff, 1.0f, q);
    settings.order = order;
    filter.setParameters (settings);
    // Prepared at responseSampleRate so the stage coefficients describe the same curve the display
    // evaluates at that rate.
    filter.prepare (juce::dsp::ProcessSpec { VDQEQComponent::responseSampleRate, 512, 2 });
    filter.updateCoefficients();

    // Stage 1 is copied only when runsSecondStage; otherwise b is nullptr and the display sees a
    // single section.
    return { settings, copyOf (filter.getStageCoefficients (0)), filter.runsSecondStage() ? copyOf (filter.getStageCoefficients (1)) : nullptr };
}

/** The erosion stage's noise band-pass, designed as the stage designs it. */
Design noiseBandDesign (float centre, float q)
{
    const auto rate = VDQEQComponent::responseSampleRate;
    // The centre passes through ErosionProcessor::bandPassCentreFor before the design, so the
    // designed centre can differ from the requested one; the returned settings keep the requested
    // value.
    const auto design = juce::IIRCoefficients::makeBandPass (rate, halvorand::ErosionProcessor::bandPassCentreFor (centre, rate), q);
    const auto* c = design.coefficients;
    // JUCE's IIRCoefficients stores five values with the leading denominator term normalised to 1,
    // so 1.0f is placed in that slot of the six-value constructor.
    return { bandSettings (6, centre, 1.0f, q), new Coefficients (c[0], c[1], c[2], 1.0f, c[3], c[4]), nullptr };
}

struct DrawnRow
{
    const char* name;
    // Called inside each test run, so the filters are designed there rather than when the
    // parameter list is built.
    std::function<Design()> design;

    // Between table points the curve is a straight line: a peak much narrower than the
    // table's step (1/30 octave) can only be checked at the points themselves.
    bool betweenTablePoints;
};

struct DrawnResponse : public ::testing::TestWithParam<DrawnRow>
{
};

/** The sections' response in dB, worked out from the raw coefficients. */
double expectedDecibels (const Design& design, double frequency)
{
    // Response of section a in dB at the display's own rate.
    auto db = magnitudeDecibels (*design.a, frequency, VDQEQComponent::responseSampleRate);

    // Cascaded sections multiply, which adds in dB.
    if (design.b != nullptr)
        db += magnitudeDecibels (*design.b, frequency, VDQEQComponent::responseSampleRate);

    return db;
}
} // namespace

TEST_P (DrawnResponse, TheCurveIsWithinATenthOfADecibelOfTheCoefficientsFrom20HzTo20kHz)
{
    const auto display = makeFilterDisplay();
    const auto design = GetParam().design();
    display->setBand (design.settings, juce::Colours::white, design.a, design.b);
    display->updateResponse();

    // Every table point within 20 Hz to 20 kHz, where the curve passes through computed values.
    std::vector<double> probes;

    for (const auto f : display->getFrequencyTable())
        if (f >= 20.0 && f <= 20000.0)
            probes.push_back (f);

    // Extra probes at 1/23-octave steps, which mostly fall between the 1/30-octave table points,
    // where the curve is a straight line.
    if (GetParam().betweenTablePoints)
        for (auto f = 20.0; f <= 20000.0; f *= std::pow (2.0, 1.0 / 23.0))
            probes.push_back (f);

    auto checked = 0;

    for (const auto f : probes)
    {
        const auto expected = expectedDecibels (design, f);

        // Far below the plot the path holds -100 dB; there is nothing to read closer.
        if (expected < -95.0)
            continue;

        const auto x = display->frequencyToX ((float) f);
        // Samples the total path at x and maps the y back to dB.
        const auto drawn = decibelsAtY (*display, pathYAt (display->getTotalCurvePath(), x));
        ASSERT_TRUE (std::isfinite (drawn)) << f;
        EXPECT_NEAR (drawn, expected, 0.1) << "at " << f << " Hz";
        ++checked;
    }

    // Requiring more than 100 comparisons stops the −95 dB skip from hiding most of the range.
    EXPECT_GT (checked, 100) << "most of the range is compared";

    // The band's own curve is the same response.
    const auto x = display->frequencyToX (1000.0f);
    // With only one band, its own curve must agree with the total at 1 kHz.
    EXPECT_NEAR (pathYAt (display->getBand (0).curvePath, x), pathYAt (display->getTotalCurvePath(), x), 1.0e-3f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Designs, DrawnResponse, ::testing::Values (
    DrawnRow { "BellBoost6dBAt1kHz",        [] { return Design { bandSettings (2, 1000.0f, 2.0f, 1.0f), Coefficients::makePeakFilter (96000.0, 1000.0, 1.0, 2.0f), nullptr }; }, true },
    DrawnRow { "VoiceLP12ResonantAt800Hz",  [] { return voiceFilterDesign (VDQ::StereoFilterProcessor_V3::lowPass, 1, 800.0f, 3.5f); },   true },
    DrawnRow { "VoiceLP24At2kHz",           [] { return voiceFilterDesign (VDQ::StereoFilterProcessor_V3::lowPass, 3, 2000.0f, 0.707f); }, true },
    DrawnRow { "VoiceLP24ResonantAt150Hz",  [] { return voiceFilterDesign (VDQ::StereoFilterProcessor_V3::lowPass, 3, 150.0f, 3.5f); },   true },
    DrawnRow { "VoiceHP12At5kHz",           [] { return voiceFilterDesign (VDQ::StereoFilterProcessor_V3::highPass, 1, 5000.0f, 1.2f); },  true },
    DrawnRow { "VoiceHP24ResonantAt200Hz",  [] { return voiceFilterDesign (VDQ::StereoFilterProcessor_V3::highPass, 3, 200.0f, 2.0f); },   true },
    DrawnRow { "VoiceBP12At1kHz",           [] { return voiceFilterDesign (VDQ::StereoFilterProcessor_V3::bandPass, 0, 1000.0f, 1.5f); },  true },
    DrawnRow { "VoiceBP24At12kHz",          [] { return voiceFilterDesign (VDQ::StereoFilterProcessor_V3::bandPass, 3, 12000.0f, 3.5f); }, true },
    DrawnRow { "NoiseBandWideAt5450Hz",     [] { return noiseBandDesign (5450.0f, 0.3f); },                                                 true },
    DrawnRow { "NoiseBandNarrowAt2kHz",     [] { return noiseBandDesign (2000.0f, 20.0f); },                                                false }),
    brolk::test::RowName());
// clang-format on

TEST (DrawnResponse, TheCurveShowsWhatTheVoiceFilterDoesToASine)
{
    // A resonant LP24 at 1 kHz, as a voice plays it at the display's rate: the level of a
    // steady sine after the filter is the level the curve shows at its frequency.
    const auto design = voiceFilterDesign (VDQ::StereoFilterProcessor_V3::lowPass, 3, 1000.0f, 2.5f);
    const auto display = makeFilterDisplay();
    display->setBand (design.settings, juce::Colours::white, design.a, design.b);
    display->updateResponse();

    const auto rate = VDQEQComponent::responseSampleRate;

    // Probes below, around and above the 1 kHz cutoff.
    for (const auto probe : { 100.0, 700.0, 1000.0, 1400.0, 2500.0 })
    {
        // A fresh filter for each probe, so no state carries over from the previous sine.
        VDQ::StereoFilterProcessor_V3 filter;
        filter.setParameters (design.settings);
        filter.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });
        filter.updateCoefficients();

        // One second of sine at amplitude 0.5.
        auto buffer = brolk::test::sine (1, (int) rate, probe, rate, 0.5f);
        // The input level is measured before filtering, over the same span later measured on the
        // output.
        const auto input = brolk::test::rms (buffer, 0, (int) rate / 2);
        auto* samples = buffer.getWritePointer (0);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = filter.processFilterSample (samples[i], 0);

        // The heard gain in dB is the output RMS over the input RMS.
        const auto heard = juce::Decibels::gainToDecibels (brolk::test::rms (buffer, 0, (int) rate / 2) / input);
        const auto drawn = decibelsAtY (*display, pathYAt (display->getTotalCurvePath(), display->frequencyToX ((float) probe)));
        EXPECT_NEAR (drawn, heard, 0.1) << probe << " Hz";
    }
}

//==============================================================================
// Paths.
namespace
{
// Start point of a path's first element, or the origin if the path has no elements.
juce::Point<float> firstPoint (const juce::Path& path)
{
    juce::Path::Iterator it (path);
    return it.next() ? juce::Point<float> (it.x1, it.y1) : juce::Point<float>();
}
} // namespace

TEST (ResponseDisplayPaths, FillsCloseAtTheMiddleOrForCutsAtTheBottom)
{
    const auto display = makeFilterDisplay();
    const auto outer = display->getOuterArea().toFloat();

    display->setBand (bandSettings (VDQEQComponent::bell, 1000.0f, 2.0f), juce::Colours::white,
                      Coefficients::makePeakFilter (96000.0, 1000.0, 1.0, 2.0f));
    display->updateResponse();

    const auto bellFill = display->getBand (0).fillPath.getBounds();
    // A bell's fill starts one pixel inside the outer left edge, at the outer centre, which is 0
    // dB.
    EXPECT_EQ (firstPoint (display->getBand (0).fillPath), juce::Point<float> (outer.getX() + 1.0f, outer.getCentreY()));
    // The bell's fill runs 100 pixels past the right edge.
    EXPECT_NEAR (bellFill.getRight(), outer.getX() + 1.0f + outer.getWidth() + 100.0f, 1.0e-3f);
    EXPECT_NEAR (bellFill.getBottom(), outer.getCentreY(), 1.0e-3f) << "a boost fills down to 0 dB";

    display->setBand (bandSettings (VDQEQComponent::highCut, 1000.0f), juce::Colours::white, Coefficients::makeLowPass (96000.0, 1000.0));
    display->updateResponse();

    const auto cutFill = display->getBand (0).fillPath;
    // A cut's fill starts at the outer bottom instead.
    EXPECT_EQ (firstPoint (cutFill), juce::Point<float> (outer.getX() + 1.0f, outer.getBottom()));
    // The cut's fill ends at the right edge, without the bell's 100-pixel overrun.
    EXPECT_NEAR (cutFill.getBounds().getRight(), outer.getX() + 1.0f + outer.getWidth(), 1.0e-3f);
    EXPECT_TRUE (cutFill.contains (display->frequencyToX (100.0f), outer.getBottom() - 2.0f)) << "a cut fills under its curve";
    // At 100 Hz the lowpass passes at about 0 dB, so a point near the top is above its curve and
    // outside the fill.
    EXPECT_FALSE (cutFill.contains (display->frequencyToX (100.0f), outer.getY() + 2.0f));

    // The total's fill reaches past the right edge from the left edge, at the middle.
    const auto totalFill = display->getTotalFillPath().getBounds();
    // The total's fill starts at the outer left edge itself, without the one-pixel offset the
    // bands have.
    EXPECT_EQ (firstPoint (display->getTotalFillPath()), juce::Point<float> (outer.getX(), outer.getCentreY()));
    EXPECT_NEAR (totalFill.getRight(), outer.getRight() + 100.0f, 1.0e-3f);

    // A new size rebuilds every path.
    const auto before = display->getTotalCurvePath().getBounds();
    display->setSize (1160, 354);
    // Doubling the width roughly doubles the curve's width; the 4-pixel tolerance allows for the
    // borders.
    EXPECT_NEAR (display->getTotalCurvePath().getBounds().getWidth(), before.getWidth() * 2.0f, 4.0f);
}

//==============================================================================
// Painting.
namespace
{
/** A display with a +6 dB bell at 1 kHz in pure blue, without the background gradient. */
std::unique_ptr<VDQEQComponent> makePaintedDisplay()
{
    auto display = makeFilterDisplay();
    // With the gradient off, strong blue in a snapshot can only come from the band's pure blue
    // drawing.
    display->backgroundGradient = false;
    display->setBand (bandSettings (VDQEQComponent::bell, 1000.0f, 2.0f, 1.0f), juce::Colour (0xff0000ff),
                      Coefficients::makePeakFilter (96000.0, 1000.0, 1.0, 2.0f));
    display->updateResponse();
    return display;
}

void enter (VDQEQComponent& display)
{
    // A pointer at (5, 5), inside the component.
    display.mouseEnter (brolk::test::mouseEvent (display, { 5.0f, 5.0f }, {}, { 5.0f, 5.0f }));
}

bool isBlue (juce::Colour c)
{
    // Mostly opaque pixels with strong blue and weak red and green.
    return c.getAlpha() > 200 && c.getBlue() > 200 && c.getRed() < 80 && c.getGreen() < 80;
}

int bluePixels (const juce::Image& image, juce::Point<float> around)
{
    // Counts those pixels in a 12 × 12 box centred on the point.
    return brolk::test::countPixels (image, juce::Rectangle<int> (12, 12).withCentre (around.toInt()), isBlue);
}
} // namespace

TEST (ResponseDisplayPainting, NodesShowOnlyWhileTheMouseIsInsideUnlessSetOtherwise)
{
    const auto display = makePaintedDisplay();
    const auto node = display->getNodePosition (0);

    EXPECT_EQ (bluePixels (brolk::test::snapshot (*display), node), 0) << "outside, only the total curve shows";

    enter (*display);
    const auto inside = brolk::test::snapshot (*display);
    brolk::test::keepImageIfAsked (inside, "response-node-inside");
    // More than 10 blue pixels around the node once the pointer is inside.
    EXPECT_GT (bluePixels (inside, node), 10);

    display->mouseExit (brolk::test::mouseEvent (*display, { -5.0f, -5.0f }, {}, { -5.0f, -5.0f }));
    // With nodesOnlyWhileInside off, the node stays drawn after the pointer has left.
    display->nodesOnlyWhileInside = false;
    EXPECT_GT (bluePixels (brolk::test::snapshot (*display), node), 10);

    display->showNodes = false;
    // showNodes off hides the node whatever the pointer does.
    EXPECT_EQ (bluePixels (brolk::test::snapshot (*display), node), 0);
}

TEST (ResponseDisplayPainting, TheCurveIsPaintedWhereItsPathRuns)
{
    const auto display = makeFilterDisplay();
    display->backgroundGradient = false;
    const auto design = voiceFilterDesign (VDQ::StereoFilterProcessor_V3::lowPass, 3, 800.0f, 3.0f);
    display->setBand (design.settings, juce::Colours::white, design.a, design.b);
    display->updateResponse();

    const auto image = brolk::test::snapshot (*display);
    brolk::test::keepImageIfAsked (image, "response-lp24");
    const auto outer = display->getOuterArea();
    // The pixels are compared against getDrawnTotalCurve.
    const auto path = display->getDrawnTotalCurve();
    auto compared = 0;

    // Every 23rd column, keeping 10 pixels in from each side.
    for (int x = outer.getX() + 10; x < outer.getRight() - 10; x += 23)
    {
        const auto expected = pathYAt (path, (float) x + 0.5f);

        // Skips columns where the curve runs within 2 pixels of the outer top or bottom, or
        // outside them, since there the brightest pixel need not sit on the curve.
        if (! (expected > (float) outer.getY() + 2.0f && expected < (float) outer.getBottom() - 2.0f))
            continue;

        // The curve's brightest, most opaque pixel in this column (its fill is faint).
        auto best = -1, bestAlpha = 0;

        // Scans the column for the highest alpha; on a tie, the topmost pixel is kept.
        for (int y = outer.getY(); y < outer.getBottom(); ++y)
        {
            const auto alpha = (int) image.getPixelAt (x, y).getAlpha();

            if (alpha > bestAlpha)
            {
                bestAlpha = alpha;
                best = y;
            }
        }

        // The pixel centre, y + 0.5, must lie within 1.5 pixels of the path.
        EXPECT_NEAR ((float) best + 0.5f, expected, 1.5f) << "column " << x;
        ++compared;
    }

    EXPECT_GT (compared, 10);
}

TEST (ResponseDisplayPainting, GridLinesAndLabelsComeOnlyFromTheOwnersLists)
{
    const auto display = makeFilterDisplay();
    // Gradient, total curve and centre line are switched off so that only the grid can paint.
    display->backgroundGradient = false;
    display->showTotalCurve = false;
    display->centreLine = false;
    const auto x = juce::roundToInt (display->frequencyToX (1000.0f));
    // 20 pixels below the outer top, clear of the labels at the bottom.
    const auto lineAt = display->getOuterArea().getY() + 20;

    auto image = brolk::test::snapshot (*display);
    EXPECT_EQ (brolk::test::countPixels (image, image.getBounds(), brolk::test::isPainted), 0) << "empty lists draw no grid";

    // Three vertical lines, one label, and three horizontal lines.
    display->gridFrequencies = { 100.0, 1000.0, 10000.0 };
    display->labelledFrequencies = { 1000.0 };
    display->dbGridValues = { -6.0f, 0.0f, 6.0f };
    image = brolk::test::snapshot (*display);
    brolk::test::keepImageIfAsked (image, "response-grid");

    EXPECT_TRUE (brolk::test::isPainted (image.getPixelAt (x, lineAt))) << "a vertical line at 1 kHz";
    // Three pixels to the right of the line is unpainted, so the line is narrow.
    EXPECT_FALSE (brolk::test::isPainted (image.getPixelAt (x + 3, lineAt)));

    // y of the +6 dB line, truncated to a pixel row.
    const auto db6 = (int) display->gainToY (juce::Decibels::decibelsToGain (6.0f));
    EXPECT_TRUE (brolk::test::isPainted (image.getPixelAt (200, db6))) << "a horizontal line at +6 dB";

    // The 1 kHz label ("1k") stands at the bottom, centred on its line; 10 kHz has none.
    const auto bottom = display->getOuterArea().getBottom();
    // A 16 × 9 box at the bottom, centred on x, counting pixels with alpha above 120.
    auto textNear = [&] (int centreX) {
        return brolk::test::countPixels (image, { centreX - 8, bottom - 9, 16, 9 }, [] (juce::Colour c) { return c.getAlpha() > 120; });
    };
    EXPECT_GT (textNear (x), 3);
    // 10 kHz has a line but is not in labelledFrequencies, so it gets no text.
    EXPECT_EQ (textNear (juce::roundToInt (display->frequencyToX (10000.0f))), 0);

    // Switched off as a block, nothing of it shows.
    display->gridBlock = false;
    image = brolk::test::snapshot (*display);
    EXPECT_EQ (brolk::test::countPixels (image, image.getBounds(), brolk::test::isPainted), 0);
}

TEST (ResponseDisplayPainting, BackgroundCentreLineAndDebugOutlineFollowTheirSettings)
{
    const auto display = makeFilterDisplay();
    display->showTotalCurve = false;
    display->centreLine = false;

    auto image = brolk::test::snapshot (*display);
    // With the curve and centre line off, only the background can paint this point.
    EXPECT_TRUE (brolk::test::isPainted (image.getPixelAt (290, 150))) << "the background gradient";

    display->backgroundGradient = false;
    display->centreLine = true;
    image = brolk::test::snapshot (*display);
    const auto middle = display->getOuterArea().getCentreY();
    EXPECT_FALSE (brolk::test::isPainted (image.getPixelAt (290, 150)));
    // The centre line is white at alpha 0x80, within a tolerance of 12.
    EXPECT_TRUE (brolk::test::isNear (image.getPixelAt (290, middle), juce::Colours::white.withAlpha ((juce::uint8) 0x80), 12));

    display->debugOutline = true;
    image = brolk::test::snapshot (*display);
    // The debug outline shows as red near the left edge.
    EXPECT_TRUE (brolk::test::isNear (image.getPixelAt (3, 90), juce::Colour (0xffff0000), 12));
}

TEST (ResponseDisplayPainting, TheSelectedBandsFrequencyIsWrittenWithItsNoteName)
{
    // Static. The value is written with one decimal and " Hz", and the note name is added in
    // parentheses when the second argument is true.
    EXPECT_EQ (VDQEQComponent::frequencyText (1000.0f, false), "1000.0 Hz");
    EXPECT_EQ (VDQEQComponent::frequencyText (440.0f, true), "440.0 Hz (A)");
    EXPECT_EQ (VDQEQComponent::frequencyText (987.8f, true), "987.8 Hz (B)");
    EXPECT_EQ (VDQEQComponent::frequencyText (16.0f, true), "16.0 Hz") << "no note this low";

    const auto display = makePaintedDisplay();
    // Both text flags are on and the pointer is inside, so only the selection decides whether text
    // appears.
    display->showFrequencyValue = true;
    display->frequencyValueAlways = true;
    enter (*display);

    const auto outer = display->getOuterArea();
    // The bottom 12-pixel strip of the outer area.
    const juce::Rectangle<int> textArea { outer.getX(), outer.getBottom() - 12, outer.getWidth(), 12 };
    auto text = [&] {
        const auto image = brolk::test::snapshot (*display);
        // Bright pixels with both high red and high blue, which the pure blue band cannot produce,
        // so they come from the text.
        return brolk::test::countPixels (image, textArea, [] (juce::Colour c) { return c.getAlpha() > 150 && c.getBlue() > 180 && c.getRed() > 180; });
    };

    EXPECT_EQ (text(), 0) << "nothing selected";

    // Selects the band by pointing at its node's position.
    display->selectBandAt (display->getNodePosition (0));
    EXPECT_GT (text(), 5);
}

namespace
{
/** Draws nothing itself and records what the display asks it to draw. */
struct RecordingDisplay : public VDQEQComponent
{
    // Fixed constructor arguments, with the same 10 Hz to 30 kHz range at 30 points per octave as
    // the first table row.
    RecordingDisplay()
        : VDQEQComponent ({ 0.707f, 3.5f, 0.01f, 1.0f }, 12.0f, 30.0f, 10.0f, 30000.0f)
    {
    }

    // Records the position and band index instead of drawing.
    void drawBandNode (juce::Graphics&, float x, float y, int band) override { nodes.push_back ({ x, y, band }); }
    // Records where each ring is asked for.
    void drawHoverRing (juce::Graphics&, float x, float y) override { rings.push_back ({ x, y }); }
    // Counts calls instead of drawing.
    void drawResponseCurve (juce::Graphics&) override { ++curves; }

    std::vector<std::tuple<float, float, int>> nodes;
    std::vector<juce::Point<float>> rings;
    int curves = 0;
};
} // namespace

TEST (ResponseDisplayPainting, SubclassesDrawTheNodesRingsAndCurveThemselves)
{
    RecordingDisplay display;
    // Given the same 580 × 177 size as the layout test.
    display.setSize (580, 177);
    display.backgroundGradient = false;
    display.centreLine = false;
    // The gradient, centre line and total fill are off so that nothing else paints near the node.
    display.showTotalFill = false;
    display.setBand (bandSettings (VDQEQComponent::highCut, 2000.0f, 1.0f, 2.0f), juce::Colours::white, Coefficients::makeLowPass (96000.0, 2000.0, 2.0));
    display.updateResponse();
    // The pointer is put inside so that nodes are drawn.
    enter (display);

    const auto node = display.getNodePosition (0);
    // With the band selected, the ring is expected at the node's position.
    display.selectBandAt (node);
    const auto image = brolk::test::snapshot (display);

    // One snapshot gives exactly one curve call.
    EXPECT_EQ (display.curves, 1);
    ASSERT_EQ (display.nodes.size(), 1u);
    EXPECT_FLOAT_EQ (std::get<0> (display.nodes[0]), node.x);
    EXPECT_FLOAT_EQ (std::get<1> (display.nodes[0]), node.y);
    EXPECT_EQ (std::get<2> (display.nodes[0]), 0);
    // Exactly one ring, at the node's position.
    EXPECT_EQ (display.rings, (std::vector<juce::Point<float>> { node }));

    // The base drew neither a node nor a curve of its own.
    EXPECT_EQ (brolk::test::countPixels (image, juce::Rectangle<int> (20, 20).withCentre (node.toInt()), brolk::test::isPainted), 0);

    // The total curve and bands are hidden and the display painted again. The counts stay the
    // same, so neither hook ran on the second paint.
    display.showTotalCurve = false;
    display.showBands = false;
    brolk::test::snapshot (display);
    EXPECT_EQ (display.curves, 1);
    EXPECT_EQ (display.nodes.size(), 1u);
}
