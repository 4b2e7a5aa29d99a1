// The built module's editor, idle, in a window that the host hides without closing it, as Ardour
// hides a plug-in's window when the user closes it (it unmaps its window and keeps the view),
// while the user works elsewhere and moves the pointer. Every timer of the module's JUCE that
// falls due wakes the host's UI thread: while a view is open the module hands the host's run loop
// the descriptor of its message queue, and each timer's message makes it readable. So the
// wake-ups tell from outside what the hidden editor still runs. JUCE would run two timers of its
// own for it: its check for repaints of the editor's window, every 10 ms (100 Hz where the
// display reports no refresh rate, as Xvfb does), and, while anything listens to every mouse
// move (each text editor does, for as long as it exists), the desktop's polling of the pointer,
// ten times a second and fifty while the pointer moves, a round trip to the X server each. A
// hidden editor runs neither, nor a timer of its own. It needs an X display (run under xvfb-run
// -a).

#include "DirectVst3Host.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace brolk::test;

/** What a hidden editor may cost the host's thread, in wake-ups a second, whatever the number
    of editors: what the instance runs without an editor (the parameter tree's timer, a few
    a second) is counted apart. A single 30 Hz timer, or JUCE's checks, exceed it. */
constexpr int hiddenWakeUpsPerSecond = 15;

constexpr int servedMs = 3000;

struct HiddenCase
{
    std::string name;
    int instances;
    int hidings; // the last one is measured
};

void PrintTo (const HiddenCase& c, std::ostream* out)
{
    *out << c.name;
}

class Vst3HiddenEditorWakeUps : public ::testing::TestWithParam<HiddenCase>
{};
} // namespace

TEST_P (Vst3HiddenEditorWakeUps, AHiddenIdleEditorWakesTheHostAtMostFifteenTimesASecondWhileThePointerMoves)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    XSession session;
    ASSERT_TRUE (session.isOpen()) << "the X server offers no XTEST extension";

    Vst3Module module;
    ASSERT_TRUE (module.isLoaded());
    std::vector<std::unique_ptr<ModuleInstance>> instances;

    for (int i = 0; i < GetParam().instances; ++i)
    {
        instances.push_back (std::make_unique<ModuleInstance> (module));
        ASSERT_TRUE (instances.back()->isReady());
    }

    HostRunLoop runLoop;

    // Served for a while, as the host's UI thread serves it while the user moves the pointer
    // about the screen elsewhere, away from every window.
    const auto wakeUpsWhileThePointerMoves = [&] {
        const auto before = runLoop.getWakeUps();

        for (int step = 0; step * 20 < servedMs; ++step)
        {
            const auto angle = (double) step * 0.1;
            session.movePointer ({ 1000 + (int) (100.0 * std::cos (angle)), 900 + (int) (60.0 * std::sin (angle)) });
            runLoop.serveFor (20);
        }

        return runLoop.getWakeUps() - before;
    };

    const auto openEditors = [&] {
        std::vector<std::unique_ptr<OpenEditor>> editors;

        for (size_t i = 0; i < instances.size(); ++i)
            editors.push_back (std::make_unique<OpenEditor> (session, *instances[i], runLoop, juce::Point<int> { 40 * (int) i, 0 }));

        return editors;
    };

    const auto map = [&runLoop] (std::vector<std::unique_ptr<OpenEditor>>& editors, bool shouldBeMapped) {
        for (auto& editor : editors)
            editor->setMapped (shouldBeMapped);

        runLoop.serveFor (500); // the module hears of it
    };

    // What the instances cost with their editors opened and closed again (the module serves
    // nothing through the host's loop then), then with them opened and hidden.
    auto editors = openEditors();

    for (auto& editor : editors)
        ASSERT_TRUE (editor->isOpen());

    editors.clear();
    runLoop.serveFor (200);
    const auto withoutEditor = wakeUpsWhileThePointerMoves();

    editors = openEditors();
    runLoop.serveFor (1000); // the first paint, and the pictures made for the size

    for (int hiding = 1; hiding < GetParam().hidings; ++hiding)
    {
        map (editors, false);
        map (editors, true);
    }

    map (editors, false);
    const auto hidden = wakeUpsWhileThePointerMoves();

    RecordProperty ("wakeUpsWithoutEditor", withoutEditor);
    RecordProperty ("wakeUpsHidden", hidden);

    EXPECT_LE (hidden - withoutEditor, hiddenWakeUpsPerSecond * servedMs / 1000)
        << "hidden, " << instances.size() << " editors woke the host's thread " << hidden << " times in " << servedMs
        << " ms while the pointer moved, the instances without them " << withoutEditor << " times";

    map (editors, true);
}

INSTANTIATE_TEST_SUITE_P (Hidden, Vst3HiddenEditorWakeUps,
                          ::testing::Values (HiddenCase { "OneEditor", 1, 1 }, HiddenCase { "OneEditorHiddenTheThirdTime", 1, 3 },
                                             HiddenCase { "TheEditorsOfTwoInstances", 2, 1 }),
                          brolk::test::RowName());
