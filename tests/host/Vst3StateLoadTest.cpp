// A preset of the host's loaded into the built module as a host loads it: the component's
// setState, then the edit controller's setComponentState. Some hosts hold a lock around the
// load that their restartComponent takes too (Ardour 7.3 does, and its window then stops for
// good); this host records each call and refuses the ones made from inside setComponentState.
// With the editor open, the host's thread serves the plug-in's messages, and the controller
// tells the host of the loaded values once the call has returned. Without an editor the
// plug-in has no later moment on the host's thread, and the host is told as before; either
// way it is told once, on its own thread, and reads the loaded values.

#include "DirectVst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace brolk::test;
namespace Vst = Steinberg::Vst;

bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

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

    /** Saves the preset, moves on, clears the handler's record and loads the preset again. */
    void run()
    {
        auto& controller = instance.getController();
        controller.setParamNormalized (drive, 0.75);
        controller.setParamNormalized (metal, 0.4);
        const auto preset = instance.saveState();

        controller.setParamNormalized (drive, 0.1);
        controller.setParamNormalized (metal, 0.9);
        instance.handler.restarts.clear();

        instance.loadState (preset);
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
        const auto& restarts = instance.handler.restarts;
        return std::count_if (restarts.begin(), restarts.end(), [] (const RecordingComponentHandler::Restart& r) {
            return (r.flags & Vst::kParamValuesChanged) != 0 && r.thread == std::this_thread::get_id();
        });
    }

    ModuleInstance& instance;
    const Vst::ParamID drive, metal;
};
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

    for (const auto& restart : instance.handler.restarts)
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
