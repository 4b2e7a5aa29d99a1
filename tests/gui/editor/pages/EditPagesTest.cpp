/*
 * Parameterised tests run against the edit panel that the EditorFixture opens, reached through
 * open().root.editPanel. PageControl takes a BindingCase that picks one slider on the sample,
 * envelopes or width page. It checks the slider's parameter, text suffix, two-way binding and
 * double-click reset. PageLabels walks a page's knob/label pairs and sends mouse enter and exit
 * through the page. AutomatedPage calls every page's parameterChanged on a separate thread while
 * counting allocations and locks, then runs the message loop until the change appears on screen.
 */
#include "editor/EditorFixture.h"

#include "engine/ParameterLayout.h"
#include "support/AllocationCounter.h"
#include "support/LockRecorder.h"

#include <thread>

// What the sample, envelopes and width pages share: every control bound to its parameter both
// ways, the label swap on hover, and parameter changes from any thread.
using brolk::test::EditorFixture;

namespace
{
using Editor = VornalisHalvorandAudioProcessorEditor;
using Panel = halvorand::gui::RemakeEditComponent;
using Envelopes = halvorand::gui::RemakeEnvelopesComponent;

// One row of the PageControl table: control maps the panel to the slider under test, parameterID
// is dereferenced at each lookup in the processor's parameter tree, and suffix is the exact text
// suffix the slider must show.
struct BindingCase
{
    std::string name;
    std::function<VDQSlider&(Panel&)> control;
    const juce::String* parameterID;
    const char* suffix;
};

// GoogleTest prints parameters with PrintTo in failure output; printing only the name keeps the
// std::function out of it.
void PrintTo (const BindingCase& c, std::ostream* out)
{
    *out << c.name;
}

class PageControl : public EditorFixture,
                    public ::testing::WithParamInterface<BindingCase>
{};

// clang-format off
template <VDQSlider halvorand::gui::RemakeSampleComponent::*member>
VDQSlider& onSamplePage (Panel& panel)   { return panel.samplePage.*member; }

// The pointer-to-member template argument turns each accessor into a plain function, so it
// converts to the std::function in BindingCase.
template <VDQSlider halvorand::gui::RemakeWidthComponent::*member>
VDQSlider& onWidthPage (Panel& panel)    { return panel.widthPage.*member; }

// column indexes the envelope's controls in the order Attack, Hold, Decay, Sustain, Release,
// Velocity, Amount, which is how the table below assigns columns 0 to 6.
template <Envelopes::Envelope envelope, int column>
VDQSlider& onEnvelopesPage (Panel& panel) { return *panel.envelopesPage.getControls (envelope)[column]; }
// clang-format on

using Sample = halvorand::gui::RemakeSampleComponent;
using Width = halvorand::gui::RemakeWidthComponent;
namespace ID = ParameterIDs;
} // namespace

TEST_P (PageControl, FollowsTheHostAndADragWritesItsParameterInsideAGesture)
{
    const auto& c = GetParam();
    auto& control = c.control (open().root.editPanel);
    auto* parameter = processor->getParameterTree().getParameter (*c.parameterID);
    // The assertion stops the test before the null parameter would be dereferenced in the later
    // checks.
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (control.getParameter(), parameter);
    EXPECT_EQ (control.getTextValueSuffix(), c.suffix);

    // The shared helper does the two-way check: host changes move the control, and a drag writes
    // the parameter inside a gesture.
    brolk::test::expectBoundBothWays (control, *parameter);
}

TEST_P (PageControl, ADoubleClickResetsItToTheParametersDefaultWithoutATextEditor)
{
    const auto& c = GetParam();
    auto& control = c.control (open().root.editPanel);
    auto* parameter = processor->getParameterTree().getParameter (*c.parameterID);

    // Moves the value far from its default so the reset is measurable. For example, a default of
    // 0.0 is set to 0.9, and a default of 0.8 is set to 0.1.
    parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.1f : 0.9f);
    // A synthetic left-button event with a click count of 2 at the control's centre, sent straight
    // to mouseDoubleClick.
    control.mouseDoubleClick (brolk::test::mouseEvent (control, control.getLocalBounds().getCentre().toFloat(), brolk::test::leftButton(), {}, 2));

    EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1e-4);
    // The reset must not open the slider's text value editor.
    EXPECT_EQ (control.getValueEditor(), nullptr);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (EditPages, PageControl, ::testing::Values (
    BindingCase { "SamplePitch",            onSamplePage<&Sample::pitchFader>,  &ID::samplePitch,  " st" },
    BindingCase { "SampleStart",            onSamplePage<&Sample::startKnob>,   &ID::sampleStart,  "%" },
    BindingCase { "SampleLength",           onSamplePage<&Sample::lengthKnob>,  &ID::sampleLength, "%" },
    BindingCase { "SampleIn",               onSamplePage<&Sample::inKnob>,      &ID::sampleIn,     "%" },
    BindingCase { "SampleOut",              onSamplePage<&Sample::outKnob>,     &ID::sampleOut,    "%" },
    BindingCase { "SampleLoop",             onSamplePage<&Sample::loopKnob>,    &ID::sampleLoop,   "%" },
    BindingCase { "SampleGlide",            onSamplePage<&Sample::glideKnob>,   &ID::sampleGlide,  "" },
    BindingCase { "VolumeAttack",   onEnvelopesPage<Envelopes::volumeEnvelope, 0>, &ID::envelopeVolumeAttack,   "" },
    BindingCase { "VolumeHold",     onEnvelopesPage<Envelopes::volumeEnvelope, 1>, &ID::envelopeVolumeHold,     "" },
    BindingCase { "VolumeDecay",    onEnvelopesPage<Envelopes::volumeEnvelope, 2>, &ID::envelopeVolumeDecay,    "" },
    BindingCase { "VolumeSustain",  onEnvelopesPage<Envelopes::volumeEnvelope, 3>, &ID::envelopeVolumeSustain,  "" },
    BindingCase { "VolumeRelease",  onEnvelopesPage<Envelopes::volumeEnvelope, 4>, &ID::envelopeVolumeRelease,  "" },
    BindingCase { "VolumeVelocity", onEnvelopesPage<Envelopes::volumeEnvelope, 5>, &ID::envelopeVolumeVelocity, "%" },
    BindingCase { "VolumeAmount",   onEnvelopesPage<Envelopes::volumeEnvelope, 6>, &ID::envelopeVolumeAmount,   "%" },
    BindingCase { "PitchAttack",    onEnvelopesPage<Envelopes::pitchEnvelope, 0>,  &ID::envelopePitchAttack,    "" },
    BindingCase { "PitchHold",      onEnvelopesPage<Envelopes::pitchEnvelope, 1>,  &ID::envelopePitchHold,      "" },
    BindingCase { "PitchDecay",     onEnvelopesPage<Envelopes::pitchEnvelope, 2>,  &ID::envelopePitchDecay,     "" },
    BindingCase { "PitchSustain",   onEnvelopesPage<Envelopes::pitchEnvelope, 3>,  &ID::envelopePitchSustain,   "" },
    BindingCase { "PitchRelease",   onEnvelopesPage<Envelopes::pitchEnvelope, 4>,  &ID::envelopePitchRelease,   "" },
    BindingCase { "PitchVelocity",  onEnvelopesPage<Envelopes::pitchEnvelope, 5>,  &ID::envelopePitchVelocity,  "%" },
    BindingCase { "PitchAmount",    onEnvelopesPage<Envelopes::pitchEnvelope, 6>,  &ID::envelopePitchAmount,    "%" },
    BindingCase { "FilterAttack",   onEnvelopesPage<Envelopes::filterEnvelope, 0>, &ID::envelopeFilterAttack,   "" },
    BindingCase { "FilterHold",     onEnvelopesPage<Envelopes::filterEnvelope, 1>, &ID::envelopeFilterHold,     "" },
    BindingCase { "FilterDecay",    onEnvelopesPage<Envelopes::filterEnvelope, 2>, &ID::envelopeFilterDecay,    "" },
    BindingCase { "FilterSustain",  onEnvelopesPage<Envelopes::filterEnvelope, 3>, &ID::envelopeFilterSustain,  "" },
    BindingCase { "FilterRelease",  onEnvelopesPage<Envelopes::filterEnvelope, 4>, &ID::envelopeFilterRelease,  "" },
    BindingCase { "FilterVelocity", onEnvelopesPage<Envelopes::filterEnvelope, 5>, &ID::envelopeFilterVelocity, "%" },
    BindingCase { "FilterAmount",   onEnvelopesPage<Envelopes::filterEnvelope, 6>, &ID::envelopeFilterAmount,   "%" },
    BindingCase { "WidthWidth",             onWidthPage<&Width::widthKnob>,     &ID::widthWidth,   "%" },
    BindingCase { "WidthTone",              onWidthPage<&Width::toneKnob>,      &ID::widthTone,    "%" }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
// The label swap: each control hides its own label while the mouse is over it.
namespace
{
struct PageCase
{
    std::string name;
    Panel::Tab tab;
    // Order matters: entry i is compared with the label of pair i.
    std::vector<std::string> labels; // the label of each control, in the page's order
};

void PrintTo (const PageCase& c, std::ostream* out)
{
    *out << c.name;
}

class PageLabels : public EditorFixture,
                   public ::testing::WithParamInterface<PageCase>
{};

// Sample, noise, filter, numTabs and anything else all fall through to the sample page, so only
// the sample, envelopes and width tabs give a page-specific list.
const std::vector<halvorand::gui::KnobLabelPair>& knobLabelsOf (Panel& panel, Panel::Tab tab)
{
    switch (tab)
    {
        case Panel::envelopesTab:
            return panel.envelopesPage.getKnobLabels();
        case Panel::widthTab:
            return panel.widthPage.getKnobLabels();
        case Panel::sampleTab:
        case Panel::noiseTab:
        case Panel::filterTab:
        case Panel::numTabs:
        default:
            return panel.samplePage.getKnobLabels();
    }
}

/** The one row of labels, once for each of the three envelopes' controls. */
std::vector<std::string> envelopeLabels()
{
    // Seven columns repeated for three envelopes gives 21 labels, matching the 21 envelope rows in
    // the PageControl table.
    const std::vector<std::string> columns { "Attack", "Hold", "Decay", "Sustain", "Release", "Velocity", "Amount" };
    std::vector<std::string> all;

    for (int envelope = 0; envelope < 3; ++envelope)
        all.insert (all.end(), columns.begin(), columns.end());

    return all;
}
} // namespace

TEST_P (PageLabels, HoveringAControlHidesItsLabelUntilTheMouseLeavesAndNothingElseDoes)
{
    const auto& c = GetParam();
    auto& panel = open().root.editPanel;
    auto& page = panel.getPage (c.tab);
    const auto& pairs = knobLabelsOf (panel, c.tab);
    // The sizes must match before either vector is indexed in the loop.
    ASSERT_EQ (pairs.size(), c.labels.size());

    for (size_t i = 0; i < pairs.size(); ++i)
    {
        // The pair holds its label through a more general pointer, so it is cast to reach getText.
        // A non-Label fails the assertion.
        auto* label = dynamic_cast<juce::Label*> (pairs[i].label);
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText().toStdString(), c.labels[i]);
        // The label must be a child of the page under test, not of some other container.
        EXPECT_EQ (label->getParentComponent(), &page);

        // The page hears its controls' mouse: it is their mouse listener.
        page.mouseEnter (brolk::test::mouseEvent (*pairs[i].knob, {}, {}, {}));
        // Streaming the label name makes the failing control identifiable in the output.
        EXPECT_FALSE (label->isVisible()) << c.labels[i];
        page.mouseExit (brolk::test::mouseEvent (*pairs[i].knob, {}, {}, {}));
        EXPECT_TRUE (label->isVisible()) << c.labels[i];
    }

    // Entering the page itself, rather than one of its knobs, must leave every label showing.
    page.mouseEnter (brolk::test::mouseEvent (page, {}, {}, {}));

    for (const auto& pair : pairs)
        EXPECT_TRUE (pair.label->isVisible());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (EditPages, PageLabels, ::testing::Values (
    PageCase { "Sample",    Panel::sampleTab,    { "Pitch", "Start", "Length", "In", "Out", "Loop", "Glide" } },
    PageCase { "Envelopes", Panel::envelopesTab, envelopeLabels() },
    PageCase { "Width",     Panel::widthTab,     { "Width", "Tone" } }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
// Automation reaches the pages on the audio thread: there they take no lock and allocate
// nothing, and what they change on screen changes on the message thread.
namespace
{
struct ThreadCase
{
    std::string name;
    const juce::String* parameterID;
    // Passed unconverted to parameterChanged, so sampleLoop 37.5 and widthMode 2.0 are real
    // values, not 0..1 positions.
    float value; // in the parameter's units
    std::function<bool (Panel&)> shown;
};

void PrintTo (const ThreadCase& c, std::ostream* out)
{
    *out << c.name;
}

class AutomatedPage : public EditorFixture,
                      public ::testing::WithParamInterface<ThreadCase>
{};
} // namespace

TEST_P (AutomatedPage, HearsTheChangeOnTheAudioThreadWithoutLockOrAllocationAndShowsItOnTheMessageThread)
{
    const auto& c = GetParam();
    auto& panel = open().root.editPanel;
    // Every page receives every ID, so pages that do not own the parameter must also stay free of
    // allocation and locks.
    juce::AudioProcessorValueTreeState::Listener* pages[] = { &panel.samplePage, &panel.envelopesPage, &panel.widthPage };

    // The counts start at 99 so that a thread which never records them fails the zero checks
    // instead of passing.
    std::size_t allocations = 99, locks = 99;
    // The counter and recorder are built on the audio thread before the calls and read before it
    // ends.
    std::thread audio ([&] {
        brolk::test::AllocationCounter counter;
        brolk::test::LockRecorder recorder;

        for (auto* page : pages)
            page->parameterChanged (*c.parameterID, c.value);

        allocations = counter.count();
        locks = recorder.count();
    });
    // The join must come before reading allocations and locks, which the thread writes.
    audio.join();

    EXPECT_EQ (allocations, 0u);

    // The lock count is only checked where the recorder reports that it can observe locks.
    if (brolk::test::LockRecorder::isAvailable())
    {
        EXPECT_EQ (locks, 0u);
    }

    // Straight after the join, with no message loop run, the screen must still show the old state.
    EXPECT_FALSE (c.shown (panel)) << "nothing moves off the message thread";
    // Pumps the message loop, with a limit of 2000, until the case's predicate sees the new value.
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return c.shown (panel); }, 2000));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (EditPages, AutomatedPage, ::testing::Values (
    ThreadCase { "SampleLoopMovesTheLoopMarker", &ID::sampleLoop, 37.5f,
                 [] (Panel& p) { return p.samplePage.waveformView.loopPosition == 37.5f; } },
    ThreadCase { "WidthModeSwitchesItsButton", &ID::widthMode, 2.0f,
                 [] (Panel& p) { return p.widthPage.mode3Button.getToggleState() && ! p.widthPage.mode1Button.getToggleState(); } },
    ThreadCase { "FilterSustainMovesItsHandle", &ID::envelopeFilterSustain, 0.75f,
                 [] (Panel& p) { return p.envelopesPage.filterEditor.getHandle (2).y == 0.75f; } }),
    brolk::test::CaseName());
// clang-format on
