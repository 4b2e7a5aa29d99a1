/*
 * Tests the filter page of the editor: the view's drawn curve, its node, mouse and wheel edits,
 * the controls beside it, and where each child is placed. Each test gets the page from a freshly
 * opened editor. It writes parameters the way a host would, then calls the page's update itself
 * through refresh(), so that the view draws the new state. Edits are made with MouseDrag and
 * turnWheel, and ParameterLog records which gestures they open and close. Read a node or band only
 * after a refresh: until then the view still holds the previous setting.
 */
#include "../EditorFixture.h"
#include "ResponsePageTestSupport.h"

#include "engine/ParameterLayout.h"
#include "gui/framework/VDQEQComponentTestSupport.h"
#include "support/TestNames.h"

#include <cmath>
#include <thread>

using brolk::test::EditorFixture;
using brolk::test::leftButton;
using brolk::test::MouseDrag;
using brolk::test::mouseEvent;
using brolk::test::ParameterLog;
using brolk::test::realValue;
using brolk::test::sectionsDecibels;
using brolk::test::setRealValue;
namespace ID = ParameterIDs;

namespace
{
// Modifier masks used as the keys held during a drag in the LockRow cases below.
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

/** The instrument's editor with its filter page; the page draws what the processor holds. */
struct FilterPage : public EditorFixture
{
    // open() builds the editor once for each fixture, and every test reaches the page through this
    // reference.
    FilterPage()
        : page (open().root.editPanel.filterPage)
    {
    }

    juce::AudioProcessorValueTreeState& parameters() { return processor->getParameterTree(); }

    /** Filter settings as a host sets them, then the page's 25 ms update. */
    void setFilter (int type, float cutoff, float resonance)
    {
        setRealValue (parameters(), ID::filterType, (float) type);
        setRealValue (parameters(), ID::filterCutoff, cutoff);
        setRealValue (parameters(), ID::filterResonance, resonance);
        // Without this call the view keeps its previous band, because the tests run the update
        // directly instead of waiting for its timer.
        refresh();
    }

    // The page first passes the processor's filter settings to band 0, and then the view
    // recomputes its magnitudes and path from that band, so the order matters.
    void refresh()
    {
        page.updateFilterCurve();
        page.view.updateResponse();
    }

    // Band 0 is the only band these tests drive.
    juce::Point<float> node() const { return page.view.getNodePosition (0); }

    // Entering the view and ticking at the node makes band 0 the hovered band; the wheel tests
    // assert this, and the drags start from it.
    void enterView()
    {
        page.view.mouseEnter (mouseEvent (page.view, node(), {}, node()));
        page.view.tick (node(), false);
    }

    halvorand::gui::RemakeFilterComponent& page;
};
} // namespace

//==============================================================================
// The curve is the voice filter's own response.
namespace
{
// One curve case: name becomes the test name through RowName, type is the filterType index, and
// cutoff and resonance are in Hz and Q.
struct CurveRow
{
    const char* name;
    int type;
    float cutoff, resonance;
};

class FilterPageCurve : public FilterPage,
                        public ::testing::WithParamInterface<CurveRow>
{
};
} // namespace

// Rebuilds the voice filter's stages from the parameter values and checks each table point, in dB
// and as a position on the drawn path.
TEST_P (FilterPageCurve, IsTheMagnitudeOfTheVoiceFiltersDesignWithinATenthOfADecibelFrom20HzTo20kHz)
{
    const auto& row = GetParam();
    setFilter (row.type, row.cutoff, row.resonance);

    const auto& view = page.view;
    const auto& table = view.getFrequencyTable();
    const auto& total = view.getTotalMagnitudes();
    // The reference is built from the values the parameters read back, not from the row, so it
    // uses the snapped resonance (3.5 becomes 3.497).
    const auto stages = brolk::test::voiceFilterStages (row.type, realValue (parameters(), ID::filterCutoff),
                                                        realValue (parameters(), ID::filterResonance));
    // The plot spans from -dbRange to +dbRange, so its height covers 2·dbRange dB; with dbRange 12
    // that is height/24 pixels per dB, and 0.1 dB becomes 0.1·height/24 pixels.
    const auto pixelsPerDecibel = (float) view.getPlotArea().getHeight() / (2.0f * view.dbRange);
    auto checked = 0;

    for (size_t i = 0; i < table.size(); ++i)
    {
        // The table runs from 10 Hz to 30 kHz; only the audible part is compared.
        if (table[i] < 20.0 || table[i] > 20000.0)
            continue;

        const auto expected = sectionsDecibels (stages, table[i]);
        ASSERT_NEAR (20.0 * std::log10 (total[i]), expected, 0.1) << table[i] << " Hz";

        // The drawn line passes through the same level wherever it lies on the plot.
        if (std::abs (expected) < view.dbRange)
        {
            const auto x = view.frequencyToX ((float) table[i]);
            const auto y = brolk::test::pathYAt (view.getTotalCurvePath(), x);
            ASSERT_NEAR (y, view.gainToY ((float) juce::Decibels::decibelsToGain (expected, -200.0)), 0.1f * pixelsPerDecibel)
                << table[i] << " Hz";
        }

        ++checked;
    }

    // At 30 points per octave from 10 Hz, 20 Hz is index 30, and 20 kHz is 10.97 octaves up, so
    // the last index is 328; 328 − 30 + 1 = 299.
    EXPECT_EQ (checked, 299) << "every point of the table from 20 Hz (the 31st) up to 20 kHz";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Types, FilterPageCurve, ::testing::Values (
    CurveRow { "LP12WideOpen",           0, 20000.0f, 0.707f },
    CurveRow { "LP12At440Hz",            0, 440.0f,   0.707f },
    CurveRow { "LP24At2kHzResonant",     1, 2000.0f,  3.0f },
    CurveRow { "HP12At120HzResonant",    2, 120.0f,   2.5f },
    CurveRow { "HP24At8kHz",             3, 8000.0f,  1.0f },
    CurveRow { "BP12At1kHz",             4, 1000.0f,  1.5f },
    CurveRow { "BP24At5kHzAtMostQ",      5, 5000.0f,  3.5f },
    CurveRow { "LP24AtTheLowestCutoff",  1, 20.0f,    3.5f }),
    brolk::test::RowName());
// clang-format on

TEST_F (FilterPage, TheNodeSitsAtTheCutoffAndItsHeightShowsTheResonance)
{
    // The resonance keeps to its steps of 0.01 from 0.707: 2.2 is 2.197, the top 3.497.
    setFilter (1, 1200.0f, 2.2f);
    // The node's x is the cutoff, and its y is qToY of the snapped resonance.
    const auto& view = page.view;

    EXPECT_NEAR (node().x, view.frequencyToX (1200.0f), 0.05f);
    EXPECT_NEAR (node().y, view.qToY (2.197f), 0.05f);

    setFilter (1, 1200.0f, 0.707f);
    // The lowest Q of the range maps to the plot's middle, not its bottom.
    EXPECT_NEAR (node().y, view.getPlotArea().toFloat().getCentreY(), 0.05f) << "the smallest Q in the middle";

    setFilter (1, 1200.0f, 3.5f);
    // 3.5 snaps to 3.497, so the node sits just below the top edge; that is why the tolerance is
    // wider here.
    EXPECT_NEAR (node().y, (float) view.getPlotArea().getY(), 0.1f) << "the largest at the top";
}

TEST_F (FilterPage, FollowsThePresetAndTheHostAndDesignsOnlyWhenASettingChanged)
{
    setFilter (3, 250.0f, 1.4f);
    // A new design replaces the coefficient object, so an unchanged pointer means no redesign took
    // place.
    const auto* designed = page.view.getBand (0).coefficientsA.get();

    refresh();
    EXPECT_EQ (page.view.getBand (0).coefficientsA.get(), designed) << "nothing changed, nothing designed";

    // The factory preset again brings its own filter: the view draws it at the next update.
    auto& presets = processor->getPresetManager();
    ASSERT_TRUE (presets.getCurrentPresetFile().existsAsFile());
    // Reloading the current factory preset changes the filter away from (3, 250, 1.4), so the next
    // refresh must design again.
    presets.loadPreset (presets.getCurrentPresetFile(), true);
    refresh();
    EXPECT_NE (page.view.getBand (0).coefficientsA.get(), designed);
    // After the update, the band's frequency and Q equal the processor's display values exactly.
    EXPECT_EQ (page.view.getBand (0).frequency, processor->displayFilterCutoff.load());
    EXPECT_EQ (page.view.getBand (0).Q, processor->displayFilterResonance.load());
}

TEST_F (FilterPage, AHiddenPageCatchesUpTheMomentItIsShown)
{
    // The page's parent is the edit panel; it is cast below to switch tabs.
    auto& panel = *page.getParentComponent();
    ASSERT_FALSE (page.isVisible()) << "a new editor shows the SAMPLE page";
    setRealValue (parameters(), ID::filterCutoff, 3300.0f);
    // No refresh is called here; a hidden page's band does not follow the parameter.
    EXPECT_NE (page.view.getBand (0).frequency, 3300.0f) << "a hidden page does no work";

    // Selecting the tab alone brings the band up to date, with no call to refresh().
    dynamic_cast<halvorand::gui::RemakeEditComponent&> (panel).selectTab (halvorand::gui::RemakeEditComponent::filterTab);
    EXPECT_EQ (page.view.getBand (0).frequency, 3300.0f);
    // gainToY(0.7071) is the −3 dB level, and the tolerance is half a pixel.
    EXPECT_NEAR (brolk::test::pathYAt (page.view.getTotalCurvePath(), page.view.frequencyToX (3300.0f)), page.view.gainToY (0.7071f), 0.5f)
        << "the LP12 curve, -3 dB at its new cutoff";
}

//==============================================================================
// Edits of the view, each mapped to its parameter and each one gesture.
TEST_F (FilterPage, ADragSetsTheCutoffSidewaysAndTheResonanceUpAndDownEachAsOneGesture)
{
    setFilter (0, 1000.0f, 0.707f);
    enterView();
    // Each log records the begin and end gestures and how many values reached its parameter.
    ParameterLog cutoff (parameters(), ID::filterCutoff), resonance (parameters(), ID::filterResonance);
    const auto& view = page.view;

    {
        MouseDrag drag (page.view, node());
        drag.to ({ view.frequencyToX (1500.0f), view.qToY (1.5f) });
        drag.to ({ view.frequencyToX (3000.0f), view.qToY (2.5f) });

        // While the button is held, only "begin" has been sent.
        EXPECT_EQ (cutoff.gestures, std::vector<std::string> { "begin" }) << "open while the button is held";
        drag.release();
    }

    // The cutoff may miss by 0.2%, which is 6 Hz at 3 kHz; the resonance may miss by about one
    // 0.01 step.
    EXPECT_NEAR (realValue (parameters(), ID::filterCutoff), 3000.0f, 3000.0f * 0.002f);
    EXPECT_NEAR (realValue (parameters(), ID::filterResonance), 2.5f, 0.011f);
    EXPECT_EQ (cutoff.gestures, (std::vector<std::string> { "begin", "end" }));
    EXPECT_EQ (resonance.gestures, (std::vector<std::string> { "begin", "end" }));
    // There were two moves, so at least two values were written during the one gesture.
    EXPECT_GE (cutoff.values, 2);

    // The processor heard it: the view's next update moves the node there.
    refresh();
    // The node follows only after refresh(), once the processor holds the dragged values.
    EXPECT_NEAR (node().x, view.frequencyToX (3000.0f), 0.5f);
    EXPECT_NEAR (node().y, view.qToY (2.5f), 0.5f);
}

namespace
{
// One drag case: the modifier keys held, and whether each parameter is expected to change.
struct LockRow
{
    const char* name;
    int keys;
    bool cutoffMoves, resonanceMoves;
};

class FilterPageDragKeys : public FilterPage,
                           public ::testing::WithParamInterface<LockRow>
{
};
} // namespace

// The drag aims far from the start (1000 Hz, Q 1.0 to 4000 Hz, Q 3.0), so a locked parameter is
// the only one left near its old value.
TEST_P (FilterPageDragKeys, ShiftHoldsTheCutoffAndShiftWithAltHoldsTheResonance)
{
    const auto& row = GetParam();
    setFilter (1, 1000.0f, 1.0f);
    enterView();
    const auto& view = page.view;

    MouseDrag drag (page.view, node(), row.keys);
    drag.to ({ view.frequencyToX (4000.0f), view.qToY (3.0f) }, row.keys);
    drag.release();

    // A change above 1 Hz, or above 0.05 in Q, counts as having moved.
    EXPECT_EQ (std::abs (realValue (parameters(), ID::filterCutoff) - 1000.0f) > 1.0f, row.cutoffMoves);
    EXPECT_EQ (std::abs (realValue (parameters(), ID::filterResonance) - 1.0f) > 0.05f, row.resonanceMoves);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Keys, FilterPageDragKeys, ::testing::Values (
    LockRow { "NoKeysMovesBoth",            0,           true,  true },
    LockRow { "ShiftOnlyTheResonance",      shift,       false, true },
    LockRow { "ShiftAndAltOnlyTheCutoff",   shift | alt, true,  false }),
    brolk::test::RowName());
// clang-format on

TEST_F (FilterPage, ADragBeyondTheViewKeepsTo20HzTo20kHzAndTheResonancesRange)
{
    setFilter (0, 1000.0f, 1.5f);
    enterView();
    const auto& view = page.view;

    {
        MouseDrag drag (page.view, node());
        // A point to the right of the view and above it.
        drag.to ({ (float) view.getWidth() + 200.0f, -300.0f });
        drag.release();
    }

    // The top of the resonance range is taken from normalised 1.0, the snapped 3.497, rather than
    // the literal 3.5.
    const auto highestResonance = parameters().getParameter (ID::filterResonance)->convertFrom0to1 (1.0f);
    EXPECT_FLOAT_EQ (realValue (parameters(), ID::filterCutoff), 20000.0f);
    EXPECT_FLOAT_EQ (realValue (parameters(), ID::filterResonance), highestResonance);

    // Refresh so the second drag starts from the node's new position at the top right.
    refresh();

    {
        MouseDrag drag (page.view, node());
        // A point to the left of the view and below it.
        drag.to ({ -50.0f, (float) view.getHeight() + 300.0f });
        drag.release();
    }

    // The view reaches down to 10 Hz; the cutoff stops at 20 Hz.
    EXPECT_FLOAT_EQ (realValue (parameters(), ID::filterCutoff), 20.0f);
    // The bottom of the range is exactly 0.707, the origin of the 0.01 steps.
    EXPECT_FLOAT_EQ (realValue (parameters(), ID::filterResonance), 0.707f);
}

namespace
{
// deltaY is the wheel's vertical delta; normalisedStep is the expected change in the parameter's 0
// to 1 value.
struct WheelRow
{
    const char* name;
    float deltaY, normalisedStep;
};

class FilterPageWheel : public FilterPage,
                        public ::testing::WithParamInterface<WheelRow>
{
};
} // namespace

// A delta of 0.5 moves the value by a tenth of that, 0.05; a delta of 0.01 would give 0.001, but
// the step is raised to the 0.005 minimum.
TEST_P (FilterPageWheel, OverTheNodeNudgesTheResonanceByATenthOfTheTurnAndAtLeastTheSmallestStep)
{
    const auto& row = GetParam();
    setFilter (1, 2000.0f, 2.0f);
    enterView();
    // The wheel acts only on a hovered band, so the test fails early if the hover was not set.
    ASSERT_EQ (page.view.getHoveredBand(), 0);

    auto* resonance = parameters().getParameter (ID::filterResonance);
    const auto before = resonance->getValue();
    ParameterLog log (parameters(), ID::filterResonance);

    brolk::test::turnWheel (page.view, node(), row.deltaY);

    // The parameter keeps to its 0.01 steps: within one step of the exact sum.
    EXPECT_NEAR (resonance->getValue(), before + row.normalisedStep, 0.01f / (3.5f - 0.707f) + 1.0e-5f);
    EXPECT_EQ (log.gestures, (std::vector<std::string> { "begin", "end" }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Turns, FilterPageWheel, ::testing::Values (
    WheelRow { "OneNotchUp",           0.5f,   0.05f },
    WheelRow { "OneNotchDown",         -0.5f,  -0.05f },
    WheelRow { "ATouchUpIsTheMinimum", 0.01f,  0.005f },
    WheelRow { "ATouchDownToo",        -0.01f, -0.005f }),
    brolk::test::RowName());
// clang-format on

TEST_F (FilterPage, TheWheelAwayFromTheNodeAndBeyondTheRangeChangesNothingMore)
{
    setFilter (1, 2000.0f, 3.5f);
    enterView();
    auto* resonance = parameters().getParameter (ID::filterResonance);

    const auto top = resonance->getValue();
    // Turning up at the top of the range leaves the value unchanged.
    brolk::test::turnWheel (page.view, node(), 2.0f);
    EXPECT_FLOAT_EQ (resonance->getValue(), top) << "kept at the top of the range";

    // This point is far from the node; the second tick recomputes the hover with a pick radius of
    // 20, so that no band is hovered.
    page.view.tick ({ 5.0f, 5.0f }, false);
    page.view.pickRadius = 20;
    page.view.tick ({ 5.0f, 5.0f }, false);
    ASSERT_EQ (page.view.getHoveredBand(), -1);
    // With no band hovered, the wheel changes nothing.
    brolk::test::turnWheel (page.view, { 5.0f, 5.0f }, -2.0f);
    EXPECT_FLOAT_EQ (resonance->getValue(), top);
}

//==============================================================================
// The controls beside the view.
TEST_F (FilterPage, TheKeyTrackingSwitchIsBoundToItsParameterAndLeavesTheCurveAsTheRootNoteHearsIt)
{
    setFilter (1, 900.0f, 2.0f);
    // This copies the coefficients so they can be compared after key tracking is switched on.
    const auto designed = page.view.getBand (0).coefficientsA->coefficients;
    auto* keytrack = parameters().getParameter (ID::filterKeytrack);

    keytrack->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (page.keyTrackingToggle.getToggleState());

    page.keyTrackingToggle.triggerClick();
    // The click reaches the parameter through the message loop, so the test pumps it until the
    // value drops, with a limit of 1000.
    brolk::test::runMessageLoopUntil ([keytrack] { return keytrack->getValue() < 0.5f; }, 1000);
    EXPECT_FALSE (page.keyTrackingToggle.getToggleState());
    EXPECT_LT (keytrack->getValue(), 0.5f);

    keytrack->setValueNotifyingHost (1.0f);
    refresh();
    // With key tracking on, the drawn curve is the same as before; the view does not apply key
    // tracking.
    EXPECT_EQ (page.view.getBand (0).coefficientsA->coefficients, designed);
}

TEST_F (FilterPage, TheTypesNameFollowsAutomationFromAnotherThreadOnTheMessageThread)
{
    auto& label = page.typeSelector->label;
    EXPECT_EQ (label.getText(), "LP12") << "the factory preset's type";

    std::thread automation ([this] {
        auto* type = parameters().getParameter (ID::filterType);
        // Type index 4 is set from a thread other than the message thread.
        type->setValueNotifyingHost (type->convertTo0to1 (4.0f));
    });
    automation.join();

    // The label is not changed on the calling thread; it is only set by the update on the message
    // thread.
    EXPECT_EQ (label.getText(), "LP12") << "not set on the automation's thread";
    refresh();
    EXPECT_EQ (label.getText(), "BP12");
    // The view numbers band types differently from the parameter's index (4 here).
    EXPECT_EQ (page.view.getBand (0).type, 6) << "and the curve is a band-pass";
}

TEST_F (FilterPage, TheKnobsAreBoundToCutoffAndResonanceAndHideTheirLabelsUnderTheMouse)
{
    EXPECT_EQ (page.cutoffKnob.getParameter(), parameters().getParameter (ID::filterCutoff));
    EXPECT_EQ (page.resonanceKnob.getParameter(), parameters().getParameter (ID::filterResonance));
    EXPECT_EQ (page.cutoffKnob.getTextValueSuffix(), "");
    // The knob has no suffix of its own, so its text, such as "1.5 kHz" for 1500, comes from the
    // parameter.
    EXPECT_EQ (page.cutoffKnob.getTextFromValue (1500.0), "1.5 kHz") << "the parameter's own text";
    EXPECT_EQ (page.cutoffKnob.popupOffset, juce::Point<int> (0, -20));

    setRealValue (parameters(), ID::filterCutoff, 640.0f);
    EXPECT_NEAR (page.cutoffKnob.getValue(), 640.0, 0.05);

    const auto centre = page.resonanceKnob.getLocalBounds().getCentre().toFloat();
    // The enter event is dispatched to the page but comes from the knob; only that knob's label is
    // hidden.
    page.mouseEnter (mouseEvent (page.resonanceKnob, centre, {}, centre));
    EXPECT_FALSE (page.resonanceLabel.isVisible());
    EXPECT_TRUE (page.cutoffLabel.isVisible());
    page.mouseExit (mouseEvent (page.resonanceKnob, centre, {}, centre));
    EXPECT_TRUE (page.resonanceLabel.isVisible());

    EXPECT_EQ (page.filterTypeLabel.getText(), "Filter Type");
    EXPECT_EQ (page.cutoffLabel.getText(), "Cutoff");
    EXPECT_EQ (page.resonanceLabel.getText(), "Reso");
    EXPECT_EQ (page.keyTrackingLabel.getText(), "Key Tracking");
}

namespace
{
// One placement case: find returns the child to check, and bounds are its expected bounds in
// design pixels.
struct PlaceRow
{
    const char* name;
    juce::Component* (*find) (halvorand::gui::RemakeFilterComponent&);
    juce::Rectangle<int> bounds;
};

class FilterPageLayout : public FilterPage,
                         public ::testing::WithParamInterface<PlaceRow>
{
};

using Page = halvorand::gui::RemakeFilterComponent;
} // namespace

// The whole bounds are compared, so any change to position or size fails the case.
TEST_P (FilterPageLayout, PlacesEachChildInDesignPixels)
{
    EXPECT_EQ (GetParam().find (page)->getBounds(), GetParam().bounds);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Children, FilterPageLayout, ::testing::Values (
    PlaceRow { "ResponseView",     [] (Page& p) -> juce::Component* { return &p.container; },         { 355, 63, 580, 177 } },
    PlaceRow { "CutoffKnob",       [] (Page& p) -> juce::Component* { return &p.cutoffKnob; },        { 982, 40, 60, 60 } },
    PlaceRow { "ResoKnob",         [] (Page& p) -> juce::Component* { return &p.resonanceKnob; },     { 1077, 40, 60, 60 } },
    PlaceRow { "CutoffLabel",      [] (Page& p) -> juce::Component* { return &p.cutoffLabel; },       { 952, 90, 120, 25 } },
    PlaceRow { "ResoLabel",        [] (Page& p) -> juce::Component* { return &p.resonanceLabel; },    { 1047, 90, 120, 25 } },
    PlaceRow { "KeyTracking",      [] (Page& p) -> juce::Component* { return &p.keyTrackingToggle; }, { 1048, 214, 34, 17 } },
    PlaceRow { "KeyTrackingLabel", [] (Page& p) -> juce::Component* { return &p.keyTrackingLabel; },  { 1008, 239, 114, 25 } },
    PlaceRow { "FilterTypeLabel",  [] (Page& p) -> juce::Component* { return &p.filterTypeLabel; },   { 1008, 177, 114, 25 } },
    PlaceRow { "TypeChooser",      [] (Page& p) -> juce::Component* { return p.typeSelector.get(); }, { 1002, 137, 126, 35 } }),
    brolk::test::RowName());
// clang-format on

TEST_F (FilterPage, TheViewFillsItsContainerWithTheProductsDisplaySettings)
{
    const auto& view = page.view;
    EXPECT_EQ (view.getBounds(), page.container.getLocalBounds());
    EXPECT_EQ (view.getFrequencyTable().size(), 348u) << "10 Hz to 30 kHz at 30 points per octave";
    // The view draws Q on its vertical axis, which is why the node's height shows the resonance in
    // the tests above.
    EXPECT_TRUE (view.qMode);
    EXPECT_FALSE (view.qKnobs);
    EXPECT_FALSE (view.backgroundGradient);
    EXPECT_TRUE (view.showFrequencyValue);
    // The view's Q range matches the resonance parameter's range of 0.707 to 3.5.
    EXPECT_EQ (view.getQRange().start, 0.707f);
    EXPECT_EQ (view.getQRange().end, 3.5f);
    EXPECT_EQ (view.dbRange, 12.0f);
}
