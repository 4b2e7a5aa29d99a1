// A preset of the host's loaded into the built module as a host loads it: the component's
// setState, then the edit controller's setComponentState. Some hosts hold a lock around the
// load that their restartComponent takes too (Ardour 7.3 does, and its window then stops for
// good); this host records each call and refuses the ones made from inside setComponentState.
// While a view is attached to the host's run loop, the host's thread serves the plug-in's
// messages, and the controller tells the host of the loaded values once the call has returned.
// Without an attached view (never opened, closed but kept, released) the plug-in has no later
// moment on the host's thread, and the host is told as before; either way it is told once, on
// its own thread, and reads the loaded values. Ardour reads every value itself once the load's
// setComponentState has returned kResultOk, so there the controller makes no such call at all,
// whatever the editor does; outside a load (Ardour brings a new instance's controller to the
// component's state) it still tells Ardour, which holds no lock then. The same holds for the
// hosts built from Ardour's code under other names (Mixbus, Mixbus32C): each names itself
// through its host context as its build's program name. Any other name is told as before.

#include "DirectVst3Host.h"

#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

namespace
{
using namespace brolk::test;
namespace Vst = Steinberg::Vst;

/** Two parameters away from their defaults in a preset, then elsewhere before it is loaded. */
struct PresetLoad
{
    explicit PresetLoad (ModuleInstance& instanceToUse)
        : instance (instanceToUse),
          drive (instance.findParameter ("Drive")),
          metal (instance.findParameter ("Metal"))
    {
    }

    bool hasParameters() const { return drive != Vst::kNoParamId && metal != Vst::kNoParamId; }

    /** Saves the preset, moves on, clears the handler's record and loads the preset again;
        gives what setComponentState returned. */
    Steinberg::tresult run()
    {
        auto& controller = instance.getController();
        controller.setParamNormalized (drive, 0.75);
        controller.setParamNormalized (metal, 0.4);
        const auto preset = instance.saveState();

        controller.setParamNormalized (drive, 0.1);
        controller.setParamNormalized (metal, 0.9);
        instance.handler.clearRestarts();

        return instance.loadState (preset);
    }

    /** What the host reads back: the preset's values. */
    void expectTheLoadedValues() const
    {
        EXPECT_NEAR (instance.getController().getParamNormalized (drive), 0.75, 1.0e-6);
        EXPECT_NEAR (instance.getController().getParamNormalized (metal), 0.4, 1.0e-6);
    }

    /** How often the host was told that the values changed, on its own thread. */
    long toldOfTheValues() const
    {
        const auto restarts = instance.handler.getRestarts();
        return std::count_if (restarts.begin(), restarts.end(), [] (const RecordingComponentHandler::Restart& r) {
            return (r.flags & Vst::kParamValuesChanged) != 0 && r.thread == std::this_thread::get_id();
        });
    }

    /** How often the host was called back from inside setComponentState. */
    long toldInsideTheLoad() const
    {
        const auto restarts = instance.handler.getRestarts();
        return std::count_if (restarts.begin(), restarts.end(), [] (const RecordingComponentHandler::Restart& r) {
            return r.insideSetComponentState;
        });
    }

    /** How often the host was called back on a thread that is not its own. */
    long toldOnAnotherThread() const
    {
        const auto restarts = instance.handler.getRestarts();
        return std::count_if (restarts.begin(), restarts.end(), [] (const RecordingComponentHandler::Restart& r) {
            return r.thread != std::this_thread::get_id();
        });
    }

    ModuleInstance& instance;
    const Vst::ParamID drive, metal;
};

/** What the host has done with the plug-in's editor when the preset is loaded, and after. */
enum class Editor
{
    neverOpened,
    open,                       // attached to the host's run loop
    removedButKept,             // the host closed the window and keeps the view to show it again
    removedButKeptThenReleased, // loaded while kept, and the view let go of right after
    released,                   // opened, then closed and let go of
    removedWhileTheCallWaits    // removed right after the load, before the host's loop ran again
};

struct EditorCase
{
    const char* name;
    Editor editor;
    bool toldAfterTheLoad; // else from inside the load, as a host without a run loop attached is told
};

/** An instance of the module in a host of that name, with its editor in the row's state when
    the preset is loaded. */
struct LoadWithEditor
{
    LoadWithEditor (const juce::String& hostName, Editor editorState)
        : module (hostName), state (editorState)
    {
    }

    /** Opens and closes the editor as the row says, loads the preset, and gives what
        setComponentState returned. */
    Steinberg::tresult loadPreset()
    {
        if (state != Editor::neverOpened)
        {
            editor = std::make_unique<OpenEditor> (session, instance, runLoop, juce::Point<int> { 0, 0 });
            runLoop.serveFor (200);

            if (state == Editor::removedButKept || state == Editor::removedButKeptThenReleased)
                editor->removeView();
            else if (state == Editor::released)
                editor->releaseView();
        }

        const auto result = load.run();

        if (state == Editor::removedWhileTheCallWaits)
            editor->removeView();
        else if (state == Editor::removedButKeptThenReleased)
            editor->releaseView();

        return result;
    }

    /** Gives the host's loop, and any thread of the plug-in's own, the time to make a call that
        is still to come. */
    void letLaterCallsCome()
    {
        runLoop.serveUntil ([this] { return load.toldOfTheValues() > 0; }, 2000);
        runLoop.serveFor (300);
    }

    XSession session;
    Vst3Module module;
    ModuleInstance instance { module };
    PresetLoad load { instance };
    HostRunLoop runLoop;
    std::unique_ptr<OpenEditor> editor;
    const Editor state;
};

bool opensAnEditor (Editor state) { return state != Editor::neverOpened; }

void PrintTo (const EditorCase& row, std::ostream* os) { *os << row.name; }

class Vst3StateLoadWithTheEditor : public ::testing::TestWithParam<EditorCase>
{};

/** A host's name, as its IHostApplication::getName gives it. */
struct HostName
{
    const char* name;
};

void PrintTo (const HostName& host, std::ostream* os) { *os << host.name; }

/** A host's name and the editor's state. */
using NamedHostCase = std::tuple<HostName, EditorCase>;

class Vst3StateLoadInArdour : public ::testing::TestWithParam<NamedHostCase>
{};

class Vst3StateLoadInOtherHosts : public ::testing::TestWithParam<const char*>
{};

// Ardour 7.3 names itself so (its IHostApplication::getName gives its program name).
constexpr const char* ardour = "Ardour";

// The program names of the builds of Ardour's code when Ardour 7.3 was made, which share its
// VST3 host: Ardour's own and Harrison's Mixbus and Mixbus32C (Ardour's build scripts,
// tools/linux_packaging/build --mixbus and --mixbus32c).
constexpr HostName hostsOnArdoursCode[] { { ardour }, { "Mixbus" }, { "Mixbus32C" } };

std::string namedHostCaseName (const ::testing::TestParamInfo<NamedHostCase>& row)
{
    return spelledOut (std::get<0> (row.param).name) + std::get<1> (row.param).name;
}
} // namespace

TEST (Vst3StateLoad, WithTheEditorOpenTheHostIsToldOfTheLoadedValuesAfterSetComponentStateReturns)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    XSession session;
    ASSERT_NE (session.get(), nullptr);

    Vst3Module module;
    ASSERT_TRUE (module.isLoaded());
    ModuleInstance instance (module);
    ASSERT_TRUE (instance.isReady());
    PresetLoad load (instance);
    ASSERT_TRUE (load.hasParameters());

    HostRunLoop runLoop;
    const OpenEditor editor (session, instance, runLoop, { 0, 0 });
    ASSERT_TRUE (editor.isOpen());
    runLoop.serveFor (200);

    load.run();
    load.expectTheLoadedValues();
    runLoop.serveUntil ([&] { return load.toldOfTheValues() > 0; }, 2000);
    runLoop.serveFor (100);

    EXPECT_EQ (load.toldOfTheValues(), 1) << "the host is told once of the loaded values, on its own thread";

    for (const auto& restart : instance.handler.getRestarts())
        EXPECT_FALSE (restart.insideSetComponentState)
            << "restartComponent (flags " << restart.flags << ") was called from inside setComponentState, where the host holds its lock";
}

TEST (Vst3StateLoad, WithoutAnEditorTheHostIsStillToldOfTheLoadedValuesOnItsOwnThread)
{
    Vst3Module module;
    ASSERT_TRUE (module.isLoaded());
    ModuleInstance instance (module);
    ASSERT_TRUE (instance.isReady());
    PresetLoad load (instance);
    ASSERT_TRUE (load.hasParameters());

    load.run();

    load.expectTheLoadedValues();
    EXPECT_EQ (load.toldOfTheValues(), 1) << "the host is told once of the loaded values, on its own thread";
}

TEST_P (Vst3StateLoadWithTheEditor, TheHostIsToldOnceOnItsOwnThread)
{
    if (opensAnEditor (GetParam().editor) && ! hasDisplay())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    LoadWithEditor host ({}, GetParam().editor);
    ASSERT_TRUE (host.instance.isReady());
    ASSERT_TRUE (host.load.hasParameters());

    host.loadPreset();
    host.load.expectTheLoadedValues();
    host.letLaterCallsCome();

    EXPECT_EQ (host.load.toldOfTheValues(), 1) << "the host is told once of the loaded values, on its own thread";
    EXPECT_EQ (host.load.toldOnAnotherThread(), 0) << "the host was called on a thread of the plug-in's own";

    if (GetParam().toldAfterTheLoad)
        EXPECT_EQ (host.load.toldInsideTheLoad(), 0) << "the host's run loop was attached: it is told once setComponentState has returned";
    else
        EXPECT_EQ (host.load.toldInsideTheLoad(), 1) << "no host run loop was attached: the host is told at once";
}

INSTANTIATE_TEST_SUITE_P (Editor, Vst3StateLoadWithTheEditor,
                          ::testing::Values (EditorCase { "Open", Editor::open, true },
                                             EditorCase { "RemovedButKept", Editor::removedButKept, false },
                                             EditorCase { "RemovedButKeptThenReleased", Editor::removedButKeptThenReleased, false },
                                             EditorCase { "Released", Editor::released, false },
                                             EditorCase { "RemovedWhileTheCallWaits", Editor::removedWhileTheCallWaits, true }),
                          RowName {});

TEST_P (Vst3StateLoadInArdour, NoCallFromInsideTheLoadAndArdourReadsTheValuesItself)
{
    const auto& [hostName, editorCase] = GetParam();

    if (opensAnEditor (editorCase.editor) && ! hasDisplay())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    LoadWithEditor host (hostName.name, editorCase.editor);
    ASSERT_TRUE (host.instance.isReady());
    ASSERT_TRUE (host.load.hasParameters());

    const auto result = host.loadPreset();

    // Ardour reads every value right after setComponentState returns, when it returns
    // kResultOk; otherwise it syncs the controller once more and reads nothing.
    EXPECT_EQ (result, Steinberg::kResultOk) << "Ardour reads the loaded values only after a setComponentState that returns kResultOk";
    host.load.expectTheLoadedValues();
    host.runLoop.serveFor (300);

    EXPECT_EQ (host.load.toldInsideTheLoad(), 0) << "Ardour was called from inside setComponentState, where its preset loader holds the lock that restartComponent takes";
    EXPECT_EQ (host.load.toldOnAnotherThread(), 0) << "Ardour was called on a thread of the plug-in's own";
}

INSTANTIATE_TEST_SUITE_P (Host, Vst3StateLoadInArdour,
                          ::testing::Combine (::testing::ValuesIn (hostsOnArdoursCode),
                                              ::testing::Values (EditorCase { "NeverOpened", Editor::neverOpened, false },
                                                                 EditorCase { "OpenedAndClosed", Editor::released, false },
                                                                 EditorCase { "Open", Editor::open, false })),
                          namedHostCaseName);

TEST_P (Vst3StateLoadInOtherHosts, TheHostIsToldFromInsideTheLoadAsJuceTellsIt)
{
    // Without an editor the plug-in has no later moment on the host's thread: the host is told
    // from inside setComponentState, as JUCE tells every host.
    LoadWithEditor host (GetParam(), Editor::neverOpened);
    ASSERT_TRUE (host.instance.isReady());
    ASSERT_TRUE (host.load.hasParameters());

    host.loadPreset();

    host.load.expectTheLoadedValues();
    EXPECT_EQ (host.load.toldOfTheValues(), 1) << "the host is told once of the loaded values, on its own thread";
    EXPECT_EQ (host.load.toldInsideTheLoad(), 1) << "the host is told at once, as JUCE tells it";
}

// LiveTrax is built from Ardour's code of a later year, whose VST3 host takes no lock that a
// call from inside a load needs; Carla is a plug-in host that may itself run inside Ardour.
INSTANTIATE_TEST_SUITE_P (Host, Vst3StateLoadInOtherHosts, ::testing::Values ("LiveTrax", "Carla"), TextName {});

TEST (Vst3StateLoad, InArdourANewInstanceStillTellsTheHostOfItsValuesOutsideALoad)
{
    // Ardour makes an instance, sets its handler, and then brings the controller to the
    // component's state: it holds no lock, and reads the values only when it is told.
    Vst3Module module (ardour);
    ModuleInstance instance (module);
    ASSERT_TRUE (instance.isReady());
    PresetLoad load (instance);
    instance.handler.clearRestarts();

    instance.synchroniseController();

    EXPECT_EQ (load.toldOfTheValues(), 1) << "Ardour is told once of the values a new instance starts with, on its own thread";
}
