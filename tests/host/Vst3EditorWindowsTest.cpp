// The built module's editor closed by the host while a window that the editor opened is still on
// the screen (a file chooser, a menu, an alert, a message), as a user leaves one when closing the
// plug-in's window: the window goes with the editor, unanswered, and the host then deletes the
// instance and unloads the module (removing the plug-in, closing the project, quitting) without
// a crash. It needs an X display with the XTEST extension (run under xvfb-run -a). Built as
// run_host_leak_check builds the module (build-asan, BROLK_HOST_LEAK_CHECK=1), it also finds
// faults and leaks.

#include "DirectVst3Host.h"
#include "EditorPlaces.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <iostream>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>

namespace
{
using namespace brolk::test;
using namespace brolk::test::editorPlaces;

juce::String describe (Display* display, const std::set<unsigned long>& windows)
{
    juce::StringArray described;

    for (auto window : windows)
        described.add (screenBounds (display, window).toString());

    return described.joinIntoString ("; ");
}

/** What the module is given before its editor opens. */
enum class Setting
{
    none,
    manualInstalled, // the manual where the install step puts it, and no program on the PATH
};

struct WindowCase
{
    std::string name;
    std::vector<Click> clicks;
    Setting setting = Setting::none;
};

void PrintTo (const WindowCase& c, std::ostream* out)
{
    *out << c.name;
}

/** The global applications folder as the module sees it under the test's data root. */
juce::File installedManual()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {}))
        .getChildFile ("programs/Vornalis/Vornalis Brolk/Vornalis Brolk Manual.pdf");
}

/** Sets an environment variable for its lifetime. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToSet, const juce::String& value)
        : name (nameToSet)
    {
        if (const auto* old = std::getenv (name))
            previous = juce::String (old);

        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<juce::String> previous;
};

/** Waits, without serving the host's run loop (no view is attached any more: the module serves
    itself), until the condition holds or the time is up. */
bool waitUntil (const std::function<bool()>& condition, int mostMilliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (mostMilliseconds);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return true;
}

class Vst3EditorWindows : public ::testing::TestWithParam<WindowCase>
{};
} // namespace

TEST_P (Vst3EditorWindows, GoWithTheEditorAndTheInstanceAndTheModuleGoWithoutACrash)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    XSession session;
    ASSERT_TRUE (session.isOpen()) << "the X server offers no XTEST extension";
    auto* display = session.get();

    // Without a program for PDF files: an empty folder is the whole PATH.
    const juce::TemporaryFile emptyFolder;
    ASSERT_TRUE (emptyFolder.getFile().createDirectory());
    std::optional<ScopedEnvironment> path;
    const auto manual = installedManual();

    if (GetParam().setting == Setting::manualInstalled)
    {
        ASSERT_TRUE (manual.getParentDirectory().createDirectory());
        ASSERT_TRUE (manual.replaceWithText ("%PDF-1.4\n%%EOF\n"));
        path.emplace ("PATH", emptyFolder.getFile().getFullPathName());
    }
    else
    {
        manual.deleteFile();
    }

    auto module = std::make_unique<Vst3Module>();
    ASSERT_TRUE (module->isLoaded());
    auto instance = std::make_unique<ModuleInstance> (*module);
    ASSERT_TRUE (instance->isReady());

    const auto before = shownTopLevelWindows (display);
    HostRunLoop runLoop;
    auto editor = std::make_unique<OpenEditor> (session, *instance, runLoop, juce::Point<int> { 0, 0 });
    ASSERT_TRUE (editor->isOpen());
    ASSERT_EQ (editor->getScreenBounds().getWidth(), 960) << "the editor opens at \"Medium\"";

    runLoop.serveFor (500); // the first paint
    std::set<unsigned long> beforeLastClick;

    const auto failed = clickInTurn (session, runLoop, *editor, GetParam().clicks, beforeLastClick);
    ASSERT_FALSE (failed.has_value()) << *failed;

    // The window that the last click opens.
    ASSERT_TRUE (runLoop.serveUntil ([&] { return ! newWindows (display, beforeLastClick).empty(); }, 3000))
        << "no " << GetParam().name << " opened on the screen";
    runLoop.serveFor (200);

    editor.reset();

    EXPECT_TRUE (waitUntil ([&] { return newWindows (display, before).empty(); }, 2000))
        << "windows opened by the editor stayed on the screen after the host closed it: "
        << describe (display, newWindows (display, before));

    instance.reset();
    module.reset();

    EXPECT_TRUE (newWindows (display, before).empty()) << "a window stayed on the screen after the module was unloaded";
}

INSTANTIATE_TEST_SUITE_P (
    OpenWhenTheHostClosesTheEditor, Vst3EditorWindows,
    ::testing::Values (WindowCase { "TheSampleChooser", { sampleName } },
                       WindowCase { "TheInfoMenu", { infoButton } },
                       WindowCase { "TheSizeList", { resizeButton } },
                       WindowCase { "TheSaveMenu", { saveButton } },
                       WindowCase { "TheNewPresetDialog", { saveButton, onlyItem } },
                       WindowCase { "TheMissingManualMessage", { infoButton, openManualItem } },
                       WindowCase { "TheMessageThatSaysWhereTheManualIs", { infoButton, openManualItem }, Setting::manualInstalled }),
    brolk::test::RowName());
