// The built module's editor, idle, in a window that the host hides without closing it, as Ardour
// hides a plug-in's window when the user closes it (it unmaps its window and keeps the view).
// Every timer of the module's JUCE that falls due wakes the host's UI thread: while a view is
// open the module hands the host's run loop the descriptor of its message queue, and each
// timer's message makes it readable. So the wake-ups tell from outside what the hidden editor
// still runs. What JUCE runs for any window of its own may stay: its check for repaints, every
// 10 ms (100 Hz where the display reports no refresh rate, as Xvfb does; JUCE counts a timer's
// period from when its last message was sent, so it runs a little faster, about 106 a second
// here). A progress bar that animates while nothing shows it adds 33 a second. (The carets of
// the knobs' text editors, which blink in step, add only about 3 wake-ups a second, too few to
// tell here: the GUI tests count them in the editor's tree.) It needs an X display (run under
// xvfb-run -a).

#include "DirectVst3Host.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace brolk::test;

/** JUCE's check for repaints of a window runs at most every this many milliseconds. */
constexpr int repaintCheckPeriodMs = 10;
} // namespace

TEST (Vst3HiddenEditorWakeUps, AHiddenIdleEditorWakesTheHostNoMoreOftenThanItsWindowsCheckForRepaints)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    XSession session;
    ASSERT_TRUE (session.isOpen()) << "the X server offers no XTEST extension";

    Vst3Module module;
    ASSERT_TRUE (module.isLoaded());
    ModuleInstance instance (module);
    ASSERT_TRUE (instance.isReady());

    HostRunLoop runLoop;
    constexpr int servedMs = 3000;

    // Served for a while, as the host's UI thread serves it while the user works elsewhere.
    const auto wakeUpsWhileServed = [&runLoop] {
        const auto before = runLoop.getWakeUps();
        runLoop.serveFor (servedMs);
        return runLoop.getWakeUps() - before;
    };

    // What the instance costs with its editor opened and closed again (the module serves nothing
    // through the host's loop then), then with it opened and hidden.
    auto editor = std::make_unique<OpenEditor> (session, instance, runLoop, juce::Point<int> { 0, 0 });
    ASSERT_TRUE (editor->isOpen());
    editor.reset();
    runLoop.serveFor (200);
    const auto withoutEditor = wakeUpsWhileServed();

    editor = std::make_unique<OpenEditor> (session, instance, runLoop, juce::Point<int> { 0, 0 });
    ASSERT_TRUE (editor->isOpen());
    runLoop.serveFor (1000); // the first paint, and the pictures made for the size

    editor->setMapped (false);
    runLoop.serveFor (500); // the module hears of it and stops what it runs for the window
    const auto hidden = wakeUpsWhileServed();

    RecordProperty ("wakeUpsWithoutEditor", withoutEditor);
    RecordProperty ("wakeUpsHidden", hidden);

    // A machine that runs late merges timers' messages and wakes less often, never more; a
    // sixth more than the window's check at its period leaves room for JUCE's early timer and
    // an X event or two, not for another timer of 30 Hz.
    constexpr int windowsCheck = servedMs / repaintCheckPeriodMs;
    EXPECT_LE (hidden - withoutEditor, windowsCheck + windowsCheck / 6)
        << "the hidden editor woke the host's thread " << hidden << " times in " << servedMs << " ms, the instance without it "
        << withoutEditor << " times; JUCE's check for repaints of the editor's window accounts for about " << windowsCheck
        << ": other timers run in an editor that cannot be seen";

    editor->setMapped (true);
    runLoop.serveFor (200);
}
