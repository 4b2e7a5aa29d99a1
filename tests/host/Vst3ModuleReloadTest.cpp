// The built module loaded, let go of and loaded again in one process, as a DAW does when it
// closes a project and opens another: each time two instances, the editor of each opened and
// closed, a state loaded, the instances released and the module let go of, under another host
// name each time. A process may hold the module in a second host as well (a plug-in host that
// is itself a plug-in in the DAW); here that is JUCE's own hosting, which keeps every module it
// opened, and a reference to its factory, until JUCE shuts down. Then the module's factory
// outlives each of the host's loads, and each load gives it the host's context anew. When the
// other host lets go of its last instance first, the module's JUCE closes its connection to the
// X server, which resets itself if no other client is left.
// It needs an X display (run under xvfb-run -a).

#include "DirectVst3Host.h"

#include "support/TestNames.h"
#include "tools/vst3host/Vst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
using namespace brolk::test;
namespace Vst = Steinberg::Vst;

const juce::File binary { BROLK_VST3_BINARY };
const juce::File bundle = binary.getParentDirectory().getParentDirectory().getParentDirectory();

/** One load of the module under a host's name, and whether the controller calls that host
    back from inside a state load (Ardour's code reads the values itself and takes no call). */
struct HostLoad
{
    const char* hostName;
    bool toldInsideTheLoad;
};

// clang-format off
const HostLoad loadsInTurn[] {
    { "Ardour",    false },
    { "LiveTrax",  true  },
    { "Mixbus32C", false },
    { "Carla",     true  }
};
// clang-format on

/** What another host in the process (JUCE's hosting) does with the module meanwhile. */
enum class AnotherHost
{
    none,
    keepsAnInstance,   // for the whole test, and plays it at the end
    letGoOfAnInstance, // made and released before: the module's JUCE closed its X connection
};

struct ModuleHolders
{
    const char* name;
    AnotherHost anotherHost;
};

void PrintTo (const ModuleHolders& row, std::ostream* os) { *os << row.name; }

class Vst3ModuleReload : public ::testing::TestWithParam<ModuleHolders>
{};

/** The instance's Drive set, saved, moved elsewhere and loaded back as a host loads a preset;
    gives what the host then reads, and how often it was called back from inside the load. */
struct DriveLoad
{
    double readBack;
    long toldInsideTheLoad;
};

DriveLoad loadDrivePreset (ModuleInstance& instance)
{
    const auto drive = instance.findParameter ("Drive");

    if (drive == Vst::kNoParamId)
        return { -1.0, 0 };

    auto& controller = instance.getController();
    controller.setParamNormalized (drive, 0.75);
    const auto preset = instance.saveState();
    controller.setParamNormalized (drive, 0.1);
    instance.handler.clearRestarts();

    instance.loadState (preset);

    const auto restarts = instance.handler.getRestarts();
    return { controller.getParamNormalized (drive),
             (long) std::count_if (restarts.begin(), restarts.end(), [] (const RecordingComponentHandler::Restart& r) {
                 return r.insideSetComponentState;
             }) };
}
} // namespace

TEST_P (Vst3ModuleReload, EachLoadMakesInstancesAndEditorsThatKnowThatLoadsHost)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    constexpr double rate = 48000.0;
    std::unique_ptr<juce::AudioPluginInstance> elsewhere;

    if (GetParam().anotherHost != AnotherHost::none)
    {
        juce::String error;
        elsewhere = brolk::host::loadBundle (bundle, rate, 512, error);
        ASSERT_NE (elsewhere, nullptr) << error;

        if (GetParam().anotherHost == AnotherHost::letGoOfAnInstance)
            elsewhere.reset();
    }

    XSession session;
    ASSERT_NE (session.get(), nullptr) << "the host has no connection to the X server";

    for (const auto& load : loadsInTurn)
    {
        SCOPED_TRACE (load.hostName);

        Vst3Module module (load.hostName);
        ASSERT_TRUE (module.isLoaded());

        {
            ModuleInstance first (module), second (module);
            ASSERT_TRUE (first.isReady());
            ASSERT_TRUE (second.isReady());

            {
                HostRunLoop runLoop;
                const OpenEditor firstEditor (session, first, runLoop, { 0, 0 });
                const OpenEditor secondEditor (session, second, runLoop, { 960, 270 });
                EXPECT_TRUE (firstEditor.isOpen());
                EXPECT_TRUE (secondEditor.isOpen());
                runLoop.serveFor (300);
            }

            for (auto* instance : { &first, &second })
            {
                const auto loaded = loadDrivePreset (*instance);
                EXPECT_NEAR (loaded.readBack, 0.75, 1.0e-6) << "the host reads the loaded Drive back";
                EXPECT_EQ (loaded.toldInsideTheLoad, load.toldInsideTheLoad ? 1 : 0)
                    << "the controller knows the host of another load than this one";
            }
        }
    }

    if (elsewhere != nullptr)
    {
        const auto played = brolk::host::playNote (*elsewhere, 36, rate, 512, 0.5);
        EXPECT_TRUE (played.finite);
        EXPECT_GT (played.peak, 0.1f) << "the other host's instance no longer plays";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Holders, Vst3ModuleReload, ::testing::Values (
    ModuleHolders { "OnlyThisHost",                       AnotherHost::none },
    ModuleHolders { "KeptByAnotherHostToo",               AnotherHost::keepsAnInstance },
    ModuleHolders { "AfterAnotherHostLetGoOfItsInstance", AnotherHost::letGoOfAnInstance }),
    RowName {});
// clang-format on
