/*
 * Drives VDQEQComponent with synthetic mouse, wheel, key and timer input and checks the edits it
 * reports through callbacks, which an EditRecorder captures as named Edit entries. Most tests
 * build on EditFixture, which gives each test one bell band, a mouse already inside the display
 * and an empty recorder. The parameterised suites run one test body per row of a table, naming
 * each case from the row's name field. Separate groups cover hovering and selection, node drags
 * and their lock keys, the wheel, band creation, the timer, the Q knobs (VDQ::QComponent), an
 * attached BandPanel and the reported hover position.
 */
#include "VDQEQComponentTestSupport.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/TestNames.h"

using brolk::test::bandSettings;
using brolk::test::Edit;
using brolk::test::EditRecorder;
using brolk::test::leftButton;
using brolk::test::makeFilterDisplay;
using brolk::test::MouseDrag;
using brolk::test::mouseEvent;
using Coefficients = VDQEQComponent::Coefficients;

namespace
{
// Modifier flags are plain ints so rows and display settings such as frequencyLockModifier can
// combine them with |.
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

/** A display with a +6 dB bell at 1 kHz (Q 1), the mouse inside it, and a recorder. */
struct EditFixture : public ::testing::Test
{
    // The bell is set first so node (0) exists. The mouseEnter leaves the mouse inside, which the
    // Q knob and panel tests rely on. The recorder is cleared so each test sees only the edits its
    // own actions cause.
    EditFixture()
    {
        setBell (0, 1000.0f, 2.0f, 1.0f);
        display->mouseEnter (mouseEvent (*display, { 10.0f, 10.0f }, {}, { 10.0f, 10.0f }));
        recorder.clear();
    }

    // Gain is a linear factor, so 2.0 is the +6 dB of the fixture's bell. The coefficients use the
    // same frequency, Q and gain at 96 kHz. updateResponse then makes node positions and the curve
    // reflect the new band.
    void setBell (int band, float frequency, float gain, float q = 1.0f)
    {
        display->setBand (band, bandSettings (VDQEQComponent::bell, frequency, gain, q), juce::Colour (0xff40a0ff),
                          Coefficients::makePeakFilter (96000.0, frequency, q, gain));
        display->updateResponse();
    }

    // A cut band is flat (gain 1). highCut gets low-pass coefficients and every other type gets
    // high-pass ones, so lowCut draws as a high-pass curve.
    void setCut (int band, int type, float frequency, float q = 0.707f)
    {
        display->setBand (band, bandSettings (type, frequency, 1.0f, q), juce::Colours::white,
                          type == VDQEQComponent::highCut ? Coefficients::makeLowPass (96000.0, frequency, q)
                                                          : Coefficients::makeHighPass (96000.0, frequency, q));
        display->updateResponse();
    }

    // The band's node in display pixels; most tests aim their clicks and drags relative to it.
    juce::Point<float> node (int band) const { return display->getNodePosition (band); }

    // The release carries only the keys and no button, as a real mouse-up does, so code that
    // checks for a held button sees it released.
    void click (juce::Point<float> position, int keys = 0)
    {
        display->mouseDown (mouseEvent (*display, position, leftButton (keys), position));
        display->mouseUp (mouseEvent (*display, position, juce::ModifierKeys (keys), position));
    }

    // Each turn is sent at band 0's node with only a vertical delta. Passing source makes the
    // event come from another component, which the display must ignore.
    void wheel (float deltaY, juce::Component* source = nullptr)
    {
        auto& from = source != nullptr ? *source : static_cast<juce::Component&> (*display);
        const auto position = node (0);
        display->mouseWheelMove (mouseEvent (from, position, {}, position), juce::MouseWheelDetails { 0.0f, deltaY, false, false, false });
    }

    // Members initialise in declaration order, so the display exists before the recorder attaches
    // its callbacks to it.
    std::unique_ptr<VDQEQComponent> display = makeFilterDisplay();
    EditRecorder recorder { *display };
};
} // namespace

//==============================================================================
// Hovering and selecting.
TEST_F (EditFixture, HoveringFindsTheNearestNodeWithinThePickRadiusAndNothingOutsideTheOuterArea)
{
    // A second bell at 3 kHz, so that choosing between two nodes can be checked.
    setBell (display->addBand(), 3000.0f, 1.0f);
    // Halfway between the two nodes, equally far from both, so only the tie rule decides.
    const auto between = (node (0) + node (1)) * 0.5f;

    // 30 px off in x still hits with the default pick radius.
    EXPECT_EQ (display->findHoveredBand (node (0) + juce::Point<float> (30.0f, 5.0f)), 0);
    EXPECT_EQ (display->findHoveredBand (node (1) + juce::Point<float> (-30.0f, 5.0f)), 1);
    EXPECT_EQ (display->findHoveredBand (between), 0) << "a tie goes to the first band";

    // With a radius of 20, (25, 0) misses but (15, 15) hits, although its straight-line distance
    // is about 21.2. The radius is therefore applied to x and y separately, not as a circle.
    display->pickRadius = 20;
    EXPECT_EQ (display->findHoveredBand (node (0) + juce::Point<float> (25.0f, 0.0f)), -1) << "beyond the pick radius";
    EXPECT_EQ (display->findHoveredBand (node (0) + juce::Point<float> (15.0f, 15.0f)), 0) << "within it in x and in y";

    display->pickRadius = 100;
    // Even a radius of 100 does not reach a point above the component's top edge.
    EXPECT_EQ (display->findHoveredBand ({ node (0).x, -1.0f }), -1) << "outside the outer area";

    // Inactive bands are never hovered.
    display->getBand (0).active = false;
    // With band 0 inactive, the same point falls to band 1, which the radius of 100 still reaches.
    EXPECT_EQ (display->findHoveredBand (node (0)), 1);
}

// A second band gives the fade somewhere new to restart on.
TEST_F (EditFixture, TheHoverFadeRisesByAHundredthPerTickToAtMost0Point3AndRestartsOnANewBand)
{
    setBell (display->addBand(), 5000.0f, 1.0f);

    // Ten ticks give 0.09, not 0.10. The first tick finds the band and resets the fade to 0, and
    // only the nine after it add 0.01 each.
    for (int i = 0; i < 10; ++i)
        display->tick (node (0), false);

    EXPECT_EQ (display->getHoveredBand(), 0);
    EXPECT_NEAR (display->getHoverFade(), 0.09f, 1.0e-4f) << "the first tick found the band and restarted the fade";

    for (int i = 0; i < 100; ++i)
        display->tick (node (0), false);

    // After 100 more ticks the fade sits at its cap of 0.3, not at 1.09.
    EXPECT_FLOAT_EQ (display->getHoverFade(), 0.3f);

    // Hovering a different band restarts the fade at 0 on the same tick.
    display->tick (node (1), false);
    EXPECT_EQ (display->getHoveredBand(), 1);
    EXPECT_FLOAT_EQ (display->getHoverFade(), 0.0f);

    // While a button is down the hovered band stays what it was.
    display->tick (node (0), true);
    EXPECT_EQ (display->getHoveredBand(), 1);
}

namespace
{
// One click offset: dx and dy are pixels from band 0's node, and expected is the band that should
// end up selected (-1 for none).
struct SelectRow
{
    const char* name;
    float dx, dy;
    int expected;
};

struct Selecting : public EditFixture,
                   public ::testing::WithParamInterface<SelectRow>
{
};
} // namespace

// Ten pixels are inclusive: -10 selects and 11 does not. (9, -9) also selects although it is about
// 12.7 px away, so each axis is checked on its own.
TEST_P (Selecting, AClickSelectsANodeOnlyWithinTenPixels)
{
    const auto& row = GetParam();
    click (node (0) + juce::Point<float> (row.dx, row.dy));

    EXPECT_EQ (display->getSelectedBand(), row.expected);
    // The selected callback fires on every press, including a press that selects nothing and
    // reports -1.
    EXPECT_EQ (recorder.of ("selected"), (std::vector<Edit> { { "selected", row.expected } })) << "every press reports the selection";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Offsets, Selecting, ::testing::Values (
    SelectRow { "OnTheNode",                0.0f,   0.0f,   0 },
    SelectRow { "NinePixelsRightAndUp",     9.0f,   -9.0f,  0 },
    SelectRow { "TenPixelsLeft",            -10.0f, 0.0f,   0 },
    SelectRow { "ElevenPixelsRight",        11.0f,  0.0f,   -1 },
    SelectRow { "ElevenPixelsDown",         0.0f,   11.0f,  -1 },
    SelectRow { "FarAway",                  200.0f, 40.0f,  -1 }),
    brolk::test::RowName());
// clang-format on

TEST_F (EditFixture, OfOverlappingNodesTheLastIsSelectedAndTheGroupStaysOnlyForAMember)
{
    // The new band sits exactly on band 0's node. The click picks this later band, so among
    // overlapping nodes the highest index wins.
    const auto second = display->addBand();
    setBell (second, 1000.0f, 2.0f);
    click (node (0));
    EXPECT_EQ (display->getSelectedBand(), second);

    // A range selection makes a group; pressing a member keeps it, anything else ends it.
    const auto third = display->addBand();
    setBell (third, 8000.0f, 0.5f);
    // rangeSelect lets a drag over empty ground draw a selection box. The click at (2, 2) presses
    // empty ground first.
    display->rangeSelect = true;
    click ({ 2.0f, 2.0f });
    MouseDrag drag (*display, { 2.0f, 2.0f });
    drag.to ({ (float) display->getWidth() - 2.0f, (float) display->getHeight() - 2.0f });
    drag.release();
    // The box covers the whole display, so the group holds all three bands in index order.
    EXPECT_EQ (display->getGroup(), (std::vector<int> { 0, second, third }));

    // Pressing a group member keeps all three bands in the group.
    click (node (third));
    EXPECT_EQ (display->getGroup().size(), 3u);
    // Pressing empty ground ends the group and clears the selection.
    click ({ 30.0f, 30.0f });
    EXPECT_TRUE (display->getGroup().empty());
    EXPECT_EQ (display->getSelectedBand(), -1);
}

//==============================================================================
// Dragging a node.
namespace
{
// One drag case: the keys held, whether q mode is on, whether band 0 is a cut, and which of
// frequency, gain and Q the step must report.
struct DragRow
{
    const char* name;
    int keys;
    bool qMode;
    bool cut;
    bool reportsFrequency, reportsGain, reportsQ;
};

struct DraggingANode : public EditFixture,
                       public ::testing::WithParamInterface<DragRow>
{
};
} // namespace

// Every row makes the same 40 px right, 25 px up step. The rows differ only in keys, q mode and
// band type.
TEST_P (DraggingANode, ReportsWhatTheKeysAndTheBandAllow)
{
    const auto& row = GetParam();
    // The two lock settings overlap on shift. The shift-and-alt row still reports its frequency,
    // so holding both keys applies the vertical lock and not the frequency lock.
    display->frequencyLockModifier = shift;
    display->verticalLockModifier = shift | alt;
    display->qMode = row.qMode;

    // A high cut at the bell's frequency. It stays in place of the bell so band 0 is still the
    // only node.
    if (row.cut)
        setCut (0, VDQEQComponent::highCut, 1000.0f, 1.0f);

    const auto start = node (0);
    const auto target = start + juce::Point<float> (40.0f, -25.0f);

    MouseDrag drag (*display, start, row.keys);
    // Cleared after the press so only the single drag step's edits are compared.
    recorder.clear();
    drag.to (target, row.keys);

    // Reported values must equal the display's own mapping of the target pixel. In q mode the
    // height maps through yToQ and is flagged false, meaning an absolute Q.
    const auto frequencies = recorder.of ("frequency");
    const auto gains = recorder.of ("gain");
    const auto qs = recorder.of ("q");

    if (row.reportsFrequency)
        EXPECT_EQ (frequencies, (std::vector<Edit> { { "frequency", 0, display->xToFrequency (target.x) } }));
    else
        EXPECT_TRUE (frequencies.empty());

    if (row.reportsGain)
        EXPECT_EQ (gains, (std::vector<Edit> { { "gain", 0, display->yToGain (target.y) } }));
    else
        EXPECT_TRUE (gains.empty());

    if (row.reportsQ)
        EXPECT_EQ (qs, (std::vector<Edit> { { "q", 0, display->yToQ (target.y), false } }));
    else
        EXPECT_TRUE (qs.empty());

    // Every step that is not a modifier drag is an edit step; so is the release.
    EXPECT_EQ (recorder.of ("editStep").size(), 1u);
    drag.release();
    EXPECT_EQ (recorder.of ("editStep").size(), 2u);
    EXPECT_FALSE (display->isDragging());

    // Nothing is written back by the display itself: the node stays until the owner says.
    EXPECT_FLOAT_EQ (display->getBand (0).frequency, 1000.0f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (KeysAndBands, DraggingANode, ::testing::Values (
    DragRow { "PlainMovesFrequencyAndGain",               0,           false, false, true,  true,  false },
    DragRow { "ShiftMovesOnlyTheGain",                    shift,       false, false, false, true,  false },
    DragRow { "ShiftAndAltMoveOnlyTheFrequency",          shift | alt, false, false, true,  false, false },
    DragRow { "ACutBandMovesOnlySideways",                0,           false, true,  true,  false, false },
    DragRow { "InQModeTheHeightIsTheQ",                   0,           true,  false, true,  false, true },
    DragRow { "InQModeACutBandsHeightIsItsQ",             0,           true,  true,  true,  false, true },
    DragRow { "OtherKeysDoNotLockAnything",               ctrl,        false, false, true,  true,  false }),
    brolk::test::RowName());
// clang-format on

TEST_F (EditFixture, ADragKeepsTheFrequencyBetween20HzAnd20kHzWhateverTheDisplaysRange)
{
    // The four targets lie left of the display, at 12 Hz, at 25 kHz and right of the display. The
    // first two report 20 Hz and the last two 20 kHz, even where the display can show frequencies
    // beyond those.
    MouseDrag drag (*display, node (0));

    for (const auto x : { -40.0f, display->frequencyToX (12.0f), display->frequencyToX (25000.0f), (float) display->getWidth() + 40.0f })
        drag.to ({ x, node (0).y });

    drag.release();

    const auto frequencies = recorder.of ("frequency");
    ASSERT_EQ (frequencies.size(), 4u);
    EXPECT_FLOAT_EQ (frequencies[0].value, 20.0f);
    EXPECT_FLOAT_EQ (frequencies[1].value, 20.0f);
    EXPECT_FLOAT_EQ (frequencies[2].value, 20000.0f);
    EXPECT_FLOAT_EQ (frequencies[3].value, 20000.0f);

    // The noise page starts at 300 Hz: its drags keep to the same limits.
    VDQEQComponent noise ({ 0.0f, 1.0f, 0.1f, 1.0f }, 12.0f, 30.0f, 300.0f, 30000.0f);
    noise.setSize (580, 177);
    float reported = 0.0f;
    noise.onBandFrequencyChanged = [&] (int, float hertz) { reported = hertz; };
    noise.setBand (bandSettings (6, 5000.0f), juce::Colours::white, Coefficients::makeBandPass (96000.0, 5000.0, 1.0));
    // The press lands on the band's own node, so the steps move that band.
    MouseDrag noiseDrag (noise, noise.getNodePosition (0));
    noiseDrag.to ({ (float) noise.getWidth() - 1.0f, 50.0f });
    EXPECT_FLOAT_EQ (reported, 20000.0f);
    noiseDrag.to ({ 1.0f, 50.0f });
    EXPECT_NEAR (reported, 300.0f, 3.0f);
}

// A drag event at the press point carries no movement, so only the selection and one edit step
// (from the release) are reported, with no frequency or gain.
TEST_F (EditFixture, APressWithoutMovementReportsNoFrequencyOrGain)
{
    const auto at = node (0);
    display->mouseDown (mouseEvent (*display, at, leftButton(), at));
    display->mouseDrag (mouseEvent (*display, at, leftButton(), at, 1, false));
    display->mouseUp (mouseEvent (*display, at, {}, at));

    EXPECT_EQ (recorder.names(), (std::vector<std::string> { "selected", "editStep" }));
}

// The second band's starting pixel is noted before any drag, because the expected member positions
// are offsets from it.
TEST_F (EditFixture, TheOtherMembersOfTheGroupMoveByTheSameMouseMotion)
{
    const auto second = display->addBand();
    setBell (second, 4000.0f, 0.5f);
    display->rangeSelect = true;

    // A box over the whole display groups band 0 and the second band.
    MouseDrag select (*display, { 2.0f, 2.0f });
    select.to ({ (float) display->getWidth() - 2.0f, (float) display->getHeight() - 2.0f });
    select.release();
    ASSERT_EQ (display->getGroup(), (std::vector<int> { 0, second }));

    const auto secondX = display->frequencyToX (4000.0f);
    const auto secondY = display->gainToY (0.5f);
    recorder.clear();

    // Two steps total (40, -8). Each step reports band 0 and then the member, giving four
    // frequency and four gain edits. Index 1 is the member's first frequency, and index 3 is its
    // last, at secondX + 40 and secondY - 8.
    MouseDrag drag (*display, node (0));
    drag.by (30.0f, -12.0f);
    drag.by (10.0f, 4.0f);
    drag.release();

    const auto frequencies = recorder.of ("frequency");
    const auto gains = recorder.of ("gain");
    ASSERT_EQ (frequencies.size(), 4u);
    ASSERT_EQ (gains.size(), 4u);
    EXPECT_EQ (frequencies[1].band, second);
    EXPECT_NEAR (frequencies[3].value, display->xToFrequency (secondX + 40.0f), 0.5f);
    EXPECT_EQ (gains[3].band, second);
    EXPECT_NEAR (gains[3].value, display->yToGain (secondY - 8.0f), 1.0e-3f);
    // The member's gain is written into the display's band. This is unlike the dragged band's own
    // frequency in the test above.
    EXPECT_NEAR (display->getBand (second).gain, gains[3].value, 1.0e-6f) << "a member's moved gain is kept for the next step";

    // With shift (frequency lock) members keep their frequency too.
    display->frequencyLockModifier = shift;
    recorder.clear();
    MouseDrag locked (*display, node (0), shift);
    locked.by (30.0f, -5.0f, shift);
    EXPECT_TRUE (recorder.of ("frequency").empty());
    EXPECT_EQ (recorder.of ("gain").size(), 2u);
}

//==============================================================================
// Keys on press and during a drag.
TEST_F (EditFixture, ToggleAndClickModifiersOnAPressReportTheirEdits)
{
    // Toggle and click are separate settings, so each press should trigger only the one whose keys
    // match.
    display->toggleModifier = ctrl;
    display->clickModifier = alt;

    // Band 0 starts enabled, so the toggle reports enabled = false.
    click (node (0), ctrl);
    EXPECT_EQ (recorder.of ("enabled"), (std::vector<Edit> { { "enabled", 0, 0.0f, false } })) << "the enabled band is turned off";
    EXPECT_TRUE (recorder.of ("modifierClick").empty());

    recorder.clear();
    click (node (0), alt);
    EXPECT_EQ (recorder.of ("modifierClick"), (std::vector<Edit> { { "modifierClick", 0 } }));
    EXPECT_TRUE (recorder.of ("enabled").empty());

    // Keys that match no setting do nothing, nor does a setting of 0.
    recorder.clear();
    // ctrl with shift matches neither ctrl nor alt exactly, so nothing fires. A toggleModifier of
    // 0 with no keys held also fires nothing.
    click (node (0), ctrl | shift);
    display->toggleModifier = 0;
    click (node (0));
    EXPECT_TRUE (recorder.of ("enabled").empty());
    EXPECT_TRUE (recorder.of ("modifierClick").empty());

    // A ctrl-click where the filter page sets only the click modifier reports nothing either.
    display->clickModifier = ctrl;
    display->onBandModifierClick = nullptr;
    recorder.clear();
    click (node (0), ctrl);
    EXPECT_EQ (recorder.names(), (std::vector<std::string> { "selected", "editStep" }));
}

TEST_F (EditFixture, ADragWithTheDragModifierReportsTheGainUnderTheMouseInsteadOfMovingTheNode)
{
    // With the drag modifier held on the first step, the node is not moved. The gain under the
    // mouse is reported as a modifier drag, and no edit step is made.
    display->dragModifier = ctrl;
    MouseDrag drag (*display, node (0));
    drag.by (5.0f, -10.0f, ctrl);

    EXPECT_TRUE (display->isModifierDragActive());
    EXPECT_EQ (recorder.of ("modifierDrag"), (std::vector<Edit> { { "modifierDrag", 0, display->yToGain (drag.position().y) } }));
    EXPECT_TRUE (recorder.of ("editStep").empty());

    // The next step reports no gain while the modifier drag lasts.
    recorder.clear();
    // Later steps go on reporting only modifier-drag gains.
    drag.by (5.0f, -10.0f, ctrl);
    EXPECT_TRUE (recorder.of ("gain").empty());
    EXPECT_EQ (recorder.of ("modifierDrag").size(), 1u);

    // Releasing the key in the middle of the drag ends it with an edit step.
    recorder.clear();
    // The keys now hold just the left button, so ctrl has been let go. That ends the modifier drag
    // at once with one edit step, before the release.
    display->modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (display->isModifierDragActive());
    EXPECT_EQ (recorder.names(), (std::vector<std::string> { "editStep" }));
    drag.release();

    // Without a drag, keys change nothing.
    recorder.clear();
    // With no drag in progress a change of keys reports nothing.
    display->modifierKeysChanged (juce::ModifierKeys (ctrl));
    EXPECT_TRUE (recorder.edits.empty());
}

TEST_F (EditFixture, WithTheQDragModifierUpAndDownStepTheQInsteadOfMovingTheNode)
{
    // The Q drag needs both the key setting and the enabled flag.
    display->qDragModifier = ctrl;
    display->qDragModifierEnabled = true;

    // Each step moves 20 px sideways, yet no frequency is reported. Only the vertical direction
    // counts, and not its size: -3 px (up) gives +0.02, +4 px gives -0.02 and 0 px gives 0. All
    // are relative steps (flag true).
    MouseDrag drag (*display, node (0));
    drag.by (20.0f, -3.0f, ctrl);
    drag.by (20.0f, 4.0f, ctrl);
    drag.by (20.0f, 0.0f, ctrl);

    EXPECT_EQ (recorder.of ("q"), (std::vector<Edit> { { "q", 0, 0.02f, true }, { "q", 0, -0.02f, true }, { "q", 0, 0.0f, true } }));
    EXPECT_TRUE (recorder.of ("frequency").empty());
    EXPECT_TRUE (recorder.of ("gain").empty());

    // Switched off, the same keys are a plain drag.
    display->qDragModifierEnabled = false;
    recorder.clear();
    drag.by (20.0f, 4.0f, ctrl);
    EXPECT_TRUE (recorder.of ("q").empty());
    EXPECT_EQ (recorder.of ("frequency").size(), 1u);
}

//==============================================================================
// The wheel.
namespace
{
// One wheel turn: the vertical delta, band 0's linear gain, and the relative Q step expected.
struct WheelRow
{
    const char* name;
    float deltaY;
    float gain;
    float expectedStep;
};

struct Wheel : public EditFixture,
               public ::testing::WithParamInterface<WheelRow>
{
};
} // namespace

// findHoveredBand is called for its side effect of setting the hovered band that the wheel acts
// on.
TEST_P (Wheel, ATurnStepsTheHoveredBandsQByATenthOfItsDeltaAtLeast0Point005)
{
    const auto& row = GetParam();
    setBell (0, 1000.0f, row.gain);
    display->findHoveredBand (node (0));

    // The step is a tenth of the delta with a magnitude of at least 0.005. So 0.5 gives 0.05,
    // while 0.01 and 0.001 both give 0.005. On a boost (gain above 1) the sign flips, so 0.5 gives
    // -0.05; gains of 0.5 and 1.0 keep the wheel's sign.
    wheel (row.deltaY);
    EXPECT_EQ (recorder.of ("q"), (std::vector<Edit> { { "q", 0, row.expectedStep, true } }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Turns, Wheel, ::testing::Values (
    WheelRow { "UpOnACut",                        0.5f,    0.5f,  0.05f },
    WheelRow { "DownOnACut",                      -0.5f,   0.5f,  -0.05f },
    WheelRow { "UpOnAFlatBand",                   0.5f,    1.0f,  0.05f },
    WheelRow { "UpOnABoostRunsTheOtherWay",       0.5f,    2.0f,  -0.05f },
    WheelRow { "DownOnABoostRunsTheOtherWay",     -0.5f,   2.0f,  0.05f },
    WheelRow { "ATinyTurnTakesTheSmallestStep",   0.01f,   0.5f,  0.005f },
    WheelRow { "ATinyTurnDownToo",                -0.01f,  0.5f,  -0.005f },
    WheelRow { "ATinyTurnOnABoost",               0.001f,  2.0f,  -0.005f }),
    brolk::test::RowName());
// clang-format on

TEST_F (EditFixture, TheWheelDoesNothingWithoutAHoveredBandAFlatTurnOrFromAnotherComponent)
{
    // The fixture's mouseEnter alone leaves no band hovered, so this turn does nothing.
    wheel (0.5f);
    EXPECT_TRUE (recorder.of ("q").empty()) << "no band hovered";

    display->findHoveredBand (node (0));
    // A zero delta does nothing, and neither does a turn sent from another component, even with
    // band 0 hovered.
    wheel (0.0f);
    juce::Component other;
    wheel (0.5f, &other);
    EXPECT_TRUE (recorder.of ("q").empty());

    // The group turns with the hovered band, each by its own sign.
    const auto second = display->addBand();
    setBell (second, 6000.0f, 0.5f);
    display->rangeSelect = true;
    MouseDrag select (*display, { 2.0f, 2.0f });
    select.to ({ (float) display->getWidth() - 2.0f, (float) display->getHeight() - 2.0f });
    select.release();
    display->findHoveredBand (node (0));
    recorder.clear();

    // One turn of 0.5 reports each group member by its own rule. Band 0, a boost, gets -0.05 and
    // the cut member gets +0.05.
    wheel (0.5f);
    EXPECT_EQ (recorder.of ("q"), (std::vector<Edit> { { "q", 0, -0.05f, true }, { "q", second, 0.05f, true } }));
}

TEST_F (EditFixture, OnACutBandTheWheelStepsTheSlopeWhenSetToWithinZeroToTwo)
{
    // A low cut at 100 Hz with the default Q of 0.707.
    setCut (0, VDQEQComponent::lowCut, 100.0f);
    display->findHoveredBand (node (0));

    // Without the setting a cut band's Q changes like any other.
    wheel (0.5f);
    EXPECT_EQ (recorder.of ("q").size(), 1u);
    recorder.clear();

    // With the setting on, turns add up and step the slope by one each time the total passes 0.1.
    // Two turns of 0.06 (0.12) step 0 to 1. The next 0.2 steps to 2, and a further 0.2 is held at
    // 2. Downward turns step back to 1 and then 0, and are held at 0. Each step is reported even
    // at a limit.
    display->wheelChangesSlope = true;
    wheel (0.06f);
    EXPECT_TRUE (recorder.of ("slope").empty()) << "the turn adds up until it passes 0.1";
    wheel (0.06f);
    wheel (0.2f);
    wheel (0.2f);
    wheel (-0.2f);
    wheel (-0.2f);
    wheel (-0.2f);

    std::vector<float> slopes;
    for (const auto& edit : recorder.of ("slope"))
        slopes.push_back (edit.value);

    EXPECT_EQ (slopes, (std::vector<float> { 1.0f, 2.0f, 2.0f, 1.0f, 0.0f, 0.0f }));
    // While the wheel steps the slope, the Q is left alone.
    EXPECT_TRUE (recorder.of ("q").empty());
}

//==============================================================================
// Double clicks and creating bands.
TEST_F (EditFixture, ADoubleClickOnANodeReportsItAndTogglesItWhenSetTo)
{
    // A double click arrives as a press with a click count of 2 followed by mouseDoubleClick.
    auto doubleClick = [this] (juce::Point<float> at) {
        display->mouseDown (mouseEvent (*display, at, leftButton(), at, 2));
        display->mouseDoubleClick (mouseEvent (*display, at, leftButton(), at, 2));
    };

    // By default the double click is only reported; it does not toggle the band.
    doubleClick (node (0));
    EXPECT_EQ (recorder.of ("doubleClicked"), (std::vector<Edit> { { "doubleClicked", 0 } }));
    EXPECT_TRUE (recorder.of ("enabled").empty());

    display->doubleClickToggles = true;
    recorder.clear();
    doubleClick (node (0));
    EXPECT_EQ (recorder.of ("enabled"), (std::vector<Edit> { { "enabled", 0, 0.0f, false } }));

    // On empty ground it creates a band only where creating is allowed.
    recorder.clear();
    doubleClick ({ 100.0f, 40.0f });
    EXPECT_TRUE (recorder.of ("active").empty());

    // Band 1 is added inactive so there is a free band to create into.
    display->addBand();
    display->allowCreate = true;
    doubleClick ({ 100.0f, 40.0f });
    EXPECT_EQ (recorder.of ("active"), (std::vector<Edit> { { "active", 1, 0.0f, true } }));
}

namespace
{
struct CreateRow
{
    const char* name;
    float frequency, decibels;
    bool bellOnly;
    int expectedType;
    bool keepsGain;
};

struct CreatingABand : public EditFixture,
                       public ::testing::WithParamInterface<CreateRow>
{
};
} // namespace

// The row's frequency and decibels are turned into a click point through the display's own
// mappings, with decibels converted to a linear gain.
TEST_P (CreatingABand, ReportsTheWholeBandInOrderWithTheClickedFrequencyUnclamped)
{
    const auto& row = GetParam();
    display->bellOnly = row.bellOnly;
    display->defaultBellQ = 1.3f;
    const auto created = display->addBand();
    const juce::Point<float> at { display->frequencyToX (row.frequency), display->gainToY (juce::Decibels::decibelsToGain (row.decibels)) };

    // The returned index is the band that was created, which must be the free band just added.
    ASSERT_EQ (display->createBandAt (at, true), created);

    // Cut bands report a flat gain of 1, and other types the gain under the click. Bells report
    // the display's defaultBellQ; other types report 0.707.
    const auto gain = row.keepsGain ? display->yToGain (at.y) : 1.0f;
    const auto q = row.expectedType == VDQEQComponent::bell ? 1.3f : 0.707f;

    // Every field is reported, in this fixed order, as separate edits to the same band.
    EXPECT_EQ (recorder.edits, (std::vector<Edit> { { "frequency", created, display->xToFrequency (at.x) },
                                                    { "gain", created, gain },
                                                    { "type", created, (float) row.expectedType },
                                                    { "extraA", created, 0.0f },
                                                    { "extraB", created, 0.0f },
                                                    { "q", created, q, false },
                                                    { "drawnSeparately", created, 0.0f, true },
                                                    { "enabled", created, 0.0f, true },
                                                    { "active", created, 0.0f, true },
                                                    { "slope", created, 0.0f } }));

    const auto& band = display->getBand (created);
    EXPECT_TRUE (band.active && band.enabled);
    // The band keeps the clicked frequency to within 0.1 %. A 12 Hz or 25 kHz click is not clamped
    // to 20 Hz to 20 kHz here, unlike a drag.
    EXPECT_NEAR (band.frequency, row.frequency, row.frequency * 1.0e-3f);
    EXPECT_EQ (band.isCut, row.expectedType == VDQEQComponent::lowCut || row.expectedType == VDQEQComponent::highCut);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Places, CreatingABand, ::testing::Values (
    CreateRow { "BelowTwentyHertzALowCutKeptAt12Hz",  12.0f,    6.0f, false, VDQEQComponent::lowCut,    false },
    CreateRow { "At30HzALowShelf",                    30.0f,    6.0f, false, VDQEQComponent::lowShelf,  true },
    CreateRow { "At3kHzABell",                        3000.0f,  -4.0f, false, VDQEQComponent::bell,     true },
    CreateRow { "At15kHzAHighShelf",                  15000.0f, 3.0f, false, VDQEQComponent::highShelf, true },
    CreateRow { "At25kHzAHighCutKeptAbove20k",        25000.0f, 3.0f, false, VDQEQComponent::highCut,   false },
    CreateRow { "BellsOnlyAt12Hz",                    12.0f,    6.0f, true,  VDQEQComponent::bell,      true }),
    brolk::test::RowName());
// clang-format on

TEST_F (EditFixture, CreationTakesTheFirstFreeUnreservedBandOrNone)
{
    // Band 0 is already active. Band 1 is reserved and band 2 is the only free one.
    const auto reserved = display->addBand();
    const auto free = display->addBand();
    display->reservedBands = { reserved };

    // The first creation takes band 2. After that every band is active or reserved, so the next
    // returns -1, and the reserved band is never used.
    EXPECT_EQ (display->createBandAt ({ 200.0f, 80.0f }, false), free);
    EXPECT_EQ (display->createBandAt ({ 200.0f, 80.0f }, false), -1) << "every band is taken";
    EXPECT_FALSE (display->getBand (reserved).active);
}

// A free band plus allowCreate are the two preconditions for creating from the curve.
TEST_F (EditFixture, DraggingFromTheTotalCurveCreatesOneBandAndThenMovesIt)
{
    display->allowCreate = true;
    const auto free = display->addBand();

    // On the curve at 5 kHz, away from the node.
    const auto x = display->frequencyToX (5000.0f);
    const juce::Point<float> onCurve { x, brolk::test::pathYAt (display->getTotalCurvePath(), x) };
    display->mouseMove (mouseEvent (*display, onCurve, {}, onCurve));
    ASSERT_TRUE (display->isOverCreatableSpot());
    EXPECT_TRUE (display->hasHoverPoint());

    // Away from the curve it is not a place to create.
    display->mouseMove (mouseEvent (*display, onCurve + juce::Point<float> (0.0f, 30.0f), {}, onCurve));
    EXPECT_FALSE (display->isOverCreatableSpot());
    display->mouseMove (mouseEvent (*display, onCurve, {}, onCurve));

    recorder.clear();
    // The press on the curve finds no band (reported as -1). The first step creates one band,
    // reported selected, and later steps only move it, so two steps still give one active edit.
    MouseDrag drag (*display, onCurve);
    drag.by (0.0f, -20.0f);
    drag.by (10.0f, -5.0f);
    drag.release();

    EXPECT_EQ (recorder.of ("active"), (std::vector<Edit> { { "active", free, 0.0f, true } })) << "one band per drag";
    EXPECT_EQ (display->getSelectedBand(), free);
    EXPECT_EQ (display->getHoveredBand(), free);

    const auto selections = recorder.of ("selected");
    ASSERT_EQ (selections.size(), 2u);
    EXPECT_EQ (selections[0].band, -1) << "the press found nothing";
    EXPECT_EQ (selections[1].band, free) << "the new band is reported selected";

    // The steps after the creation move the new band.
    EXPECT_EQ (recorder.of ("frequency").back(), (Edit { "frequency", free, display->xToFrequency (onCurve.x + 10.0f) }));
}

//==============================================================================
// The timer.
TEST_F (EditFixture, ADisplayThatIsNotShowingDoesNoWorkOnItsTimer)
{
    // Never added to a window, so the display is not showing.
    ASSERT_FALSE (display->isShowing());
    // A changed gain that a recompute would show in the total magnitudes.
    display->getBand (0).gainDb = -100.0f;
    const auto totalBefore = display->getTotalMagnitudes();
    click (node (0));
    recorder.clear();

    // Five timer callbacks while hidden leave the magnitudes, fade, knob placement and recorder
    // all as they were.
    for (int i = 0; i < 5; ++i)
        display->timerCallback();

    EXPECT_EQ (display->getTotalMagnitudes(), totalBefore) << "the response was not recomputed";
    EXPECT_FLOAT_EQ (display->getHoverFade(), 0.0f);
    EXPECT_FALSE (display->getQKnob (0).isVisible()) << "the knobs were not placed";
    EXPECT_TRUE (recorder.edits.empty());
}

TEST (ResponseDisplayTimer, OnScreenTheTimerRecomputesTheResponseEvery33Ms)
{
    BROLK_REQUIRE_DISPLAY();

    // The display gets a window parent, but the timer stays off until the window is on the desktop
    // and visible.
    juce::Component window;
    window.setBounds (100, 100, 600, 200);
    const auto display = makeFilterDisplay();
    window.addAndMakeVisible (*display);
    EXPECT_FALSE (display->isTimerRunning()) << "in no window yet: the timer would have nothing to do";

    display->setBand (bandSettings (VDQEQComponent::bell, 1000.0f, 2.0f), juce::Colours::white,
                      Coefficients::makePeakFilter (96000.0, 1000.0, 1.0, 2.0f));
    window.addToDesktop (0);
    window.setVisible (true);
    EXPECT_TRUE (display->isTimerRunning());
    EXPECT_EQ (display->getTimerInterval(), VDQEQComponent::timerIntervalMs);

    // With one band the total must equal band 0's response. Both conditions are given up to 2000
    // ms of message loop, so a running timer has to reach them.
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return display->getTotalMagnitudes() == display->getBand (0).magnitudesA; }, 2000));
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return display->getHoverFade() > 0.0f; }, 2000));

    // Hidden again, it stops: the fade stands still.
    window.setVisible (false);
    EXPECT_FALSE (display->isTimerRunning());
    brolk::test::runMessageLoopFor (50);
    const auto fade = display->getHoverFade();
    brolk::test::runMessageLoopFor (150);
    EXPECT_EQ (display->getHoverFade(), fade);

    // Taken off the desktop so the test leaves no native window behind.
    window.removeFromDesktop();
}

// Clicking the node selects band 0, the state the ticks then check.
TEST_F (EditFixture, ATickLetsGoOfASelectedBandThatIsNoLongerActive)
{
    click (node (0));
    ASSERT_EQ (display->getSelectedBand(), 0);

    // An active selected band survives a tick.
    display->tick (node (0), false);
    EXPECT_EQ (display->getSelectedBand(), 0);

    // Once band 0 is inactive, the next tick clears the selection to -1.
    display->getBand (0).active = false;
    display->tick (node (0), false);
    EXPECT_EQ (display->getSelectedBand(), -1);
}

//==============================================================================
// The Q knobs.
namespace
{
// One knob case: knobs switched on, mouse inside, band selected, band a cut, and whether both
// knobs should show.
struct KnobRow
{
    const char* name;
    bool qKnobs, inside, select, cut;
    bool expectedVisible;
};

struct QKnobsShown : public EditFixture,
                     public ::testing::WithParamInterface<KnobRow>
{
};
} // namespace

// placeQKnobs shows both knobs only when all four conditions hold: knobs on, mouse inside, a band
// selected, and that band not a cut. Each row breaks one of them.
TEST_P (QKnobsShown, OnlyBesideASelectedNonCutNodeWhileTheMouseIsInside)
{
    const auto& row = GetParam();
    display->qKnobs = row.qKnobs;

    if (row.cut)
        setCut (0, VDQEQComponent::lowCut, 1000.0f);

    if (row.select)
        click (node (0));

    // The fixture left the mouse inside, so only the rows with it outside need this exit.
    if (! row.inside)
        display->mouseExit (mouseEvent (*display, { -5.0f, -5.0f }, {}, { -5.0f, -5.0f }));

    display->placeQKnobs();
    EXPECT_EQ (display->getQKnob (0).isVisible(), row.expectedVisible);
    EXPECT_EQ (display->getQKnob (1).isVisible(), row.expectedVisible);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (States, QKnobsShown, ::testing::Values (
    KnobRow { "SelectedBellWithTheMouseInside",  true,  true,  true,  false, true },
    KnobRow { "KnobsSwitchedOff",                false, true,  true,  false, false },
    KnobRow { "MouseOutside",                    true,  false, true,  false, false },
    KnobRow { "NothingSelected",                 true,  true,  false, false, false },
    KnobRow { "ACutBand",                        true,  true,  true,  true,  false }),
    brolk::test::RowName());
// clang-format on

TEST_F (EditFixture, TheQKnobsSitEitherSideOfTheNodeAndShowTheBandsQColourAndState)
{
    // The band is given Q 2.5, its own colour and a disabled state, so each can be seen on the
    // knobs.
    auto settings = bandSettings (VDQEQComponent::bell, 1000.0f, 2.0f, 2.5f);
    settings.enabled = false;
    display->setBand (settings, juce::Colour (0xff20c040), Coefficients::makePeakFilter (96000.0, 1000.0, 2.5, 2.0f));
    click (node (0));
    display->placeQKnobs();

    // The knob sizes and gaps scale with the display width. On a 600 px wide display each knob is
    // 30 by 6 px, the low one ends 4.5 px left of the node, and the high one starts 5.1 px right
    // of it.
    const auto width = (float) display->getWidth();
    const auto x = display->frequencyToX (1000.0f);
    // The knobs' top edge sits 0.3 % of the width above the node's gain height.
    const auto y = display->gainToY (2.0f) - 0.003f * width;

    auto& low = display->getQKnob (0);
    auto& high = display->getQKnob (1);
    EXPECT_EQ (low.getBounds(), juce::Rectangle<float> (x - 0.05f * width - 0.0075f * width, y, 0.05f * width, 0.01f * width).toNearestInt());
    EXPECT_EQ (high.getBounds(), juce::Rectangle<float> (x + 0.0085f * width, y, 0.05f * width, 0.01f * width).toNearestInt());
    // Only the right-hand knob is inverted, so both discs move towards the node as Q rises.
    EXPECT_FALSE (low.inverted);
    EXPECT_TRUE (high.inverted);

    for (auto* knob : { &low, &high })
    {
        // The knob shows the band's Q to within one interval step, along with the band's colour
        // and its disabled state.
        EXPECT_NEAR (knob->slider.getValue(), 2.5, 0.01) << "within the range's step";
        EXPECT_EQ (knob->knobColour, juce::Colour (0xff20c040));
        EXPECT_FALSE (knob->shownEnabled);
    }
}

TEST_F (EditFixture, TurningAQKnobReportsAnAbsoluteQAndShowingTheBandsQIsNoEdit)
{
    // Selecting band 0 and placing the knobs makes them visible before the owner changes anything.
    click (node (0));
    display->placeQKnobs();
    auto& low = display->getQKnob (0);
    auto& high = display->getQKnob (1);

    // The owner changes the band (automation, a preset): the knobs follow without an edit.
    setBell (0, 1000.0f, 2.0f, 3.0f);
    display->placeQKnobs();
    brolk::test::runMessageLoopFor (20);
    EXPECT_TRUE (recorder.of ("q").empty());
    EXPECT_NEAR (low.slider.getValue(), 3.0, 0.01);

    // 60 pixels of drag cross the whole range: the first knob rises to the right, the
    // inverted one to the left.
    low.slider.setValue (0.707, juce::dontSendNotification);
    // 30 px is half the 60 px that span the full range. Because the range is skewed, the test
    // bounds the result rather than predicting it. The report is absolute (flag false), is written
    // into the band, and shows on the other knob too.
    MouseDrag right (low.slider, { 2.0f, 2.0f });
    right.by (30.0f, 0.0f);
    right.release();

    const auto turned = recorder.of ("q");
    ASSERT_EQ (turned.size(), 1u);
    EXPECT_FALSE (turned[0].flag) << "absolute";
    EXPECT_GT (turned[0].value, 0.8f);
    EXPECT_LT (turned[0].value, 3.5f);
    EXPECT_NEAR (display->getBand (0).Q, turned[0].value, 1.0e-6f);
    EXPECT_NEAR (high.slider.getValue(), turned[0].value, 1.0e-6) << "both knobs show the new Q";

    recorder.clear();
    // The inverted knob rises to the left, and 70 px overshoots the 60 px range, so the value
    // stops at the top.
    MouseDrag full (high.slider, { 20.0f, 2.0f });
    full.by (-70.0f, 0.0f);
    full.release();
    ASSERT_FALSE (recorder.of ("q").empty());
    EXPECT_NEAR (recorder.of ("q").back().value, 3.5f, 0.01f) << "the top of the range (in steps of 0.01 from 0.707)";
    EXPECT_EQ (low.slider.getMouseDragSensitivity(), VDQ::QComponent::dragPixelsForFullRange);

    // With nothing selected a knob reports nothing.
    click ({ 30.0f, 30.0f });
    recorder.clear();
    low.slider.setValue (1.5, juce::sendNotificationSync);
    EXPECT_TRUE (recorder.of ("q").empty());
}

TEST (QComponent, TheDiscTravelsTowardsTheNodeAsQRisesOnBothSides)
{
    // A 60 by 10 knob over 0.707 to 3.5 in steps of 0.01, drawn in pure green so its pixels can be
    // found.
    VDQ::QComponent knob ({ 0.707f, 3.5f, 0.01f, 1.0f });
    knob.setSize (60, 10);
    knob.knobColour = juce::Colour (0xff00ff00);

    // Averages the x of green pixels outside rows 4 and 5, giving the disc's centre. It returns -1
    // if no such pixel exists.
    auto discCentre = [&knob] (double q) {
        knob.slider.setValue (q, juce::dontSendNotification);
        const auto image = brolk::test::snapshot (knob);
        auto sum = 0.0f, count = 0.0f;

        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getGreen() > 128 && y != 5 && y != 4)
                {
                    sum += (float) x;
                    count += 1.0f;
                }

        return count > 0.0f ? sum / count : -1.0f;
    };

    // Not inverted: the disc starts at the left and ends touching the right end.
    EXPECT_NEAR (discCentre (0.707), 5.0f, 1.0f);
    EXPECT_NEAR (discCentre (3.5), 55.0f, 1.0f);
    EXPECT_NEAR (knob.getDiscX(), 50.0f, 0.1f);

    // Inverting the knob inverts its slider and mirrors the disc's travel.
    knob.setInverted (true);
    EXPECT_TRUE (knob.slider.inverted);
    EXPECT_NEAR (discCentre (0.707), 55.0f, 1.0f);
    EXPECT_NEAR (discCentre (3.5), 5.0f, 1.0f);

    // The slider keeps the Q range with a skew of 0.5 and reports its changes.
    EXPECT_NEAR (knob.slider.getMinimum(), 0.707, 1.0e-6);
    EXPECT_NEAR (knob.slider.getMaximum(), 3.5, 1.0e-6);
    EXPECT_NEAR (knob.slider.getInterval(), 0.01, 1.0e-6);
    EXPECT_DOUBLE_EQ (knob.slider.getSkewFactor(), 0.5);
    EXPECT_FALSE (knob.slider.isSymmetricSkew());
    EXPECT_FALSE (knob.slider.popupEnabled);

    // A change sent synchronously calls onValueChange once, and the knob's value then matches the
    // slider.
    auto calls = 0;
    knob.onValueChange = [&calls] { ++calls; };
    knob.slider.setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (calls, 1);
    EXPECT_FLOAT_EQ (knob.value, (float) knob.slider.getValue());
    EXPECT_NEAR (knob.value, 2.0f, 0.01f);
}

TEST (QComponent, HoveredItBrightensAndShownDisabledItIsGrey)
{
    VDQ::QComponent knob ({ 0.707f, 3.5f, 0.01f, 1.0f });
    knob.setSize (60, 10);
    knob.slider.setValue (0.707, juce::dontSendNotification);

    // With the value at the bottom the disc sits at the left, so pixel (5, 5) lies on it.
    auto discColour = [&knob] { return brolk::test::snapshot (knob).getPixelAt (5, 5); };

    EXPECT_TRUE (brolk::test::isNear (discColour(), juce::Colour (0xff328cb4), 12));

    // Hovering the slider marks the knob hovered and brightens its blue by 0.4.
    knob.mouseEnter (mouseEvent (knob.slider, { 5.0f, 5.0f }, {}, { 5.0f, 5.0f }));
    EXPECT_TRUE (knob.hovered);
    EXPECT_TRUE (brolk::test::isNear (discColour(), juce::Colour (0xff328cb4).brighter (0.4f), 12));

    // Shown disabled, the disc is grey even while hovered.
    knob.shownEnabled = false;
    EXPECT_TRUE (brolk::test::isNear (discColour(), juce::Colour (0xff808080), 12));

    knob.mouseExit (mouseEvent (knob.slider, { 80.0f, 5.0f }, {}, { 80.0f, 5.0f }));
    EXPECT_FALSE (knob.hovered);
}

//==============================================================================
// The attached band panel.
namespace
{
// Records each panel setter call as text. q is written with 2 decimals, gain with 1 and frequency
// with none, so the order and values of a fill can be compared as one string list.
struct RecordingPanel : public VDQEQComponent::BandPanel
{
    // clang-format off
    void setBandEnabled (bool v) override          { calls.add ("enabled " + juce::String ((int) v)); }
    void setBandDrawnSeparately (bool v) override  { calls.add ("separate " + juce::String ((int) v)); }
    void setBandType (int v) override              { calls.add ("type " + juce::String (v)); }
    void setBandQ (float v) override               { calls.add ("q " + juce::String (v, 2)); }
    void setBandExtraA (int v) override            { calls.add ("extraA " + juce::String (v)); }
    void setBandExtraB (int v) override            { calls.add ("extraB " + juce::String (v)); }
    void setBandFrequency (float v) override       { calls.add ("frequency " + juce::String (v, 0)); }
    void setBandGain (float v) override            { calls.add ("gain " + juce::String (v, 1)); }
    void setBandSlope (int v) override             { calls.add ("slope " + juce::String (v)); }
    // clang-format on

    juce::StringArray calls;
};
} // namespace

TEST_F (EditFixture, AnAttachedPanelFollowsTheSelectionCentredOnTheNode)
{
    // Attaching parents the panel to the display but leaves it hidden until a band is selected.
    RecordingPanel panel;
    panel.setSize (80, 40);
    display->attachBandPanel (&panel);
    EXPECT_EQ (panel.getParentComponent(), display.get());
    EXPECT_FALSE (panel.isVisible());

    click (node (0));
    recorder.clear();
    // The tick after a selection fills the panel in this fixed order, shows it centred on the
    // node, and reports the selection. Gain appears as the linear 2.0.
    display->tick (node (0), false);

    EXPECT_EQ (panel.calls, juce::StringArray ({ "enabled 1", "separate 0", "q 1.00", "type 2", "extraA 0", "frequency 1000", "gain 2.0", "slope 0", "extraB 0" }));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getBounds().getCentre().x, juce::roundToInt (node (0).x));
    EXPECT_NEAR (panel.getBounds().getCentreY(), node (0).y, 1.0f);
    EXPECT_EQ (recorder.of ("selected"), (std::vector<Edit> { { "selected", 0 } }));

    // Filled once per selection; refreshed (and reported) on every tick.
    display->tick (node (0), false);
    EXPECT_EQ (panel.calls.size(), 9);
    EXPECT_EQ (recorder.of ("selected").size(), 2u);

    // Near the right edge it stays inside the display.
    setBell (0, 28000.0f, 1.0f);
    display->tick (node (0), false);
    EXPECT_EQ (panel.getRight(), display->getWidth());

    // The mouse leaving the display hides the panel.
    display->mouseExit (mouseEvent (*display, { -5.0f, 40.0f }, {}, { -5.0f, 40.0f }));
    EXPECT_FALSE (panel.isVisible());

    // Detaching with nullptr removes the panel from the display.
    display->attachBandPanel (nullptr);
    EXPECT_EQ (panel.getParentComponent(), nullptr);
}

//==============================================================================
// Hover positions reported to the owner.
TEST_F (EditFixture, TheMousesXIsReportedOnMovesAndDragsAndMinusOneOnExit)
{
    // The move reports x = 123, and the drag step reports x = 210. The press at 200 reports
    // nothing.
    display->mouseMove (mouseEvent (*display, { 123.0f, 50.0f }, {}, { 123.0f, 50.0f }));
    MouseDrag drag (*display, { 200.0f, 50.0f });
    drag.to ({ 210.0f, 60.0f });
    drag.release();

    // Onto a Q knob the mouse is still inside; beyond the outer area it has left.
    display->mouseExit (mouseEvent (*display, { 210.0f, 60.0f }, {}, { 210.0f, 60.0f }));
    EXPECT_TRUE (display->isMouseInside());
    display->mouseExit (mouseEvent (*display, { 700.0f, 60.0f }, {}, { 700.0f, 60.0f }));
    EXPECT_FALSE (display->isMouseInside());

    EXPECT_EQ (recorder.of ("hoverX"), (std::vector<Edit> { { "hoverX", -1, 123.0f }, { "hoverX", -1, 210.0f }, { "hoverX", -1, -1.0f }, { "hoverX", -1, -1.0f } }));
}
