// The built module's editor closed, or hidden, by the host while a window that the editor opened
// is still on the screen (a file chooser, a menu, an alert, a message), as a user leaves one when
// closing the plug-in's window: the window goes with the editor's, unanswered, and the host then
// deletes the instance and unloads the module (removing the plug-in, closing the project,
// quitting) without a crash. An editor closes its own windows only: another instance's editor
// keeps its menu open. It needs an X display with the XTEST extension (run under xvfb-run -a).
// Built as run_host_leak_check builds the module (build-asan, BROLK_HOST_LEAK_CHECK=1), it also
// finds faults and leaks.

#include "DirectVst3Host.h"
#include "EditorPlaces.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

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

/**
    A user's steps with the windows of one editor: the module given the case's setting, one
    instance with its editor open at the top left of the screen, and the case's clicks.
*/
class Vst3EditorWindows : public ::testing::TestWithParam<WindowCase>
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

        ASSERT_TRUE (session.isOpen()) << "the X server offers no XTEST extension";

        // Without a program for PDF files: an empty folder is the whole PATH.
        ASSERT_TRUE (emptyFolder.getFile().createDirectory());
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

        module = std::make_unique<Vst3Module>();
        ASSERT_TRUE (module->isLoaded());
        instance = std::make_unique<ModuleInstance> (*module);
        ASSERT_TRUE (instance->isReady());

        before = shownTopLevelWindows (session);
        editor = std::make_unique<OpenEditor> (session, *instance, runLoop, juce::Point<int> { 0, 0 });
        ASSERT_TRUE (editor->isOpen());
        ASSERT_EQ (editor->getScreenBounds().getWidth(), 960) << "the editor opens at \"Medium\"";

        runLoop.serveFor (500); // the first paint
        withEditor = shownTopLevelWindows (session);
    }

    /** Makes the case's clicks and waits for the window that the last one opens. */
    void openTheWindow()
    {
        std::set<unsigned long> beforeLastClick;
        const auto failed = clickInTurn (session, runLoop, *editor, GetParam().clicks, beforeLastClick);
        ASSERT_FALSE (failed.has_value()) << *failed;

        ASSERT_TRUE (runLoop.serveUntil ([&] { return ! newWindows (session, beforeLastClick).empty(); }, 3000))
            << "no " << GetParam().name << " opened on the screen";
        runLoop.serveFor (200);
    }

    /** The windows opened since the editor was: the dialog, menu or message the clicks opened. */
    std::set<unsigned long> openedByTheEditor() { return newWindows (session, withEditor); }

    /** The host deletes the instance and unloads the module, as when the plug-in is removed,
        the project closed or the host quits; nothing may stay on the screen. */
    void removeThePlugIn()
    {
        editor.reset();
        instance.reset();
        module.reset();

        EXPECT_TRUE (newWindows (session, before).empty()) << "a window stayed on the screen after the module was unloaded";
    }

    XSession session;
    const juce::TemporaryFile emptyFolder;
    std::optional<ScopedEnvironment> path;
    std::unique_ptr<Vst3Module> module;
    std::unique_ptr<ModuleInstance> instance;
    HostRunLoop runLoop;
    std::unique_ptr<OpenEditor> editor;
    std::set<unsigned long> before, withEditor;
};
} // namespace

TEST_P (Vst3EditorWindows, GoWithTheEditorAndTheInstanceAndTheModuleGoWithoutACrash)
{
    ASSERT_NO_FATAL_FAILURE (openTheWindow());

    editor.reset();

    EXPECT_TRUE (waitUntil ([&] { return newWindows (session, before).empty(); }, 2000))
        << "windows opened by the editor stayed on the screen after the host closed it: "
        << describeWindows (session, newWindows (session, before));

    removeThePlugIn();
}

// Ardour closes a plug-in's window by unmapping it, and keeps the editor to show it again. The
// editor's windows close with it, unanswered, as with an editor that goes: a file chooser (the
// system's chooser program cannot be hidden, only ended) or an alert hidden by JUCE counts as
// answered or cancelled, and a hidden alert would keep every other editor of the module from
// taking a click. Shown again, the editor opens each of them again at the same clicks.
TEST_P (Vst3EditorWindows, CloseWhenTheHostHidesTheEditorsWindowAndOpenAgainOnceItIsShown)
{
    ASSERT_NO_FATAL_FAILURE (openTheWindow());

    editor->setMapped (false);
    EXPECT_TRUE (runLoop.serveUntil ([&] { return newWindows (session, before).empty(); }, 2000))
        << "windows opened by the editor stayed on the screen after the host hid it: "
        << describeWindows (session, newWindows (session, before));

    editor->setMapped (true);
    runLoop.serveFor (500);
    EXPECT_TRUE (openedByTheEditor().empty()) << "a window came back with the editor's: " << describeWindows (session, openedByTheEditor());

    runLoop.serveFor (500);
    ASSERT_NO_FATAL_FAILURE (openTheWindow()) << "the editor shown again";
    EXPECT_EQ (openedByTheEditor().size(), 1u);

    removeThePlugIn();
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

//==============================================================================
// Two instances, each with its editor open: a menu open in one editor is that editor's alone. The
// other editor going (Ardour's Alt + double-click to its generic window, the instance removed) or
// hidden leaves it open; it goes with its own editor.
namespace
{
struct OtherEditorCase
{
    std::string name;
    std::function<void (std::unique_ptr<OpenEditor>&)> act;
};

void PrintTo (const OtherEditorCase& c, std::ostream* out)
{
    *out << c.name;
}

class Vst3AnotherEditorsMenu : public ::testing::TestWithParam<OtherEditorCase>
{};
} // namespace

TEST_P (Vst3AnotherEditorsMenu, StaysOpenWhenAnotherInstancesEditorGoesAndGoesWithItsOwn)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    XSession session;
    ASSERT_TRUE (session.isOpen()) << "the X server offers no XTEST extension";

    auto module = std::make_unique<Vst3Module>();
    ASSERT_TRUE (module->isLoaded());
    auto first = std::make_unique<ModuleInstance> (*module);
    auto second = std::make_unique<ModuleInstance> (*module);
    ASSERT_TRUE (first->isReady() && second->isReady());

    const auto before = shownTopLevelWindows (session);
    HostRunLoop runLoop;
    auto menusEditor = std::make_unique<OpenEditor> (session, *first, runLoop, juce::Point<int> { 0, 0 });
    auto otherEditor = std::make_unique<OpenEditor> (session, *second, runLoop, juce::Point<int> { 970, 0 });
    ASSERT_TRUE (menusEditor->isOpen() && otherEditor->isOpen());
    runLoop.serveFor (500);
    const auto withEditors = shownTopLevelWindows (session);

    click (session, runLoop, menusEditor->getScreenBounds().getPosition() + infoButton.inView);
    ASSERT_TRUE (runLoop.serveUntil ([&] { return newWindows (session, withEditors).size() == 1; }, 3000)) << "the info menu opens";
    const auto menu = newWindows (session, withEditors);

    GetParam().act (otherEditor);
    runLoop.serveFor (500);
    EXPECT_EQ (newWindows (session, withEditors), menu) << "the menu of the editor that stays";

    menusEditor.reset();
    EXPECT_TRUE (runLoop.serveUntil ([&] { return newWindows (session, withEditors).empty(); }, 2000))
        << "the menu stayed after its own editor went: " << describeWindows (session, newWindows (session, withEditors));

    otherEditor.reset();
    first.reset();
    second.reset();
    module.reset();
    EXPECT_TRUE (newWindows (session, before).empty());
}

INSTANTIATE_TEST_SUITE_P (
    TheOtherEditor, Vst3AnotherEditorsMenu,
    ::testing::Values (OtherEditorCase { "Closed", [] (std::unique_ptr<OpenEditor>& editor) { editor.reset(); } },
                       OtherEditorCase { "Hidden", [] (std::unique_ptr<OpenEditor>& editor) { editor->setMapped (false); } }),
    brolk::test::RowName());
