#include "editor/EditorFixture.h"

#include "engine/ParameterLayout.h"

// The sample page: "Off" for Loop and Glide at 0, the loop marker following "Sample - Loop",
// and a page that leaves the editor's render hand-over alone.
using brolk::test::EditorFixture;

namespace
{
using Page = halvorand::gui::RemakeSampleComponent;

struct OffCase
{
    std::string name;
    VDQSlider Page::*knob;
    const juce::String* parameterID;
    float someValue; // in the parameter's units
};

void PrintTo (const OffCase& c, std::ostream* out)
{
    *out << c.name;
}

class OffKnob : public EditorFixture,
                public ::testing::WithParamInterface<OffCase>
{};
} // namespace

TEST_P (OffKnob, ReadsOffAtZeroInItsBubbleAndAnOffTypedAnywhereSetsZero)
{
    const auto& c = GetParam();
    auto& page = open().root.editPanel.samplePage;
    auto& knob = page.*c.knob;
    auto* parameter = processor->getParameterTree().getParameter (*c.parameterID);

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.someValue));
    EXPECT_NE (knob.getTextFromValue (knob.getValue()), "Off");

    parameter->setValueNotifyingHost (0.0f);
    knob.updateValuePopup();
    ASSERT_NE (knob.getValuePopup(), nullptr);
    EXPECT_EQ (knob.getValuePopup()->getText(), "Off");
    knob.hideValuePopup();

    // The knob's own entry refuses letters, so "Off" cannot be typed there key by key (nor
    // pasted); the product opens no entry on a double-click anyway. Where the whole text
    // reaches the knob, it sets 0.
    knob.showValueEditor (brolk::test::mouseEvent (knob, knob.getLocalBounds().getCentre().toFloat(), brolk::test::leftButton(), {}, 2));
    ASSERT_NE (knob.getValueEditor(), nullptr);
    auto& entry = *knob.getValueEditor();
    entry.setText ({});
    entry.insertTextAtCaret ("Off");
    EXPECT_EQ (entry.getText(), "");

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.someValue));
    entry.setText ("Off", false);
    knob.textEditorReturnKeyPressed (entry);
    EXPECT_EQ (parameter->getValue(), 0.0f);
    EXPECT_EQ (knob.getValue(), 0.0);

    // A host's own text entry for the parameter: "Off" is 0 too.
    EXPECT_EQ (parameter->getValueForText ("Off"), 0.0f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (SamplePage, OffKnob, ::testing::Values (
    OffCase { "Loop",  &Page::loopKnob,  &ParameterIDs::sampleLoop,  25.0f },
    OffCase { "Glide", &Page::glideKnob, &ParameterIDs::sampleGlide, 150.0f }),
    brolk::test::CaseName());
// clang-format on

TEST_F (EditorFixture, TheLoopMarkerFollowsTheLoopAndANewPageShowsItAtOnce)
{
    auto* loop = processor->getParameterTree().getParameter (ParameterIDs::sampleLoop);
    loop->setValueNotifyingHost (loop->convertTo0to1 (40.0f));

    auto& view = open().root.editPanel.samplePage.waveformView;
    EXPECT_EQ (view.loopPosition, 40.0f) << "from the first paint, not from the first change";
    EXPECT_TRUE (view.showLoopMarker);

    loop->setValueNotifyingHost (loop->convertTo0to1 (12.5f));
    EXPECT_EQ (view.loopPosition, 12.5f);

    // Drawn where the loop starts.
    const auto image = brolk::test::snapshot (view);
    const auto x = juce::roundToInt (halvorand::gui::RemakeAudioVisualizerComponent::getLoopMarkerX (view.getWidth(), 12.5f));
    EXPECT_TRUE (brolk::test::isNear (image.getPixelAt (x, view.getHeight() / 2), juce::Colour (0xffd3d3d3), 40));
}

TEST_F (EditorFixture, TheSamplePageLaysOutItsControlsUnderTheWaveform)
{
    auto& page = open().root.editPanel.samplePage;

    EXPECT_EQ (page.waveformView.getBounds(), juce::Rectangle<int> (482, 49, 605, 121));
    EXPECT_EQ (page.pitchFader.getBounds(), juce::Rectangle<int> (415, 50, 78, 170));
    EXPECT_EQ (page.startKnob.getBounds(), juce::Rectangle<int> (510, 181, 60, 60));
    EXPECT_EQ (page.glideKnob.getBounds(), juce::Rectangle<int> (1010, 181, 60, 60));
    EXPECT_EQ (page.glideLabel.getBounds(), juce::Rectangle<int> (990, 231, 100, 25));
    EXPECT_EQ (page.pitchLabel.getBounds(), juce::Rectangle<int> (405, 231, 98, 25));
    EXPECT_EQ (page.sampleSelector.getBounds(), juce::Rectangle<int> (694, 138, 180, 30));
    EXPECT_TRUE (page.waveformView.showOutline);
    EXPECT_TRUE (page.waveformView.showBackground);
}

TEST_F (EditorFixture, ASamplePageGoingAwayLeavesTheEditorsRenderHandOverInPlace)
{
    auto& editor = open();
    ASSERT_TRUE (processor->onSampleRendered);

    // A page of its own on the same processor, built and destroyed while the editor lives.
    {
        Page page (processor->getParameterTree(), editor.controlFactory, *processor);
    }

    EXPECT_TRUE (processor->onSampleRendered) << "the editor still gets its renders";

    // And they arrive: a shorter sample region shows fewer buckets on the editor's page.
    const auto before = editor.root.editPanel.samplePage.waveformView.channels[0].buckets.size();
    auto* length = processor->getParameterTree().getParameter (ParameterIDs::sampleLength);
    length->setValueNotifyingHost (0.25f);
    ASSERT_TRUE (processor->getEngine().getSamplerEngine().waitForPendingRender());
    EXPECT_TRUE (brolk::test::runMessageLoopUntil (
        [&] { return editor.root.editPanel.samplePage.waveformView.channels[0].buckets.size() < before; }, 5000));
}

TEST_F (EditorFixture, ReleasingTheWaveformAfterThePreviewEndedChangesNothing)
{
    auto& page = open().root.editPanel.samplePage;
    auto& keys = processor->getEngine().getSamplerEngine().keyboardState;
    auto raised = 0;
    page.onPreviewNotePlayed = [&raised] { ++raised; };

    auto& view = page.waveformView;
    view.mouseDown (brolk::test::mouseEvent (view, { 40.0f, 40.0f }, brolk::test::leftButton(), { 40.0f, 40.0f }));
    EXPECT_TRUE (keys.isNoteOn (1, 60));
    EXPECT_EQ (raised, 1);

    // The note ended on its own (another part of the program let it go): the release is
    // still sent, and the keyboard ignores it.
    keys.noteOff (1, 60, 1.0f);
    view.mouseUp (brolk::test::mouseEvent (view, { 40.0f, 40.0f }, {}, { 40.0f, 40.0f }));
    EXPECT_FALSE (keys.isNoteOn (1, 60));
    EXPECT_EQ (raised, 1);
}
