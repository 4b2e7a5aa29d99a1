/*
 * Drives the editor that EditorFixture opens and checks its controls against the processor's
 * parameters. A parameterised suite lists each face knob by member pointer and parameter ID; every
 * knob must be bound both ways and reset on a double-click. Further tests check the knobs'
 * suffixes, popup settings and hit areas, and that hovering a knob hides its label. They also
 * check that the slider helpers leave an unknown parameter unbound, and that each of the edit
 * panel's five tabs shows only its own page and sets its neighbours' connected edges. The tests
 * call the components' mouse handlers directly with built events instead of going through the
 * desktop.
 */
#include "EditorFixture.h"

#include "editor/pages/EditPageControls.h"
#include "engine/ParameterLayout.h"

using brolk::test::EditorFixture;

namespace
{
using Editor = VornalisHalvorandAudioProcessorEditor;
using Face = halvorand::gui::HalvorandMainComponent;
} // namespace

//==============================================================================
// Every knob of the face is bound to its parameter both ways.
namespace
{
struct KnobCase
{
    std::string name;
    // A pointer to a Face member, so one case list serves every test: open() gives a new face each
    // time and .* picks the knob from it.
    VDQSlider Face::*knob;
    // Points at the ParameterIDs string, which must outlive the suite's cases.
    const juce::String* parameterID;
};

// googletest calls PrintTo to show a parameter in its output, so a failing case names its knob
// instead of dumping bytes.
void PrintTo (const KnobCase& c, std::ostream* out)
{
    *out << c.name;
}

class FaceKnob : public EditorFixture,
                 public ::testing::WithParamInterface<KnobCase>
{};
} // namespace

TEST_P (FaceKnob, FollowsTheHostAndADragWritesItsParameterInsideAGesture)
{
    const auto& c = GetParam();
    auto& editor = open();
    auto& knob = editor.root.mainFace.*c.knob;
    auto* parameter = processor->getParameterTree().getParameter (*c.parameterID);
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (knob.getParameter(), parameter);

    brolk::test::expectBoundBothWays (knob, *parameter);
}

TEST_P (FaceKnob, ADoubleClickResetsItToTheParametersDefault)
{
    const auto& c = GetParam();
    auto& editor = open();
    auto& knob = editor.root.mainFace.*c.knob;
    auto* parameter = processor->getParameterTree().getParameter (*c.parameterID);

    // The knob is first moved to the end farther from its default, 0.1 when the default is above
    // 0.5 and 0.9 otherwise, so a reset shows: a default of 0.5 starts from 0.9.
    parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.1f : 0.9f);
    knob.mouseDoubleClick (brolk::test::mouseEvent (knob, knob.getLocalBounds().getCentre().toFloat(), brolk::test::leftButton(), {}, 2));

    EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1e-4);
    // The knob is set up to reset on a double-click, not to edit its value, so no text editor may
    // open.
    EXPECT_EQ (knob.getValueEditor(), nullptr) << "no text editor on a double-click";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Face, FaceKnob, ::testing::Values (
    KnobCase { "Push",   &Face::pushKnob,   &ParameterIDs::push },
    KnobCase { "Heat",   &Face::heatKnob,   &ParameterIDs::drive },
    KnobCase { "Metal",  &Face::metalKnob,  &ParameterIDs::metal },
    KnobCase { "Gain",   &Face::gainKnob,   &ParameterIDs::level },
    KnobCase { "Shape",  &Face::shapeKnob,  &ParameterIDs::envelopeShape },
    KnobCase { "Width",  &Face::widthKnob,  &ParameterIDs::widthWidth },
    KnobCase { "Filter", &Face::filterKnob, &ParameterIDs::filterCutoff },
    KnobCase { "Noise",  &Face::noiseKnob,  &ParameterIDs::noiseAmount }),
    brolk::test::CaseName());
// clang-format on

TEST_F (EditorFixture, TheFacesKnobsShowTheirUnitsAndTheirBubblesWhereTheLabelsAre)
{
    auto& face = open().root.mainFace;

    EXPECT_EQ (face.pushKnob.getTextValueSuffix(), "%");
    EXPECT_EQ (face.gainKnob.getTextValueSuffix(), " dB");
    EXPECT_EQ (face.filterKnob.getTextValueSuffix(), "");
    EXPECT_EQ (face.gainKnob.popupOffset, juce::Point<int> (0, -10));
    EXPECT_EQ (face.heatKnob.popupOffset, juce::Point<int> (0, -20));
    EXPECT_EQ (face.heatKnob.popupPlacement, juce::BubbleComponent::below);
    EXPECT_EQ (face.heatKnob.popupHoverTimeout, -1) << "the product's slider set-up";

    for (auto* knob : { &face.pushKnob, &face.heatKnob, &face.metalKnob, &face.gainKnob, &face.shapeKnob, &face.widthKnob,
                        &face.filterKnob, &face.noiseKnob })
    {
        EXPECT_TRUE (knob->doubleClickResets);
        EXPECT_FALSE (knob->doubleClickEditsValue);
        EXPECT_EQ (knob->popupParent, &face);
    }
}

TEST_F (EditorFixture, EachLargeKnobTakesTheMouseOnlyInItsOwnQuarterOfTheFace)
{
    auto& face = open().root.mainFace;

    // Face coordinates: the Shape knob owns the upper left, Width the upper right, Filter and
    // Noise the lower corners; the middle (the speaker and the waveform) belongs to none.
    const auto knobAt = [&face] (int x, int y) -> juce::Component* {
        for (auto* knob : { &face.shapeKnob, &face.widthKnob, &face.filterKnob, &face.noiseKnob })
            if (knob->hitTest (x - knob->getX(), y - knob->getY()))
                return knob;
        return nullptr;
    };

    EXPECT_EQ (knobAt (100, 200), &face.shapeKnob);
    EXPECT_EQ (knobAt (790, 200), &face.widthKnob);
    EXPECT_EQ (knobAt (100, 500), &face.filterKnob);
    EXPECT_EQ (knobAt (790, 500), &face.noiseKnob);
    EXPECT_EQ (knobAt (452, 330), nullptr);

    // A press in the middle reaches the waveform view, which plays the preview note.
    EXPECT_EQ (face.getComponentAt (452, 330), &face.outputView);
}

//==============================================================================
// The label swap.
TEST_F (EditorFixture, HoveringAKnobHidesItsLabelUntilTheMouseLeaves)
{
    auto& face = open().root.mainFace;

    for (const auto& pair : face.getKnobLabels())
    {
        // The face receives the enter with the knob as the event's source, and picks the label to
        // hide from that source.
        face.mouseEnter (brolk::test::mouseEvent (*pair.knob, {}, {}, {}));
        EXPECT_FALSE (pair.label->isVisible());

        face.mouseExit (brolk::test::mouseEvent (*pair.knob, {}, {}, {}));
        EXPECT_TRUE (pair.label->isVisible());
    }

    // Events from anything else change no label.
    face.mouseEnter (brolk::test::mouseEvent (face.outputView, {}, {}, {}));

    for (const auto& pair : face.getKnobLabels())
        EXPECT_TRUE (pair.label->isVisible());
}

TEST_F (EditorFixture, WithShiftHeldTheMetalLabelStaysAsItIs)
{
    auto& face = open().root.mainFace;
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

    face.mouseEnter (brolk::test::mouseEvent (face.metalKnob, {}, shift, {}));
    EXPECT_TRUE (face.metalLabel.isVisible());

    // Entering without shift hides the label, and a leave with shift held then leaves it as it
    // was, hidden.
    face.mouseEnter (brolk::test::mouseEvent (face.metalKnob, {}, {}, {}));
    face.mouseExit (brolk::test::mouseEvent (face.metalKnob, {}, shift, {}));
    EXPECT_FALSE (face.metalLabel.isVisible());

    face.mouseEnter (brolk::test::mouseEvent (face.heatKnob, {}, shift, {}));
    EXPECT_FALSE (face.heatLabel.isVisible()) << "only Metal keeps its label";
}

//==============================================================================
// The shared set-up helpers.
TEST_F (EditorFixture, AnUnknownParameterBindsNothingAndLeavesTheSliderFree)
{
    VDQSlider slider;
    // An ID missing from the tree yields a null attachment and a slider with no parameter, instead
    // of a failure.
    const auto attachment = halvorand::gui::attachSlider (processor->getParameterTree(), "paramNoSuchThing", slider);

    EXPECT_EQ (attachment, nullptr);
    EXPECT_EQ (slider.getParameter(), nullptr);
}

TEST_F (EditorFixture, AFaderResetsToItsDefaultOnADoubleClickAndNeverUsesJucesOwnReturn)
{
    juce::Component page;
    page.setSize (200, 300);
    halvorand::gui::RemakeLookAndFeel look;
    VDQSlider fader;
    halvorand::gui::setUpFader (fader, &look, page, " st");
    fader.setBounds (20, 20, 78, 170);

    const auto attachment = halvorand::gui::attachSlider (processor->getParameterTree(), ParameterIDs::samplePitch, fader);
    ASSERT_NE (attachment, nullptr);
    EXPECT_FALSE (fader.isDoubleClickReturnEnabled()) << "the slider resets by itself";
    EXPECT_TRUE (fader.thumbOnlyHit);
    EXPECT_EQ (fader.getTextValueSuffix(), " st");

    auto* pitch = processor->getParameterTree().getParameter (ParameterIDs::samplePitch);
    pitch->setValueNotifyingHost (0.9f);
    // (39, 85) is the centre of the 78 by 170 fader in its own coordinates.
    fader.mouseDoubleClick (brolk::test::mouseEvent (fader, { 39.0f, 85.0f }, brolk::test::leftButton(), {}, 2));
    EXPECT_NEAR (pitch->getValue(), pitch->getDefaultValue(), 1e-4);

    fader.setLookAndFeel (nullptr);
}

//==============================================================================
// The edit panel's tabs.
namespace
{
struct TabCase
{
    std::string name;
    halvorand::gui::RemakeEditComponent::Tab tab;
    // Connected-edge flags of the five tab buttons in edgesOf's order: in each case the tab left
    // of the selected one reads 5, the tab right of it 9, and every other tab, the selected one
    // included, 13.
    std::array<int, 5> edges;
};

void PrintTo (const TabCase& c, std::ostream* out)
{
    *out << c.name;
}

class EditTabs : public EditorFixture,
                 public ::testing::WithParamInterface<TabCase>
{};

std::array<int, 5> edgesOf (halvorand::gui::RemakeEditComponent& panel)
{
    return { panel.sampleButton.getConnectedEdgeFlags(), panel.envelopesButton.getConnectedEdgeFlags(), panel.widthButton.getConnectedEdgeFlags(),
             panel.noiseButton.getConnectedEdgeFlags(), panel.filterButton.getConnectedEdgeFlags() };
}
} // namespace

TEST_P (EditTabs, AClickShowsOnlyThatPageAndRoundsTheNeighboursCornersTowardsIt)
{
    const auto& c = GetParam();
    auto& panel = open().root.editPanel;
    // The array's order must match the Tab enum's values, since tabs[c.tab] and tabs[i] index it
    // by them.
    juce::TextButton* tabs[] = { &panel.sampleButton, &panel.envelopesButton, &panel.widthButton, &panel.noiseButton, &panel.filterButton };

    // A tab acts on the press.
    auto& tab = *tabs[c.tab];
    // Called through a Component reference, the virtual handlers still reach the button's own.
    auto& pressed = static_cast<juce::Component&> (tab);
    pressed.mouseDown (brolk::test::mouseEvent (tab, tab.getLocalBounds().getCentre().toFloat(), brolk::test::leftButton(), {}));
    pressed.mouseUp (brolk::test::mouseEvent (tab, tab.getLocalBounds().getCentre().toFloat(), {}, {}));

    EXPECT_EQ (panel.getSelectedTab(), c.tab);
    EXPECT_EQ (edgesOf (panel), c.edges);

    // Every page and toggle is checked, so a tab that shows two pages or leaves an earlier toggle
    // on fails with its index.
    for (int i = 0; i < halvorand::gui::RemakeEditComponent::numTabs; ++i)
    {
        const auto t = (halvorand::gui::RemakeEditComponent::Tab) i;
        EXPECT_EQ (panel.getPage (t).isVisible(), t == c.tab) << "page " << i;
        EXPECT_EQ (tabs[i]->getToggleState(), t == c.tab) << "tab " << i;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Tabs, EditTabs, ::testing::Values (
    TabCase { "Sample",    halvorand::gui::RemakeEditComponent::sampleTab,    { 13, 9, 13, 13, 13 } },
    TabCase { "Envelopes", halvorand::gui::RemakeEditComponent::envelopesTab, { 5, 13, 9, 13, 13 } },
    TabCase { "Width",     halvorand::gui::RemakeEditComponent::widthTab,     { 13, 5, 13, 9, 13 } },
    TabCase { "Noise",     halvorand::gui::RemakeEditComponent::noiseTab,     { 13, 13, 5, 13, 9 } },
    TabCase { "Filter",    halvorand::gui::RemakeEditComponent::filterTab,    { 13, 13, 13, 5, 13 } }),
    brolk::test::CaseName());
// clang-format on

TEST_F (EditorFixture, ANewEditorOpensOnTheSamplePage)
{
    auto& panel = open().root.editPanel;

    EXPECT_EQ (panel.getSelectedTab(), halvorand::gui::RemakeEditComponent::sampleTab);
    // The Sample row of the tab cases: the selection a new editor opens with leaves the edges just
    // as a click on Sample does.
    EXPECT_EQ (edgesOf (panel), (std::array<int, 5> { 13, 9, 13, 13, 13 }));
    EXPECT_TRUE (panel.samplePage.isVisible());
    EXPECT_FALSE (panel.widthPage.isVisible());
    EXPECT_EQ (panel.samplePage.getBounds(), juce::Rectangle<int> (0, 0, 1200, 303));
    EXPECT_EQ (panel.filterButton.getBounds(), juce::Rectangle<int> (-9, 226, 315, 84));
    EXPECT_TRUE (panel.background.getImage().isValid());

    // The tab that is selected, clicked again, keeps its page.
    panel.selectTab (halvorand::gui::RemakeEditComponent::sampleTab);
    EXPECT_TRUE (panel.samplePage.isVisible());
    EXPECT_EQ (panel.getSelectedTab(), halvorand::gui::RemakeEditComponent::sampleTab);
}
