/*
 * Tests the width page: its three mode buttons against the width-mode choice parameter, and the
 * stereo scope that the editor's tick fills from the engine's scope ring. The WidthPage fixture
 * opens the editor and adds helpers. mode() reaches the parameter, while buttonsOn and only
 * compare toggle states as three flags. playBlockAndTick runs one 512-sample block through the
 * processor and then calls editorTick, and ring copies the engine's ring the way the editor does.
 * Scope tests call prepareToPlay before playing any block and releaseResources at the end.
 */
#include "editor/EditorFixture.h"

#include "engine/ParameterLayout.h"
#include "support/MessageQueue.h"

// The width page: the three mode buttons and "Width - Mode", and the stereo scope fed by the
// editor's tick from the engine's scope ring.
using brolk::test::EditorFixture;

namespace
{
using Page = halvorand::gui::RemakeWidthComponent;
using Panel = halvorand::gui::RemakeEditComponent;

// Each test opens its own editor through open(), so pages and the scope start with no points
// written.
struct WidthPage : public EditorFixture
{
    Page& openPage() { return open().root.editPanel.widthPage; }

    juce::AudioParameterChoice& mode()
    {
        // The width mode is reached as a choice parameter, so tests can assign an index to it and
        // read getIndex back.
        return *dynamic_cast<juce::AudioParameterChoice*> (processor->getParameterTree().getParameter (ParameterIDs::widthMode));
    }

    /** Which of the three buttons are on. */
    static std::array<bool, 3> buttonsOn (Page& page)
    {
        return { page.mode1Button.getToggleState(), page.mode2Button.getToggleState(), page.mode3Button.getToggleState() };
    }

    // Builds the expected toggle pattern with one flag set, e.g. only (1) gives {false, true,
    // false}. The index must be 0 to 2.
    static std::array<bool, 3> only (int index)
    {
        std::array<bool, 3> on {};
        on[(size_t) index] = true;
        return on;
    }

    /** Plays the 808 for a block and lets the editor tick. */
    void playBlockAndTick (VornalisHalvorandAudioProcessorEditor& editor, bool noteOn)
    {
        // Two channels of 512 samples, the block size the scope tests pass to prepareToPlay, so
        // each tick appends 512 scope points.
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;

        // Note 48 on channel 1 at full velocity, placed at sample 0. A block played without it
        // carries no event, so the note goes on sounding from the earlier block.
        if (noteOn)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, 1.0f), 0);

        // Cleared so that the ring holds only what the engine wrote.
        block.clear();
        processor->processBlock (block, midi);
        editor.editorTick();
    }

    /** The engine's ring as the editor copies it. */
    juce::AudioBuffer<float> ring()
    {
        // The copy starts empty. If the engine was never prepared, it stays at 0 samples.
        juce::AudioBuffer<float> copy;
        processor->getEngine().copyScope (copy);
        return copy;
    }
};

struct ModeCase
{
    std::string name;
    juce::TextButton Page::*button;
    int index;
};

void PrintTo (const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ModeButton : public WidthPage,
                   public ::testing::WithParamInterface<ModeCase>
{};
} // namespace

TEST_P (ModeButton, WritesItsIndexToTheWidthModeAndIsTheOnlyOneOn)
{
    const auto& c = GetParam();
    auto& page = openPage();

    // Start from another mode, so that every click changes something.
    mode() = (c.index + 1) % 3;
    // For example, index 2 sets the mode to 0, so Mode 1 must be the only button on before the
    // click.
    ASSERT_EQ (buttonsOn (page), only ((c.index + 1) % 3));

    (page.*c.button).triggerClick();
    // triggerClick delivers the click through the message queue, so pending messages must run
    // before the parameter changes.
    ASSERT_TRUE (brolk::test::runPendingMessages());

    EXPECT_EQ (mode().getIndex(), c.index);
    // The choice's raw atomic value holds the index itself as a float, not a normalised value.
    EXPECT_EQ (processor->getParameterTree().getRawParameterValue (ParameterIDs::widthMode)->load(), (float) c.index);
    EXPECT_EQ (buttonsOn (page), only (c.index));
}

TEST_P (ModeButton, IsSwitchedOnByTheHostAndByTheStateANewEditorFinds)
{
    const auto& c = GetParam();
    // The mode is set before the page exists, so the first check tests what a newly built page
    // reads from the state.
    mode().setValueNotifyingHost (mode().convertTo0to1 ((float) c.index));

    auto& page = openPage();
    EXPECT_EQ (buttonsOn (page), only (c.index)) << "as the new page finds it";

    // (index + 2) % 3 always differs from index. For index 0 it gives 2.
    mode().setValueNotifyingHost (mode().convertTo0to1 ((float) ((c.index + 2) % 3)));
    EXPECT_EQ (buttonsOn (page), only ((c.index + 2) % 3)) << "automation on the message thread shows at once";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Modes, ModeButton, ::testing::Values (
    ModeCase { "Mode1", &Page::mode1Button, 0 },
    ModeCase { "Mode2", &Page::mode2Button, 1 },
    ModeCase { "Mode3", &Page::mode3Button, 2 }),
    brolk::test::CaseName());
// clang-format on

TEST_F (WidthPage, LaysOutTheButtonsKnobsAndScopeOnThePage)
{
    auto& page = openPage();

    EXPECT_EQ (page.mode1Button.getButtonText(), "Mode 1");
    EXPECT_EQ (page.mode2Button.getBounds(), juce::Rectangle<int> (447, 122, 152, 60));
    // The mode buttons are stacked 60 px apart, matching their 60 px height: 62, 122 and 182.
    EXPECT_EQ (page.mode1Button.getY(), 62);
    EXPECT_EQ (page.mode3Button.getY(), 182);
    EXPECT_EQ (page.widthKnob.getBounds(), juce::Rectangle<int> (687, 60, 60, 60));
    EXPECT_EQ (page.toneLabel.getBounds(), juce::Rectangle<int> (677, 211, 80, 25));
    EXPECT_EQ (page.scope.getBounds(), juce::Rectangle<int> (857, 63, 177, 177));
    EXPECT_EQ (page.scope.pointColour, juce::Colour (0xffff8080));
    EXPECT_EQ (page.scope.frameColour, juce::Colour (0xff484a54));
}

//==============================================================================
// The scope and the editor's tick.
TEST_F (WidthPage, TheTickAppendsTheEnginesScopeRingAsSideAndSum)
{
    auto& editor = open();
    auto& scope = editor.root.editPanel.widthPage.scope;
    // Without prepareToPlay the engine has no ring to copy (see the last test).
    processor->prepareToPlay (44100.0, 512);

    playBlockAndTick (editor, true);
    playBlockAndTick (editor, false);

    const auto copy = ring();
    ASSERT_EQ (copy.getNumSamples(), 512);
    ASSERT_GT (copy.getMagnitude (0, 0, 512), 0.01f) << "the 808 reached the ring";
    // Two ticks of 512 points each make 1024. The write index is also 1024, so nothing has wrapped
    // yet.
    EXPECT_EQ (scope.getNumPointsWritten(), 1024);
    EXPECT_EQ (scope.writeIndex, 1024);

    // The last tick appended the ring as it was after the second block.
    for (int i = 0; i < 512; ++i)
    {
        const auto l = copy.getSample (0, i), r = copy.getSample (1, i);
        // Channel 0 stores the side signal L − R and channel 1 the sum L + R. Points 512 to 1023
        // come from the second tick.
        ASSERT_EQ (scope.points.getSample (0, 512 + i), l - r) << i;
        ASSERT_EQ (scope.points.getSample (1, 512 + i), l + r) << i;
    }

    processor->releaseResources();
}

TEST_F (WidthPage, TheScopeIsFedWhicheverPageOrViewIsShown)
{
    auto& editor = open();
    auto& panel = editor.root.editPanel;
    auto& scope = panel.widthPage.scope;
    processor->prepareToPlay (44100.0, 512);

    // With the filter tab selected the width page is hidden, yet the tick still writes 512 points.
    panel.selectTab (Panel::filterTab);
    playBlockAndTick (editor, true);
    EXPECT_FALSE (panel.widthPage.isVisible());
    EXPECT_EQ (scope.getNumPointsWritten(), 512);

    // A collapsed editor leaves the scope not showing, and it is still fed.
    editor.setExpanded (false);
    playBlockAndTick (editor, false);
    EXPECT_FALSE (scope.isShowing());
    EXPECT_EQ (scope.getNumPointsWritten(), 1024);

    // Opening the page shows what the ticks gathered, at once.
    editor.setExpanded (true);
    panel.selectTab (Panel::widthTab);
    const auto image = brolk::test::snapshot (scope);
    // More than five pixels within 6 of the point colour means the gathered points were drawn on
    // the first snapshot.
    EXPECT_GT (brolk::test::countPixels (image, image.getBounds(), [&] (juce::Colour c) { return brolk::test::isNear (c, scope.pointColour, 6); }), 5);

    // A scope whose own flag is cleared is skipped.
    scope.setVisible (false);
    // With the scope's own visibility cleared, the tick skips it and the count stays at 1024.
    playBlockAndTick (editor, false);
    EXPECT_EQ (scope.getNumPointsWritten(), 1024);

    processor->releaseResources();
}

TEST_F (WidthPage, BeforeTheEngineHasRunTheScopeShowsNothing)
{
    auto& editor = open();
    auto& scope = editor.root.editPanel.widthPage.scope;

    // The ticks run with no processBlock and no prepareToPlay.
    for (int tick = 0; tick < 3; ++tick)
        editor.editorTick();

    EXPECT_EQ (ring().getNumSamples(), 0) << "an engine that was never prepared has no ring yet";
    EXPECT_EQ (scope.getNumPointsWritten(), 0);
}
