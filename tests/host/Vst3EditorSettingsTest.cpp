// The size and the view chosen in one editor of the built module, by clicks as a user makes them,
// are what the next editor opens at, of this instance or another, at once: editors of several
// instances are open at the same time in a session, and one opened before the choice, closing
// after it, does not undo it. It needs an X display with the XTEST extension (run under
// xvfb-run -a).

#include "DirectVst3Host.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace
{
using namespace brolk::test;

/** Where a user clicks in the editor's view, at each size and view it takes here. */
namespace at
{
const juce::Point<int> resizeButton { 288, 18 }; // the same place at every size
const juce::Point<int> editButtonMediumExpanded { 900, 525 };
const juce::Point<int> editButtonMiniExpanded { 675, 394 };
} // namespace at

// The window's size for each size and view.
const std::string mediumExpanded = "960 x 802";
const std::string mediumCompact = "720 x 560";
const std::string miniExpanded = "720 x 601";
const std::string miniCompact = "540 x 420";

std::string sizeOf (const OpenEditor& editor)
{
    const auto bounds = editor.getScreenBounds();
    return std::to_string (bounds.getWidth()) + " x " + std::to_string (bounds.getHeight());
}

class Vst3EditorSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

        ASSERT_TRUE (session.isOpen()) << "the X server offers no XTEST extension";
        settingsFile().deleteFile();

        module = std::make_unique<Vst3Module>();
        ASSERT_TRUE (module->isLoaded());

        for (auto& instance : instances)
        {
            instance = std::make_unique<ModuleInstance> (*module);
            ASSERT_TRUE (instance->isReady());
        }
    }

    void TearDown() override
    {
        for (auto& editor : editors)
            editor.reset();

        for (auto& instance : instances)
            instance.reset();

        module.reset();

        // The tests that follow in this process open at the first start's size.
        settingsFile().deleteFile();
    }

    /** The per-user settings file, as the module finds it under the test's data root. */
    static juce::File settingsFile()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {}))
            .getChildFile ("user/Vornalis/Vornalis Brolk/plugin.settings");
    }

    /** Opens the instance's editor at a place on the screen, in a window of the host's own (on top
        of those opened before). */
    OpenEditor& open (int instance, juce::Point<int> topLeft)
    {
        auto& editor = editors[(size_t) instance];
        editor = std::make_unique<OpenEditor> (session, *instances[(size_t) instance], runLoop, topLeft);
        EXPECT_TRUE (editor->isOpen());
        runLoop.serveFor (300);
        return *editor;
    }

    void close (int instance) { editors[(size_t) instance].reset(); }

    /** Clicks into the editor's view and waits until the host has given its window a size. */
    bool clickAndWaitForSize (OpenEditor& editor, juce::Point<int> inView, const std::string& size)
    {
        click (session, runLoop, editor.getScreenBounds().getPosition() + inView);
        return runLoop.serveUntil ([&] { return sizeOf (editor) == size; }, 3000);
    }

    /** Chooses "Mini", the first of the five sizes, in the size list. */
    bool chooseMini (OpenEditor& editor, const std::string& sizeThen)
    {
        const auto shown = shownTopLevelWindows (session);
        click (session, runLoop, editor.getScreenBounds().getPosition() + at::resizeButton);

        if (! runLoop.serveUntil ([&] { return newWindows (session, shown).size() == 1; }, 3000))
            return false;

        const auto list = screenBounds (session, *newWindows (session, shown).begin());
        click (session, runLoop, list.getRelativePoint (0.5f, 0.1f));
        return runLoop.serveUntil ([&] { return sizeOf (editor) == sizeThen; }, 3000);
    }

    XSession session;
    std::unique_ptr<Vst3Module> module;
    std::array<std::unique_ptr<ModuleInstance>, 3> instances;
    HostRunLoop runLoop;
    std::array<std::unique_ptr<OpenEditor>, 3> editors;
};
} // namespace

TEST_F (Vst3EditorSettings, TheNextEditorOfAnyInstanceOpensAtOnceAtTheSizeAndViewLastChosen)
{
    auto& earlier = open (1, { 0, 0 });
    EXPECT_EQ (sizeOf (earlier), mediumExpanded) << "a first start";

    auto& chosen = open (0, { 0, 0 });
    ASSERT_TRUE (chooseMini (chosen, miniExpanded));
    ASSERT_TRUE (clickAndWaitForSize (chosen, at::editButtonMiniExpanded, miniCompact)) << "\"EDIT\" switches to the compact view";

    EXPECT_EQ (sizeOf (open (2, { 600, 0 })), miniCompact) << "another instance's editor opened while the chosen one is open";

    // The editor opened before the choice goes after it, and so does the one opened after.
    close (1);
    close (2);
    EXPECT_EQ (sizeOf (open (1, { 600, 0 })), miniCompact) << "an editor opened after those closed";
    EXPECT_EQ (sizeOf (chosen), miniCompact) << "the chosen editor keeps its size";
}

TEST_F (Vst3EditorSettings, AViewChosenInAnEditorOpenedEarlierKeepsTheSizeChosenSinceInAnother)
{
    auto& earlier = open (1, { 0, 0 });
    auto& chosen = open (0, { 0, 0 });
    ASSERT_TRUE (chooseMini (chosen, miniExpanded));
    close (0);

    ASSERT_TRUE (clickAndWaitForSize (earlier, at::editButtonMediumExpanded, mediumCompact))
        << "the earlier editor, still at \"Medium\", switches to the compact view";

    EXPECT_EQ (sizeOf (open (2, { 600, 0 })), miniCompact) << "the size chosen last and the view chosen last";
}
