// Two instances of the built module with their editors open side by side, as a Linux DAW shows
// them: every view is given the host's one run loop (JUCE's own hosting does the same). When the
// user closes one editor, the other stays alive: its speaker goes on moving (the plug-in's
// timers are served) and a drag on one of its knobs reaches the host (its X events are served).
// It needs an X display with the XTEST extension (run under xvfb-run -a).

#include "DirectVst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
using namespace brolk::test;

// At the size at which the editor first opens ("Medium", 960 x 802): the speaker in the middle
// of the face, and the Heat knob below it, which sets the "Drive" parameter.
const juce::Rectangle<int> speakerArea { 448, 112, 300, 300 };
const juce::Point<int> heatKnob { 598, 462 };

/** How many of the speaker's pixels differ, at most, between its picture now and its pictures
    while the host serves its run loop for a while. Several pictures, because the rings come back
    to the same place every ten ticks of the speaker's timer. */
size_t speakerChangesWhileServed (const OpenEditor& editor, HostRunLoop& runLoop)
{
    const auto first = editor.capture (speakerArea);
    size_t changes = 0;

    for (int picture = 0; picture < 8; ++picture)
    {
        runLoop.serveFor (45);
        changes = std::max (changes, countChangedPixels (first, editor.capture (speakerArea)));
    }

    return changes;
}
} // namespace

TEST (Vst3EditorsOnOneRunLoop, ClosingOneLeavesTheOtherItsTimersAndItsMouse)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    XSession session;
    ASSERT_TRUE (session.isOpen()) << "the X server offers no XTEST extension";

    Vst3Module module;
    ASSERT_TRUE (module.isLoaded());
    ModuleInstance first (module), second (module);
    ASSERT_TRUE (first.isReady());
    ASSERT_TRUE (second.isReady());

    const auto drive = second.findParameter ("Drive");
    ASSERT_NE (drive, Steinberg::Vst::kNoParamId);

    HostRunLoop runLoop;
    auto firstEditor = std::make_unique<OpenEditor> (session, first, runLoop, juce::Point<int> { 0, 0 });
    const OpenEditor secondEditor (session, second, runLoop, { 960, 270 });
    ASSERT_TRUE (firstEditor->isOpen());
    ASSERT_TRUE (secondEditor.isOpen());
    ASSERT_EQ (secondEditor.getScreenBounds().getWidth(), 960) << "the editor opens at \"Medium\"";
    ASSERT_EQ (secondEditor.getScreenBounds().getHeight(), 802) << "the editor opens at \"Medium\"";

    runLoop.serveFor (500);
    ASSERT_GT (speakerChangesWhileServed (secondEditor, runLoop), 0u) << "the speaker moves while both editors are open";

    firstEditor.reset();

    EXPECT_GT (speakerChangesWhileServed (secondEditor, runLoop), 0u)
        << "the open editor's speaker stopped when the other editor closed: its timers are no longer served";

    const auto knob = secondEditor.getScreenBounds().getPosition() + heatKnob;
    drag (session, runLoop, knob, knob - juce::Point<int> { 0, 60 });

    const auto& edits = second.handler.edits;
    const auto driveRaised = [&] {
        return std::any_of (edits.begin(), edits.end(), [drive] (const auto& edit) { return edit.id == drive && edit.value > 0.1; });
    };

    EXPECT_TRUE (runLoop.serveUntil (driveRaised, 2000))
        << "a drag upwards on the Heat knob of the open editor did not raise \"Drive\": its mouse events are no longer served";
}
