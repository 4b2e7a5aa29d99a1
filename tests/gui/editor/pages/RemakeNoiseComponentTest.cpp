/*
 * Tests the noise page: the view's band-pass curve, how its node stands for the noise frequency,
 * width and amount, drag and wheel edits, and the knobs and layout. The fixture follows the filter
 * page's pattern: setNoise writes the three parameters, then refresh() runs the page's update and
 * the view's recompute. The expected curve is a band-pass designed here from the centre and Q that
 * the engine's erosion stage holds, so both the view and the engine are checked against one
 * reference. The node's height is the amount mapped linearly to −12 to +12 dB, and the width sets
 * Q.
 */
#include "../EditorFixture.h"
#include "ResponsePageTestSupport.h"

#include "editor/pages/ResponseCurves.h"
#include "engine/ParameterLayout.h"
#include "gui/framework/VDQEQComponentTestSupport.h"
#include "support/TestNames.h"

#include <cmath>

using brolk::test::EditorFixture;
using brolk::test::MouseDrag;
using brolk::test::mouseEvent;
using brolk::test::ParameterLog;
using brolk::test::realValue;
using brolk::test::setRealValue;
namespace ID = ParameterIDs;

namespace
{
/** The instrument's editor with its noise page; the page draws what the processor holds. */
struct NoisePage : public EditorFixture
{
    // Binds to the noise page of the editor that open() builds for this fixture.
    NoisePage()
        : page (open().root.editPanel.noisePage)
    {
    }

    juce::AudioProcessorValueTreeState& parameters() { return processor->getParameterTree(); }

    /** Noise settings as a host sets them, then the page's 25 ms update. */
    void setNoise (float frequency, float width, float amount)
    {
        setRealValue (parameters(), ID::noiseFrequency, frequency);
        setRealValue (parameters(), ID::noiseWidth, width);
        setRealValue (parameters(), ID::noiseAmount, amount);
        refresh();
    }

    void refresh()
    {
        // The page passes the settings to band 0 first, and then the view recomputes, so the order
        // matters here too.
        page.updateNoiseCurve();
        page.view.updateResponse();
    }

    juce::Point<float> node() const { return page.view.getNodePosition (0); }

    // This sets band 0 as hovered; the wheel test asserts it, and the drags start from here.
    void enterView()
    {
        page.view.mouseEnter (mouseEvent (page.view, node(), {}, node()));
        page.view.tick (node(), false);
    }

    halvorand::gui::RemakeNoiseComponent& page;
};

/** The band-pass of a centre and a Q at the display's rate, from its textbook form (the
    bilinear transform of s / Q / (s^2 + s / Q + 1), prewarped at the centre), in dB. */
double bandPassDecibels (double centre, double q, double frequency)
{
    // n = cot(π·f0/fs) prewarps the design so that its peak lands exactly on the centre, where the
    // gain is 0 dB; c scales the coefficients so the leading denominator term is 1.
    const auto rate = VDQEQComponent::responseSampleRate;
    const auto n = 1.0 / std::tan (juce::MathConstants<double>::pi * centre / rate);
    const auto c = 1.0 / (1.0 + n / q + n * n);
    VDQEQComponent::Coefficients reference ((float) (c * n / q), 0.0f, (float) (-c * n / q), 1.0f, (float) (2.0 * c * (1.0 - n * n)),
                                            (float) (c * (1.0 - n / q + n * n)));
    return brolk::test::magnitudeDecibels (reference, frequency, rate);
}

// One band case, with the frequency in Hz and the width in the parameter's own units.
struct BandRow
{
    const char* name;
    float frequency, width;
};

class NoisePageCurve : public NoisePage,
                       public ::testing::WithParamInterface<BandRow>
{
};
} // namespace

TEST_P (NoisePageCurve, IsTheErosionStagesBandPassWithinATenthOfADecibelOverTheView)
{
    const auto& row = GetParam();
    // The amount is held at 30 in every band case.
    setNoise (row.frequency, row.width, 30.0f);

    // The band that the erosion stage was given: the parameters' meaning is the engine's.
    const auto& erosion = processor->getEngine().getNoise().getErosion();
    const auto centre = (double) erosion.getFilterFrequency();
    const auto q = (double) erosion.getFilterQ();
    EXPECT_NEAR (centre, realValue (parameters(), ID::noiseFrequency), 1.0e-3);
    // Q falls linearly from 20 at width 0.1 to 0.3 at width 2.5; for example, width 1.3 gives 20 −
    // 1.2·19.7/2.4 = 10.15.
    EXPECT_NEAR (q, 20.0 - ((double) realValue (parameters(), ID::noiseWidth) - 0.1) * 19.7 / 2.4, 1.0e-4);

    const auto& view = page.view;
    const auto& table = view.getFrequencyTable();
    const auto& total = view.getTotalMagnitudes();
    auto checked = 0;

    // The table starts at 300 Hz, and the loop stops at the first point above 20 kHz.
    for (size_t i = 0; i < table.size() && table[i] <= 20000.0; ++i, ++checked)
        ASSERT_NEAR (20.0 * std::log10 (total[i]), bandPassDecibels (centre, q, table[i]), 0.1) << table[i] << " Hz";

    // 300·2^(i/30) ≤ 20000 holds up to i = 181, which makes 182 points.
    EXPECT_EQ (checked, 182) << "300 Hz to 20 kHz at 30 points per octave";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Bands, NoisePageCurve, ::testing::Values (
    BandRow { "TheDefaultBand",       2200.0f,  2.1f },
    BandRow { "NarrowestAtTheBottom", 300.0f,   0.1f },
    BandRow { "WidestAtTheTop",       18000.0f, 2.5f },
    BandRow { "MiddleOfEverything",   6000.0f,  1.3f }),
    brolk::test::RowName());
// clang-format on

namespace
{
// expectedY picks the plot's bottom, middle or top for the amount in that case.
struct LevelRow
{
    const char* name;
    float amount;
    float (*expectedY) (const juce::Rectangle<float>& plot);
};

class NoisePageLevel : public NoisePage,
                       public ::testing::WithParamInterface<LevelRow>
{
};
} // namespace

// The amount maps to dB as 24·amount/100 − 12, so 0, 50 and 100 give −12, 0 and +12 dB.
TEST_P (NoisePageLevel, TheNodesHeightIsTheAmountFromMinus12To12dB)
{
    setNoise (3000.0f, 1.0f, GetParam().amount);
    const auto plot = page.view.getPlotArea().toFloat();

    EXPECT_NEAR (node().y, GetParam().expectedY (plot), 0.05f);
    EXPECT_NEAR (node().x, page.view.frequencyToX (3000.0f), 0.05f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Amounts, NoisePageLevel, ::testing::Values (
    LevelRow { "NothingAtTheBottom", 0.0f,   [] (const juce::Rectangle<float>& plot) { return plot.getBottom(); } },
    LevelRow { "HalfInTheMiddle",    50.0f,  [] (const juce::Rectangle<float>& plot) { return plot.getCentreY(); } },
    LevelRow { "FullAtTheTop",       100.0f, [] (const juce::Rectangle<float>& plot) { return plot.getY(); } }),
    brolk::test::RowName());
// clang-format on

TEST_F (NoisePage, TheNodesQIsTheEnginesQOfTheWidth)
{
    const auto& erosion = processor->getEngine().getNoise().getErosion();

    // These pairs follow the width-to-Q line: 0.1 gives 20, 2.5 gives 0.3, and 1.3 gives 10.15.
    for (const auto& [width, q] : { std::pair { 0.1f, 20.0f }, std::pair { 2.5f, 0.3f }, std::pair { 1.3f, 10.15f } })
    {
        setNoise (2000.0f, width, 50.0f);
        EXPECT_NEAR (page.view.getBand (0).Q, q, 0.01f) << width;
        // The view's Q must equal the erosion stage's Q exactly, not only approximately.
        EXPECT_FLOAT_EQ (page.view.getBand (0).Q, erosion.getFilterQ()) << width;
    }
}

TEST_F (NoisePage, DesignsOnlyWhenASettingChanged)
{
    setNoise (2500.0f, 1.5f, 20.0f);
    // A new design replaces this object, so an unchanged pointer after refresh means nothing was
    // redesigned.
    const auto* designed = page.view.getBand (0).coefficientsA.get();

    refresh();
    EXPECT_EQ (page.view.getBand (0).coefficientsA.get(), designed);

    setRealValue (parameters(), ID::noiseAmount, 40.0f);
    refresh();
    EXPECT_NE (page.view.getBand (0).coefficientsA.get(), designed);
    // An amount of 40 gives 40·24/100 − 12 = −2.4 dB.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (page.view.getBand (0).gain), 40.0f * 24.0f / 100.0f - 12.0f, 1.0e-3f);
}

//==============================================================================
// Edits of the view.
TEST_F (NoisePage, ADragSetsTheFrequencySidewaysAndTheAmountUpAndDownEachAsOneGesture)
{
    setNoise (2000.0f, 2.1f, 50.0f);
    enterView();
    ParameterLog frequency (parameters(), ID::noiseFrequency), amount (parameters(), ID::noiseAmount);
    const auto& view = page.view;

    {
        MouseDrag drag (page.view, node());
        // Heights are given as gains in dB, because the vertical axis shows the amount's level.
        drag.to ({ view.frequencyToX (4000.0f), view.gainToY (juce::Decibels::decibelsToGain (3.0f)) });
        drag.to ({ view.frequencyToX (8000.0f), view.gainToY (juce::Decibels::decibelsToGain (6.0f)) });
        drag.release();
    }

    // The 0.2% tolerance is 16 Hz at 8 kHz.
    EXPECT_NEAR (realValue (parameters(), ID::noiseFrequency), 8000.0f, 8000.0f * 0.002f);
    // 6 dB maps back to (6 + 12)·100/24 = 75.
    EXPECT_NEAR (realValue (parameters(), ID::noiseAmount), (6.0f + 12.0f) * 100.0f / 24.0f, 0.11f);
    EXPECT_EQ (frequency.gestures, (std::vector<std::string> { "begin", "end" }));
    EXPECT_EQ (amount.gestures, (std::vector<std::string> { "begin", "end" }));
}

TEST_F (NoisePage, ADragBeyondTheViewKeepsToTheFrequencysAndTheAmountsRanges)
{
    setNoise (2000.0f, 2.1f, 50.0f);
    enterView();
    const auto& view = page.view;

    {
        MouseDrag drag (page.view, node());
        // A point to the right of the view and above it.
        drag.to ({ (float) view.getWidth() + 100.0f, -100.0f });
        drag.release();
    }

    // 20 kHz is as far as a drag goes; the noise stops at 18 kHz.
    EXPECT_FLOAT_EQ (realValue (parameters(), ID::noiseFrequency), 18000.0f);
    EXPECT_FLOAT_EQ (realValue (parameters(), ID::noiseAmount), 100.0f);

    refresh();

    {
        MouseDrag drag (page.view, node());
        // A point to the left of the view and below it, which brings the frequency down to its 300
        // Hz bottom.
        drag.to ({ -100.0f, (float) view.getHeight() + 100.0f });
        drag.release();
    }

    EXPECT_FLOAT_EQ (realValue (parameters(), ID::noiseFrequency), 300.0f);
    EXPECT_FLOAT_EQ (realValue (parameters(), ID::noiseAmount), 0.0f);
}

TEST_F (NoisePage, ANodeDraggedDownToSilenceWritesTheAmountsBottom)
{
    // The plot ends at -12 dB; a gain of 0 (-100 dB) reads as an Amount of -366.7, which the
    // parameter keeps at 0.
    setNoise (2000.0f, 2.1f, 60.0f);
    ParameterLog amount (parameters(), ID::noiseAmount);

    // Calling the gain callback directly with a gain of 0 still wraps the write in one gesture.
    page.view.onBandGainChanged (0, 0.0f);

    EXPECT_FLOAT_EQ (realValue (parameters(), ID::noiseAmount), 0.0f);
    EXPECT_EQ (amount.gestures, (std::vector<std::string> { "begin", "end" }));
}

namespace
{
// The amount decides whether the node is a cut or a boost; normalisedStep is the expected change
// in the width's 0 to 1 value.
struct WheelRow
{
    const char* name;
    float amount, deltaY, normalisedStep;
};

class NoisePageWheel : public NoisePage,
                       public ::testing::WithParamInterface<WheelRow>
{
};
} // namespace

// An amount of 20 is −7.2 dB, a cut, and 80 is +7.2 dB, a boost; the same turn moves the width in
// opposite directions for the two.
TEST_P (NoisePageWheel, ChangesTheWidthTheOtherWayRoundOnABoostedNode)
{
    const auto& row = GetParam();
    setNoise (2000.0f, 1.3f, row.amount);
    enterView();
    ASSERT_EQ (page.view.getHoveredBand(), 0);

    auto* width = parameters().getParameter (ID::noiseWidth);
    const auto before = width->getValue();
    brolk::test::turnWheel (page.view, node(), row.deltaY);

    // The width spans 0.1 to 2.5, so one 0.01 step is 0.01/2.4 ≈ 0.0042 in normalised units.
    EXPECT_NEAR (width->getValue(), before + row.normalisedStep, 0.01f / 2.4f + 1.0e-5f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Turns, NoisePageWheel, ::testing::Values (
    WheelRow { "UpOnACutWidens",      20.0f, 0.5f,  0.05f },
    WheelRow { "UpOnABoostNarrows",   80.0f, 0.5f,  -0.05f },
    WheelRow { "DownOnABoostWidens",  80.0f, -0.5f, 0.05f },
    WheelRow { "ATouchIsTheMinimum",  20.0f, 0.01f, 0.005f }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
TEST_F (NoisePage, TheKnobsAreBoundWithTheirUnitsAndHideTheirLabelsUnderTheMouse)
{
    EXPECT_EQ (page.frequencyKnob.getParameter(), parameters().getParameter (ID::noiseFrequency));
    EXPECT_EQ (page.widthKnob.getParameter(), parameters().getParameter (ID::noiseWidth));
    EXPECT_EQ (page.amountKnob.getParameter(), parameters().getParameter (ID::noiseAmount));
    EXPECT_EQ (page.frequencyKnob.getTextValueSuffix(), " Hz");
    EXPECT_EQ (page.widthKnob.getTextValueSuffix(), "");
    EXPECT_EQ (page.amountKnob.getTextValueSuffix(), "%");

    // The amount knob follows a change made to its parameter.
    setRealValue (parameters(), ID::noiseAmount, 64.0f);
    EXPECT_NEAR (page.amountKnob.getValue(), 64.0, 0.05);

    // Each knob hides only its own label while the mouse is over it, and shows it again when the
    // mouse leaves.
    for (auto [knob, label] : { std::pair { &page.frequencyKnob, &page.frequencyLabel }, std::pair { &page.widthKnob, &page.widthLabel },
                                std::pair { &page.amountKnob, &page.amountLabel } })
    {
        const auto centre = knob->getLocalBounds().getCentre().toFloat();
        page.mouseEnter (mouseEvent (*knob, centre, {}, centre));
        EXPECT_FALSE (label->isVisible()) << label->getText();
        page.mouseExit (mouseEvent (*knob, centre, {}, centre));
        EXPECT_TRUE (label->isVisible()) << label->getText();
    }

    EXPECT_EQ (page.frequencyLabel.getText(), "Frequency");
    EXPECT_EQ (page.widthLabel.getText(), "Width");
    EXPECT_EQ (page.amountLabel.getText(), "Amount");
}

TEST_F (NoisePage, PlacesTheViewAndTheKnobsInDesignPixels)
{
    // The container has the same bounds as on the filter page, and the view fills it.
    EXPECT_EQ (page.container.getBounds(), juce::Rectangle<int> (355, 63, 580, 177));
    EXPECT_EQ (page.view.getBounds(), page.container.getLocalBounds());
    EXPECT_EQ (page.frequencyKnob.getBounds(), juce::Rectangle<int> (987, 57, 60, 60));
    EXPECT_EQ (page.amountKnob.getBounds(), juce::Rectangle<int> (1030, 162, 60, 60));
    EXPECT_EQ (page.widthKnob.getBounds(), juce::Rectangle<int> (1075, 57, 60, 60));
    EXPECT_EQ (page.frequencyLabel.getBounds(), juce::Rectangle<int> (957, 107, 120, 25));
    EXPECT_EQ (page.amountLabel.getBounds(), juce::Rectangle<int> (1000, 212, 120, 25));
    EXPECT_EQ (page.widthLabel.getBounds(), juce::Rectangle<int> (1045, 107, 120, 25));

    EXPECT_EQ (page.view.getFrequencyTable().size(), 201u) << "300 Hz to 30 kHz";
    // Without Q mode, the node's height is the gain.
    EXPECT_FALSE (page.view.qMode) << "the node's height is the amount";
    EXPECT_FALSE (page.view.qKnobs);
}
