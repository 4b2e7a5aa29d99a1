// The built module's editor in a host's window, as Ardour and JUCE's hosts hold it. A host's
// keyboard shortcuts (Space starts the transport in Ardour) work while the host's window has
// the X input focus, so a click anywhere in the editor leaves the focus with the host's window:
// on a knob, a tab, a preset in the browser, the background, a menu's item, a message's button.
// Only what is typed into takes the keyboard (the new-preset dialog's name), and gives it back
// when the typing ends. It needs an X display with the XTEST extension (run under xvfb-run -a),
// and runs alone: the X input focus is one for the whole screen.

#include "DirectVst3Host.h"
#include "EditorPlaces.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>

namespace
{
using namespace brolk::test;
using namespace brolk::test::editorPlaces;

// At the size at which the editor first opens (expanded, "Medium", 960 x 802).
const Click heatKnob = at (598, 463);
const Click filterTab = at (119, 770);
const Click presetInTheBrowser = at (60, 91);
const Click background = at (400, 120);

// The size list: "Mini" to "Very Large", "Medium" in the middle (the size the editor has); a
// message's one button, "OK", at the bottom of its window.
const Click mediumItem = inOpenedWindow (0.5f, 0.5f);
const Click okOfAMessage = inOpenedWindow (0.5f, 0.85f);

/** Where the X input focus is, in words. */
std::string describeFocus (Display* display, unsigned long focus, unsigned long hostsWindow)
{
    if (focus == hostsWindow)
        return "the host's window";

    if (focus == None)
        return "no window (None)";

    if (focus == PointerRoot)
        return "wherever the pointer is (PointerRoot)";

    if (focus == DefaultRootWindow (display))
        return "the screen's root window";

    if (topLevelWindowOf (display, focus) == hostsWindow)
        return "a window inside the host's: the module's editor";

    return "another window: one of the module's menus, dialogs or messages";
}

/** A new instance's editor open in the host's window, which has the X input focus. */
class EditorInTheHostsWindow
{
public:
    EditorInTheHostsWindow()
        : module (std::make_unique<Vst3Module>()),
          instance (std::make_unique<ModuleInstance> (*module))
    {
        if (! instance->isReady())
            return;

        editor = std::make_unique<OpenEditor> (session, *instance, runLoop, juce::Point<int> { 0, 0 });
        runLoop.serveFor (500); // the first paint
        shownWithTheEditor = shownTopLevelWindows (session.get());
        session.setInputFocus (editor->getWindow());
    }

    bool isOpen() const { return editor != nullptr && editor->isOpen(); }

    /** Where the X input focus is, in words ("the host's window" when it is there). */
    std::string whereTheFocusIs() const
    {
        return describeFocus (session.get(), session.getInputFocus(), editor->getWindow());
    }

    /** The windows that the module shows beside the editor (menus, dialogs, messages). */
    std::set<unsigned long> openedWindows() const { return newWindows (session.get(), shownWithTheEditor); }

    XSession session;
    HostRunLoop runLoop;
    std::unique_ptr<Vst3Module> module;
    std::unique_ptr<ModuleInstance> instance;
    std::unique_ptr<OpenEditor> editor;

private:
    std::set<unsigned long> shownWithTheEditor;
};

struct ClickCase
{
    std::string name;
    std::vector<Click> clicks;
};

void PrintTo (const ClickCase& c, std::ostream* out)
{
    *out << c.name;
}

class Vst3EditorClicks : public ::testing::TestWithParam<ClickCase>
{};

/** Where the new-preset dialog ends: the name typed, then Return (saved) or Escape (cancelled). */
struct TypingCase
{
    std::string name;
    const char* endKey;
    bool saves;
};

void PrintTo (const TypingCase& c, std::ostream* out)
{
    *out << c.name;
}

class Vst3EditorTyping : public ::testing::TestWithParam<TypingCase>
{};

/** The user presets of a name below the test's data folder. */
juce::Array<juce::File> findPresets (const juce::String& name)
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {}))
        .findChildFiles (juce::File::findFiles, true, name + ".vornalis");
}
} // namespace

TEST_P (Vst3EditorClicks, LeaveTheKeyboardWithTheHostsWindow)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    // Without the manual, "Open manual" says so in a message.
    juce::File (juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {}))
        .getChildFile ("programs/Vornalis/Vornalis Brolk/Vornalis Brolk Manual.pdf")
        .deleteFile();

    EditorInTheHostsWindow host;
    ASSERT_TRUE (host.session.isOpen()) << "the X server offers no XTEST extension";
    ASSERT_TRUE (host.isOpen());
    ASSERT_EQ (host.editor->getScreenBounds().getWidth(), 960) << "the editor opens at \"Medium\"";
    ASSERT_EQ (host.whereTheFocusIs(), "the host's window");

    std::set<unsigned long> beforeLastClick;
    const auto failed = clickInTurn (host.session, host.runLoop, *host.editor, GetParam().clicks, beforeLastClick);
    ASSERT_FALSE (failed.has_value()) << *failed;

    EXPECT_TRUE (host.runLoop.serveUntil ([&] { return host.openedWindows().empty(); }, 3000))
        << "a menu or message that the clicks should have closed is still open";
    host.runLoop.serveFor (300);

    EXPECT_EQ (host.whereTheFocusIs(), "the host's window");
}

INSTANTIATE_TEST_SUITE_P (
    OnEachKindOfControl, Vst3EditorClicks,
    ::testing::Values (ClickCase { "AKnob", { heatKnob } },
                       ClickCase { "AKnobDraggedWithItsValueBubble", { dragged (heatKnob, { 0, -40 }) } },
                       ClickCase { "ATab", { filterTab } },
                       ClickCase { "APresetInTheBrowser", { presetInTheBrowser } },
                       ClickCase { "TheBackground", { background } },
                       ClickCase { "AnItemOfAMenu", { resizeButton, mediumItem } },
                       ClickCase { "TheButtonOfAMessage", { infoButton, openManualItem, okOfAMessage } }),
    brolk::test::RowName());

TEST_P (Vst3EditorTyping, APresetNameTypedIntoTheNewPresetDialogAndTheKeyboardGivenBackWhenItCloses)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    const juce::String typed = "keys reach the name";
    const auto& c = GetParam();

    EditorInTheHostsWindow host;
    ASSERT_TRUE (host.session.isOpen()) << "the X server offers no XTEST extension";
    ASSERT_TRUE (host.isOpen());
    ASSERT_TRUE (findPresets (typed).isEmpty());

    std::set<unsigned long> beforeLastClick;
    const auto failed = clickInTurn (host.session, host.runLoop, *host.editor, { saveButton, onlyItem }, beforeLastClick);
    ASSERT_FALSE (failed.has_value()) << *failed;

    // The dialog gives its name field the keyboard a moment after it opens.
    const auto dialogs = host.openedWindows();
    ASSERT_EQ (dialogs.size(), 1u) << "the new-preset dialog is open";
    const auto dialog = *dialogs.begin();
    auto* display = host.session.get();
    ASSERT_TRUE (host.runLoop.serveUntil ([&] { return topLevelWindowOf (display, host.session.getInputFocus()) == dialog; }, 3000))
        << "the dialog has no keyboard: the focus is on " << host.whereTheFocusIs();
    host.runLoop.serveFor (100);

    // Real keys, through the X server: the name field's text selected (Ctrl+A), then replaced.
    host.session.setKey ("Control_L", true);
    host.session.type ("a");
    host.session.setKey ("Control_L", false);
    host.session.type (typed);
    host.runLoop.serveFor (200);
    host.session.setKey (c.endKey, true);
    host.session.setKey (c.endKey, false);

    EXPECT_TRUE (host.runLoop.serveUntil ([&] { return host.openedWindows().empty(); }, 3000)) << "the dialog closes";
    host.runLoop.serveFor (300);

    EXPECT_EQ (findPresets (typed).size(), c.saves ? 1 : 0);
    EXPECT_EQ (host.whereTheFocusIs(), "the host's window");

    for (const auto& saved : findPresets (typed))
        saved.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Ends, Vst3EditorTyping,
                          ::testing::Values (TypingCase { "ReturnSaves", "Return", true },
                                             TypingCase { "EscapeCancels", "Escape", false }),
                          brolk::test::RowName());
