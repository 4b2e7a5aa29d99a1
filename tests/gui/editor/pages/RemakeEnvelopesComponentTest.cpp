#include "editor/EditorFixture.h"

#include "engine/ParameterLayout.h"
#include "support/MessageQueue.h"

// The envelopes page: its three drawn envelopes follow their fifteen parameters, a handle's
// drag writes five of them as one gesture, and the three buttons choose the envelope shown.
using brolk::test::EditorFixture;
using brolk::test::MouseDrag;
using brolk::test::ParameterLog;

namespace
{
using Page = halvorand::gui::RemakeEnvelopesComponent;
using Editor = halvorand::gui::AHDSREnvelopeComponent_V2;

struct EnvelopesPage : public EditorFixture
{
    Page& openPage()
    {
        auto& panel = open().root.editPanel;
        panel.selectTab (halvorand::gui::RemakeEditComponent::envelopesTab);
        return panel.envelopesPage;
    }

    juce::RangedAudioParameter& parameter (Page::Envelope envelope, int stage)
    {
        return *processor->getParameterTree().getParameter (Page::getParameterID (envelope, stage));
    }

    /** Sets a stage in its own units, as a host does. */
    void set (Page::Envelope envelope, int stage, float value)
    {
        auto& p = parameter (envelope, stage);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    static juce::Point<float> centreOf (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }
};

struct LayoutCase
{
    std::string name;
    Page::Envelope envelope;
    std::array<float, 5> values; // attack, hold, decay (ms), sustain (0..1), release (ms)
    std::array<juce::Point<float>, 4> points;
};

void PrintTo (const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class EnvelopeFromParameters : public EnvelopesPage,
                               public ::testing::WithParamInterface<LayoutCase>
{};
} // namespace

// A time's handle sits at its normalised parameter value (the times are skewed: 1 s is 0.398)
// times 2000 ms, 145 pixels per 1000 ms while the four fit in 3000 ms; a longer envelope is
// drawn across the 435 pixels inside the margins. The editor is 455 x 121.
TEST_P (EnvelopeFromParameters, DrawsTheParametersWhenOpenedAndFollowsTheirChanges)
{
    const auto& c = GetParam();

    for (int stage = 0; stage < Page::numStages; ++stage)
        set (c.envelope, stage, c.values[(size_t) stage]);

    auto& page = openPage();
    auto& editor = page.getEditor (c.envelope);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (566, 49, 455, 121));

    const auto expectPoints = [&] (const char* when) {
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR (editor.getCurvePoints()[i].x, c.points[i].x, 0.05f) << when << ", point " << i;
            EXPECT_NEAR (editor.getCurvePoints()[i].y, c.points[i].y, 0.05f) << when << ", point " << i;
        }
    };
    expectPoints ("on opening");

    // From elsewhere after opening: every stage back to zero, then the same values again.
    for (int stage = 0; stage < Page::numStages; ++stage)
        parameter (c.envelope, stage).setValueNotifyingHost (0.0f);

    EXPECT_EQ (editor.getCurvePoints()[3], juce::Point<float> (10.0f, 111.0f));

    for (int stage = 0; stage < Page::numStages; ++stage)
        set (c.envelope, stage, c.values[(size_t) stage]);

    expectPoints ("after the changes");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Envelopes, EnvelopeFromParameters, ::testing::Values (
    LayoutCase { "VolumeAsTheFactoryPresetStarts", Page::volumeEnvelope, { 5, 20, 3000, 0, 200 },
                 { { { 23.867f, 10 }, { 48.011f, 10 }, { 227.173f, 111 }, { 287.82f, 111 } } } },
    // 4 x 796 ms: each a quarter of the width.
    LayoutCase { "PitchOneSecondEachHalfSustain",  Page::pitchEnvelope,  { 1000, 1000, 1000, 0.5f, 1000 },
                 { { { 118.75f, 10 }, { 227.5f, 10 }, { 336.25f, 60.5f }, { 445, 111 } } } },
    // 317, 603, 167 and 2000 ms drawn: 3087 ms across the width.
    LayoutCase { "FilterLongReleaseScaledToTheWidth", Page::filterEnvelope, { 100, 500, 20, 0.25f, 10000 },
                 { { { 54.668f, 10 }, { 139.700f, 10 }, { 163.164f, 85.75f }, { 445, 111 } } } }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
// Reaching the handles.
namespace
{
struct ReachCase
{
    std::string name;
    std::array<float, 5> values; // normalised: attack, hold, decay, sustain, release
};

void PrintTo (const ReachCase& c, std::ostream* out)
{
    *out << c.name;
}

class HandleReach : public EnvelopesPage,
                    public ::testing::WithParamInterface<ReachCase>
{
public:
    void setVolumeEnvelope (const std::array<float, 5>& values)
    {
        for (int stage = 0; stage < Page::numStages; ++stage)
            parameter (Page::volumeEnvelope, stage).setValueNotifyingHost (values[(size_t) stage]);
    }

    /** Where a hand presses a handle: on its point; where handles share one point, on the
        handle's own side of it (the earliest left, the latest right). */
    static juce::Point<float> pressPoint (const Editor& editor, int index)
    {
        const auto& points = editor.getCurvePoints();
        auto point = points[(size_t) index];
        auto sharedWithEarlier = false, sharedWithLater = false;

        for (int other = 0; other < Editor::numHandles; ++other)
            if (other != index && points[(size_t) other].getDistanceFrom (point) < 1.0e-3f)
                (other < index ? sharedWithEarlier : sharedWithLater) = true;

        if (sharedWithLater)
            return point - juce::Point<float> (3.0f, 0.0f);

        return sharedWithEarlier ? point + juce::Point<float> (3.0f, 0.0f) : point;
    }

    /** Every point and the whole circle of every handle inside the drawn envelope. */
    static void expectEveryHandleInside (const Editor& editor)
    {
        const auto area = editor.getLocalBounds().toFloat().reduced (Editor::margin);
        const auto radius = Editor::Handle::getDiameter (Editor::handleSize, Editor::handleSize) * 0.5f;

        for (int i = 0; i < Editor::numHandles; ++i)
        {
            const auto point = editor.getCurvePoints()[(size_t) i];
            EXPECT_TRUE (area.expanded (1.0e-3f).contains (point)) << "handle " << i << " at " << point.toString();
            EXPECT_TRUE (editor.getLocalBounds().toFloat().contains (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (point)))
                << "handle " << i;
        }
    }
};

/** The stages that each handle writes. */
const std::vector<int> stagesOfHandle[] = {
    { Page::attackStage },
    { Page::holdStage },
    { Page::decayStage, Page::sustainStage },
    { Page::releaseStage },
};
} // namespace

// Pressed where it is drawn, as the window finds the component under the mouse, each handle is
// grabbed at every GUI size, and 25 screen pixels of drag move its own stages by a tenth (away
// from the end of the range where they are) and nothing else.
TEST_P (HandleReach, EveryHandleLiesInsideTheDrawnEnvelopeAndADragWhereItIsDrawnWritesItsStages)
{
    const auto& c = GetParam();
    auto& page = openPage();
    auto& window = *current;
    auto& editor = page.volumeEditor;
    window.setVisible (true); // as the host shows it: the window finds what lies under the mouse

    for (int size = 1; size <= 5; ++size)
    {
        window.scaleBox.setSelectedId (size, juce::sendNotificationSync);

        for (int i = 0; i < Editor::numHandles; ++i)
        {
            SCOPED_TRACE ("size " + std::to_string (size) + ", handle " + std::to_string (i));
            setVolumeEnvelope (c.values);
            expectEveryHandleInside (editor);

            // A real press lands on a whole pixel of the window.
            const auto press = window.getLocalPoint (&editor, pressPoint (editor, i)).roundToInt().toFloat();
            auto* grabbed = window.getComponentAt (press);
            ASSERT_EQ (grabbed, &editor.getHandle (i)) << "pressed at " << press.toString() << " in the window";

            std::array<float, 5> before {};
            for (int stage = 0; stage < Page::numStages; ++stage)
                before[(size_t) stage] = parameter (Page::volumeEnvelope, stage).getValue();

            const auto across = before[(size_t) stagesOfHandle[i].front()] < 0.5f ? 1.0f : -1.0f;
            const auto upwards = i == 2 ? (before[Page::sustainStage] < 0.5f ? 1.0f : -1.0f) : 0.0f;
            {
                MouseDrag drag (*grabbed, grabbed->getLocalPoint (&window, press));
                drag.byOnScreen (25.0f * across, -25.0f * upwards);
                drag.release();
            }

            for (int stage = 0; stage < Page::numStages; ++stage)
            {
                const auto& moved = stagesOfHandle[i];

                if (std::find (moved.begin(), moved.end(), stage) == moved.end())
                    EXPECT_NEAR (parameter (Page::volumeEnvelope, stage).getValue(), before[(size_t) stage], 1e-4f) << "stage " << stage;
                else
                    EXPECT_NEAR (parameter (Page::volumeEnvelope, stage).getValue(),
                                 before[(size_t) stage] + 0.1f * (stage == Page::sustainStage ? upwards : across), 0.01f)
                        << "stage " << stage;
            }

            expectEveryHandleInside (editor);
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Envelopes, HandleReach, ::testing::Values (
    ReachCase { "AllStagesAtZero",     { 0, 0, 0, 0.5f, 0 } },
    ReachCase { "AllStagesAtPointSix", { 0.6f, 0.6f, 0.6f, 0.6f, 0.6f } },
    ReachCase { "AllStagesAtOne",      { 1, 1, 1, 1, 1 } },
    ReachCase { "OneLongAttack",       { 1, 0, 0, 0.8f, 0 } },
    ReachCase { "OneLongRelease",      { 0.02f, 0, 0.05f, 0.3f, 1 } },
    ReachCase { "Mixed",               { 0.1f, 0.6f, 0.02f, 0.7f, 0.9f } }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
// Dragging a handle.
TEST_F (EnvelopesPage, ADragWritesTheEnvelopesFiveParametersAsOneGesture)
{
    set (Page::volumeEnvelope, Page::attackStage, 100.0f);
    set (Page::volumeEnvelope, Page::holdStage, 50.0f);
    set (Page::volumeEnvelope, Page::decayStage, 1000.0f);
    set (Page::volumeEnvelope, Page::sustainStage, 0.4f);
    set (Page::volumeEnvelope, Page::releaseStage, 300.0f);

    auto& page = openPage();
    std::vector<std::unique_ptr<ParameterLog>> logs, others;
    std::array<float, 5> before {};

    for (int stage = 0; stage < Page::numStages; ++stage)
    {
        before[(size_t) stage] = parameter (Page::volumeEnvelope, stage).getValue();
        logs.push_back (std::make_unique<ParameterLog> (parameter (Page::volumeEnvelope, stage)));
        others.push_back (std::make_unique<ParameterLog> (parameter (Page::pitchEnvelope, stage)));
    }

    auto& handle = page.volumeEditor.getHandle (2);
    {
        MouseDrag drag (handle, centreOf (handle));
        drag.byOnScreen (10.0f, -20.0f);
        drag.byOnScreen (15.0f, -30.0f);
        drag.release();
    }

    // One begin at the first step, one end at the release, for each of the five: a host
    // records one edit.
    for (int stage = 0; stage < Page::numStages; ++stage)
    {
        EXPECT_EQ (logs[(size_t) stage]->gestures, (std::vector<std::string> { "begin", "end" })) << "stage " << stage;
        EXPECT_GE (logs[(size_t) stage]->values, 2) << "every step writes";
        EXPECT_TRUE (others[(size_t) stage]->gestures.empty());
        EXPECT_EQ (others[(size_t) stage]->values, 0);
    }

    // 25 screen pixels across: decay + 0.1; 50 up: sustain + 0.2 (to a pixel, at the window's
    // scale); the other three as they were.
    EXPECT_NEAR (parameter (Page::volumeEnvelope, Page::decayStage).getValue(), before[2] + 0.1f, 0.01f);
    EXPECT_NEAR (parameter (Page::volumeEnvelope, Page::sustainStage).getValue(), 0.6f, 0.01f);
    EXPECT_NEAR (parameter (Page::volumeEnvelope, Page::attackStage).getValue(), before[0], 1e-4f);
    EXPECT_NEAR (parameter (Page::volumeEnvelope, Page::holdStage).getValue(), before[1], 1e-4f);
    EXPECT_NEAR (parameter (Page::volumeEnvelope, Page::releaseStage).getValue(), before[4], 1e-4f);

    // The knobs followed, and the handles rest on the values the parameters keep.
    EXPECT_NEAR (page.volumeSustainKnob.getValue(), parameter (Page::volumeEnvelope, Page::sustainStage).getValue(), 1e-6);
    EXPECT_EQ (handle.y, parameter (Page::volumeEnvelope, Page::sustainStage).getValue());
}

TEST_F (EnvelopesPage, APressWithoutMovementWritesNothing)
{
    auto& page = openPage();
    ParameterLog log (parameter (Page::filterEnvelope, Page::releaseStage));
    page.showEnvelope (Page::filterEnvelope);

    auto& handle = page.filterEditor.getHandle (3);
    MouseDrag press (handle, centreOf (handle));
    press.release();

    EXPECT_TRUE (log.gestures.empty());
    EXPECT_EQ (log.values, 0);
}

TEST_F (EnvelopesPage, ChangesFromElsewhereWaitForTheDragOfThatEnvelopeOnly)
{
    auto& page = openPage();
    auto& volume = page.volumeEditor;
    auto& handle = volume.getHandle (0);
    const auto attackBefore = handle.x;

    MouseDrag drag (handle, centreOf (handle));
    drag.byOnScreen (25.0f, 0.0f);
    const auto dragged = handle.x;
    EXPECT_NEAR (dragged, attackBefore + 0.1f, 0.01f);

    // Automation during the drag: this envelope's handles stay where the hand put them...
    parameter (Page::volumeEnvelope, Page::attackStage).setValueNotifyingHost (0.9f);
    parameter (Page::volumeEnvelope, Page::sustainStage).setValueNotifyingHost (0.8f);
    EXPECT_EQ (handle.x, dragged);
    EXPECT_NE (volume.getHandle (2).y, 0.8f);

    // ... while another envelope follows at once.
    parameter (Page::filterEnvelope, Page::attackStage).setValueNotifyingHost (0.9f);
    EXPECT_NEAR (page.filterEditor.getHandle (0).x, 0.9f, 1e-4f);

    // The release writes the dragged envelope: the hand wins, and handles and parameters agree.
    drag.release();

    const std::array<float, 5> handValues { volume.attack, volume.hold, volume.decay, volume.sustain, volume.release };

    for (int stage = 0; stage < Page::numStages; ++stage)
        EXPECT_NEAR (parameter (Page::volumeEnvelope, stage).getValue(), handValues[(size_t) stage], 1e-4f) << "stage " << stage;

    EXPECT_NEAR (handle.x, dragged, 1e-4f);
    EXPECT_EQ (volume.getHandle (2).y, parameter (Page::volumeEnvelope, Page::sustainStage).getValue());
}

namespace
{
struct HandleCase
{
    std::string name;
    int handle;
    std::vector<int> stages; // whose knob shows its value in place of its label
};

void PrintTo (const HandleCase& c, std::ostream* out)
{
    *out << c.name;
}

class HandleBubbles : public EnvelopesPage,
                      public ::testing::WithParamInterface<HandleCase>
{};
} // namespace

TEST_P (HandleBubbles, WhileDraggingTheKnobsOfTheHandleShowTheirValueInPlaceOfTheirLabels)
{
    const auto& c = GetParam();
    auto& page = openPage();
    page.showEnvelope (Page::pitchEnvelope);
    const auto knobs = page.getControls (Page::pitchEnvelope);
    juce::Label* labels[] = { &page.attackLabel, &page.holdLabel, &page.decayLabel, &page.sustainLabel, &page.releaseLabel };

    auto& handle = page.pitchEditor.getHandle (c.handle);
    MouseDrag drag (handle, centreOf (handle));
    drag.byOnScreen (20.0f, -20.0f);

    for (int stage = 0; stage < Page::numStages; ++stage)
    {
        const auto moved = std::find (c.stages.begin(), c.stages.end(), stage) != c.stages.end();
        EXPECT_EQ (labels[stage]->isVisible(), ! moved) << "stage " << stage;
        EXPECT_EQ (knobs[(size_t) stage]->getValuePopup() != nullptr, moved) << "stage " << stage;

        if (moved)
        {
            auto& knob = *knobs[(size_t) stage];
            EXPECT_EQ (knob.getValuePopup()->getText(), knob.getTextFromValue (knob.getValue()));
        }
    }

    drag.release();

    for (int stage = 0; stage < Page::numStages; ++stage)
    {
        EXPECT_TRUE (labels[stage]->isVisible()) << "stage " << stage;
        EXPECT_EQ (knobs[(size_t) stage]->getValuePopup(), nullptr) << "stage " << stage;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Handles, HandleBubbles, ::testing::Values (
    HandleCase { "Attack",         0, { Page::attackStage } },
    HandleCase { "Hold",           1, { Page::holdStage } },
    HandleCase { "DecayAndSustain", 2, { Page::decayStage, Page::sustainStage } },
    HandleCase { "Release",        3, { Page::releaseStage } }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
// The envelope buttons.
namespace
{
struct ButtonCase
{
    std::string name;
    juce::TextButton Page::*button;
    Page::Envelope envelope;
};

void PrintTo (const ButtonCase& c, std::ostream* out)
{
    *out << c.name;
}

class EnvelopeButton : public EnvelopesPage,
                       public ::testing::WithParamInterface<ButtonCase>
{};
} // namespace

TEST_P (EnvelopeButton, ShowsItsEnvelopeAndControlsAndHidesTheOthersLabelsStaying)
{
    const auto& c = GetParam();
    auto& page = openPage();
    auto& button = page.*c.button;

    button.triggerClick();
    ASSERT_TRUE (brolk::test::runPendingMessages());

    EXPECT_TRUE (button.getToggleState());

    for (auto* other : { &page.volumeButton, &page.pitchButton, &page.filterButton })
    {
        if (other != &button)
        {
            EXPECT_FALSE (other->getToggleState()) << other->getButtonText();
        }
    }

    for (int e = 0; e < Page::numEnvelopes; ++e)
    {
        const auto shown = e == c.envelope;
        EXPECT_EQ (page.getEditor ((Page::Envelope) e).isVisible(), shown) << "envelope " << e;

        for (auto* control : page.getControls ((Page::Envelope) e))
            EXPECT_EQ (control->isVisible(), shown) << "envelope " << e;
    }

    for (auto* label : { &page.attackLabel, &page.holdLabel, &page.decayLabel, &page.sustainLabel, &page.releaseLabel,
                         &page.velocityLabel, &page.amountLabel })
        EXPECT_TRUE (label->isVisible());

    // Each group lies where the others do.
    EXPECT_EQ (page.getControls ((Page::Envelope) c.envelope)[0]->getBounds(), juce::Rectangle<int> (569, 185, 60, 60));
    EXPECT_EQ (page.getControls ((Page::Envelope) c.envelope)[6]->getBounds(), juce::Rectangle<int> (1086, 61, 78, 181));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Buttons, EnvelopeButton, ::testing::Values (
    ButtonCase { "Volume", &Page::volumeButton, Page::volumeEnvelope },
    ButtonCase { "Pitch",  &Page::pitchButton,  Page::pitchEnvelope },
    ButtonCase { "Filter", &Page::filterButton, Page::filterEnvelope }),
    brolk::test::CaseName());
// clang-format on

TEST_F (EnvelopesPage, OpensOnTheVolumeEnvelopeWithItsButtonsStackedAroundTheMiddle)
{
    auto& page = openPage();

    EXPECT_TRUE (page.volumeButton.getToggleState());
    EXPECT_TRUE (page.volumeEditor.isVisible());
    EXPECT_FALSE (page.pitchEditor.isVisible());
    EXPECT_FALSE (page.filterAmountFader.isVisible());

    EXPECT_EQ (page.pitchButton.getBounds(), juce::Rectangle<int> (356, 122, 152, 60));
    EXPECT_EQ (page.volumeButton.getBounds().getY(), 62);
    EXPECT_EQ (page.filterButton.getBounds().getY(), 182);
    EXPECT_EQ (page.velocityLabel.getBounds(), juce::Rectangle<int> (949, 235, 100, 25));
    EXPECT_EQ (page.amountLabel.getBounds(), juce::Rectangle<int> (1066, 235, 118, 25));
}
