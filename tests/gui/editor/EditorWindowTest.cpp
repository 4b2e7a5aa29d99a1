/*
 * Drives the plugin editor through EditorFixture, which opens and closes an editor on a processor,
 * gives a settings file path and records popup menus and messages in a dialog service. Some tests
 * write a settings file before opening to pick the GUI size and view. The tests then check the
 * window and panel bounds, and when the file is written as a size or view is chosen. They also
 * cover the view toggle, the size and info menus, the desktop's look-and-feel while an editor is
 * open, and the build text. Clicks that deliver their result through the message loop are awaited
 * with a time limit, so a test fails instead of hanging.
 */
#include "EditorFixture.h"

#include "framework/gui/PluginSettings.h"

using brolk::test::EditorFixture;

namespace
{
using Editor = VornalisHalvorandAudioProcessorEditor;

/** Writes a settings file as an editor would have left it. */
void writeSettings (const juce::File& file, int size, bool expanded)
{
    // Stores the size id and the expanded flag under the keys the editor reads, then saves, so an
    // editor opened afterwards starts from exactly these values.
    PluginSettings settings (file);
    settings.setGuiSize (size);
    settings.getGuiTree().setProperty (Editor::expandedViewKey, expanded, nullptr);
    settings.save();
}

// triggerClick posts the click to the message loop, so its effect is not visible when it returns;
// the loop runs until done is true or 2000 ms pass, and the returned bool lets callers ASSERT on a
// timeout.
bool clickAndWait (juce::Button& button, const std::function<bool()>& done)
{
    button.triggerClick();
    return brolk::test::runMessageLoopUntil (done, 2000);
}
} // namespace

//==============================================================================
// The window's size for every GUI size and view; the panels stay in design pixels under the
// content area's transform.
namespace
{
// One parameter row: a GUI size id from 1 to 5, the view, and the window width and height expected
// for that pair.
struct WindowCase
{
    std::string name;
    int sizeId;
    bool expanded;
    int width, height;
};

// gtest calls PrintTo to show a parameter in its messages, so a failing row is reported by its
// name instead of raw bytes.
void PrintTo (const WindowCase& c, std::ostream* out)
{
    *out << c.name;
}

class WindowSize : public EditorFixture,
                   public ::testing::WithParamInterface<WindowCase>
{};
} // namespace

TEST_P (WindowSize, IsTheDesignSizeTimesTheScaleWithThePanelsInDesignPixels)
{
    const auto& c = GetParam();
    // The file is written before open() so the editor starts from this row's size and view.
    writeSettings (settingsFile(), c.sizeId, c.expanded);
    auto& editor = open();

    // The expected size is the design size times the scale, truncated. For example, Mini gives a
    // scale of 540 / 900 = 0.6. Compact is then 900 × 700 × 0.6 = 540 × 420, and expanded is 1200
    // × 0.6 = 720 wide by 1003 × 0.6 = 601.8 high, kept as 601.
    EXPECT_EQ (editor.getWidth(), c.width);
    EXPECT_EQ (editor.getHeight(), c.height);
    EXPECT_EQ (editor.isExpanded(), c.expanded);

    // Scaling is done once, by a pure scale transform on the content area, while the editor's own
    // GUI scale stays at 1.
    const auto scale = editor.getTransformScale();
    EXPECT_TRUE (editor.mainContainer.getTransform() == juce::AffineTransform::scale (scale));
    EXPECT_EQ (editor.getGuiScale(), 1.0f);

    auto& root = editor.root;
    auto& face = root.mainFace;

    if (c.expanded)
    {
        // In design pixels, the expanded layout puts the preset browser at x 0 to 300 and starts
        // the face at 295, so the two overlap by 5. The edit panel starts at y 695, overlapping
        // the face's 700-pixel height by 5.
        EXPECT_EQ (editor.mainContainer.getBounds(), juce::Rectangle<int> (0, 0, 1200, 1003));
        EXPECT_EQ (root.getBounds(), juce::Rectangle<int> (0, 0, 1200, 1001));
        EXPECT_EQ (root.presetBrowser.getBounds(), juce::Rectangle<int> (0, 0, 300, 700));
        EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (295, 0, 905, 700));
        EXPECT_EQ (root.editPanel.getBounds(), juce::Rectangle<int> (0, 695, 1200, 303));
        EXPECT_TRUE (root.presetBrowser.isVisible());
    }
    else
    {
        // In the compact view the container shrinks to the face's 900 × 700. The face keeps its
        // width of 905 and sits at x −5, so it still ends at the right edge, and the browser is
        // hidden.
        EXPECT_EQ (editor.mainContainer.getBounds(), juce::Rectangle<int> (0, 0, 900, 700));
        EXPECT_EQ (root.getBounds(), juce::Rectangle<int> (0, 0, 900, 700));
        EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (-5, 0, 905, 700));
        EXPECT_FALSE (root.presetBrowser.isVisible());
    }

    // The face's own layout does not depend on the size either (at W = 905).
    EXPECT_EQ (face.outputView.getBounds(), juce::Rectangle<int> (317, 190, 271, 270));
    // These values are checked in both views because the face keeps the width 905 in both.
    EXPECT_EQ (face.sampleSelector.getY(), 400);
    EXPECT_EQ (face.heatKnob.getBounds(), juce::Rectangle<int> (422, 549, 61, 60));
    EXPECT_EQ (face.metalKnob.getX(), 352);
    EXPECT_EQ (face.pushKnob.getX(), 493);
    EXPECT_EQ (face.presetBar.getBounds(), juce::Rectangle<int> (277, 640, 350, 35));

    // The window shows the content area, to the fraction of a pixel that its truncated size
    // leaves off.
    const auto shown = editor.getLocalArea (&editor.mainContainer, editor.mainContainer.getLocalBounds().toFloat());
    // Mapping the container's bounds into the editor gives the shown area in window pixels. The
    // window's integer size is truncated from it, so the shown area may be up to one pixel larger
    // but never smaller, e.g. 601.8 shown for a height of 601.
    EXPECT_NEAR (shown.getWidth(), (float) c.width, 1.0f);
    EXPECT_NEAR (shown.getHeight(), (float) c.height, 1.0f);
    EXPECT_GE (shown.getHeight(), (float) c.height);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (SizesAndViews, WindowSize, ::testing::Values (
    WindowCase { "MiniCompact",       1, false,  540,  420 },
    WindowCase { "MiniExpanded",      1, true,   720,  601 },
    WindowCase { "SmallCompact",      2, false,  630,  490 },
    WindowCase { "SmallExpanded",     2, true,   840,  702 },
    WindowCase { "MediumCompact",     3, false,  720,  560 },
    WindowCase { "MediumExpanded",    3, true,   960,  802 },
    WindowCase { "LargeCompact",      4, false,  810,  630 },
    WindowCase { "LargeExpanded",     4, true,  1080,  902 },
    WindowCase { "VeryLargeCompact",  5, false,  900,  700 },
    WindowCase { "VeryLargeExpanded", 5, true,  1200, 1003 }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
// The settings file: read when an editor opens; a size or view the user changes is written at
// once, so that the next editor, of any instance, opens with it.
TEST_F (EditorFixture, AFirstStartOpensTheExpandedViewAtMediumAndWritesNothingUntilSomethingIsChosen)
{
    // The fixture starts without a settings file, which is what makes this a first start.
    ASSERT_FALSE (settingsFile().exists());
    auto& editor = open();

    // The defaults are size 3, with a scale of 0.8, and the expanded view: 1200 × 1003 × 0.8 gives
    // 960 × 802.4, truncated to 802.
    EXPECT_EQ (editor.getWidth(), 960);
    EXPECT_EQ (editor.getHeight(), 802);
    EXPECT_TRUE (editor.isExpanded());
    EXPECT_EQ (editor.scaleBox.getSelectedId(), 3);
    EXPECT_TRUE (editor.root.mainFace.editButton.getToggleState());
    // Pumping the loop lets any message queued while opening run before the file is checked, so a
    // write it caused would show up here.
    brolk::test::runMessageLoopFor (50); // the size chooser's own notice
    EXPECT_FALSE (settingsFile().exists()) << "opening writes nothing";

    close();
    EXPECT_FALSE (settingsFile().exists()) << "nor does closing an editor in which nothing was chosen";
}

TEST_F (EditorFixture, AChangedViewAndSizeReachTheFileAtOnceAndTheNextEditorOpensWithThem)
{
    // The file starts at Very Large and expanded, so both later choices differ from it.
    writeSettings (settingsFile(), 5, true);

    auto& editor = open();
    editor.setExpanded (false);
    // sendNotificationSync runs the chooser's listener before the call returns, so the new size is
    // already applied. Small compact is 900 × 700 × 0.7 = 630 × 490.
    editor.scaleBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (editor.getWidth(), 630);

    {
        // A fresh PluginSettings reads the file itself, which shows the values reached the disk
        // and not only the editor's settings.
        PluginSettings written (settingsFile());
        EXPECT_EQ (written.getGuiSize(), 2) << "written at once";
        // The default of true means a missing key would fail this check, so the key must be
        // present and false.
        EXPECT_FALSE ((bool) written.getGuiTree().getProperty (Editor::expandedViewKey, true));
    }

    // Another editor opened now, the first still open.
    {
        // A second editor constructed while the first is still open picks up the written values
        // from the start.
        Editor another (*processor, processor->getParameterTree());
        EXPECT_FALSE (another.isExpanded());
        EXPECT_EQ (another.getWidth(), 630);
    }

    close();
    auto& reopened = open();
    EXPECT_FALSE (reopened.isExpanded());
    EXPECT_EQ (reopened.getWidth(), 630);
    EXPECT_EQ (reopened.getHeight(), 490);
}

TEST_F (EditorFixture, AnEditorOpenedEarlierWritesOnlyWhatIsChosenInItAndNothingWhenItCloses)
{
    // This editor opens at the default Medium size and expanded view.
    auto& earlier = open();
    Editor chosen (*processor, processor->getParameterTree());
    // The second editor chooses Mini, which writes size 1 to the file.
    chosen.scaleBox.setSelectedId (1, juce::sendNotificationSync);

    // The earlier editor, still at "Medium", changes its view: the size chosen since stays.
    earlier.setExpanded (false);
    // Medium compact is 900 × 0.8 = 720 wide.
    EXPECT_EQ (earlier.getWidth(), 720);
    // The file keeps the size 1 chosen in the other editor: changing the view writes only the
    // view, not this editor's own size 3.
    EXPECT_EQ (PluginSettings (settingsFile()).getGuiSize(), 1);
    EXPECT_FALSE ((bool) PluginSettings (settingsFile()).getGuiTree().getProperty (Editor::expandedViewKey, true));

    // The raw text is captured before closing, so comparing it afterwards shows that closing
    // leaves the file unchanged.
    const auto written = settingsFile().loadFileAsString();
    close();
    EXPECT_EQ (settingsFile().loadFileAsString(), written);

    // A new editor reads Mini compact, 900 × 700 × 0.6 = 540 × 420.
    Editor next (*processor, processor->getParameterTree());
    EXPECT_EQ (next.getWidth(), 540);
    EXPECT_EQ (next.getHeight(), 420);
}

TEST_F (EditorFixture, ACorruptSettingsFileOpensTheDefaultsAndIsReplacedOnlyWhenASettingIsChosen)
{
    // The parent directory is created first so the broken text lands where the editor reads the
    // settings.
    settingsFile().getParentDirectory().createDirectory();
    // The XML stops in the middle of an attribute and cannot be parsed, so the editor opens with
    // its defaults of Medium and expanded.
    settingsFile().replaceWithText ("<settings><gui size=\"9\" show_expanded_view=");

    auto& editor = open();
    EXPECT_EQ (editor.getWidth(), 960);
    EXPECT_TRUE (editor.isExpanded());
    brolk::test::runMessageLoopFor (50);
    // The broken text is still on disk after opening and running the loop: reading a bad file does
    // not replace it.
    EXPECT_TRUE (settingsFile().loadFileAsString().endsWith ("show_expanded_view="));

    // Choosing a view replaces the file, and the size written is the default 3, not the 9 from the
    // broken text.
    editor.setExpanded (false);
    PluginSettings written (settingsFile());
    EXPECT_EQ (written.getGuiSize(), 3);
    EXPECT_FALSE ((bool) written.getGuiTree().getProperty (Editor::expandedViewKey, true));
}

//==============================================================================
// The view toggle.
TEST_F (EditorFixture, EditSwitchesBetweenTheExpandedAndTheCompactView)
{
    auto& editor = open();
    auto& edit = editor.root.mainFace.editButton;

    // The view switches after the click is delivered, so the wait checks isExpanded. Medium
    // compact is 720 × 560, with the face back at x −5.
    ASSERT_TRUE (clickAndWait (edit, [&] { return ! editor.isExpanded(); }));
    EXPECT_EQ (editor.getWidth(), 720);
    EXPECT_EQ (editor.getHeight(), 560);
    EXPECT_FALSE (editor.root.presetBrowser.isVisible());
    EXPECT_EQ (editor.root.mainFace.getX(), -5);
    EXPECT_FALSE (edit.getToggleState());
    // The editor's own settings record the new view, not only the window.
    EXPECT_FALSE ((bool) editor.settings.getGuiTree().getProperty (Editor::expandedViewKey));

    // A second click returns to the expanded size and shows the browser again.
    ASSERT_TRUE (clickAndWait (edit, [&] { return editor.isExpanded(); }));
    EXPECT_EQ (editor.getWidth(), 960);
    EXPECT_EQ (editor.getHeight(), 802);
    EXPECT_TRUE (editor.root.presetBrowser.isVisible());
    EXPECT_TRUE (edit.getToggleState());
}

TEST_F (EditorFixture, TheFacesToggleRequestWhichAClickOnThePresetNameRaisesSwitchesTheView)
{
    auto& editor = open();
    // The editor must have set this callback on the face. Calling it directly, without any click,
    // switches the view at once, each time.
    ASSERT_NE (editor.root.mainFace.onToggleExpanded, nullptr);

    editor.root.mainFace.onToggleExpanded();
    EXPECT_FALSE (editor.isExpanded());

    editor.root.mainFace.onToggleExpanded();
    EXPECT_TRUE (editor.isExpanded());
}

//==============================================================================
// The size list and the info menu, both through the dialog service.
TEST_F (EditorFixture, TheResizeButtonOpensTheSizeListWhereTheHiddenChooserLies)
{
    auto& editor = open();
    auto& face = editor.root.mainFace;

    // The chooser is hidden but still placed on the face at fixed bounds, because the size list
    // opens anchored to it.
    EXPECT_FALSE (editor.scaleBox.isVisible());
    EXPECT_EQ (editor.scaleBox.getParentComponent(), &face);
    EXPECT_EQ (editor.scaleBox.getBounds(), juce::Rectangle<int> (87, 18, 200, 24));

    // The recording dialog service keeps each open menu in openMenus until it is answered, which
    // is what the wait looks for.
    ASSERT_TRUE (clickAndWait (face.resizeButton, [&] { return ! dialogs.openMenus.empty(); }));
    EXPECT_TRUE (editor.isSizeListOpen());

    const auto& request = dialogs.openMenus.front();
    EXPECT_EQ (brolk::test::RecordingDialogService::describe (request.menu),
               juce::StringArray ({ "Mini", "Small", "Medium", "Large", "Very Large" }));
    // The list is anchored to the hidden chooser and made at least as wide as it.
    EXPECT_EQ (request.options.getTargetComponent(), &editor.scaleBox);
    EXPECT_GE (request.options.getMinimumWidth(), editor.scaleBox.getWidth());

    // Walks every item and keeps the id of the ticked one, which must be the current Medium, id 3.
    juce::PopupMenu::MenuItemIterator items (request.menu);
    int ticked = 0;
    while (items.next())
        if (items.getItem().isTicked)
            ticked = items.getItem().itemID;
    EXPECT_EQ (ticked, 3) << "the current size";

    // Answering 1 picks Mini. The view stays expanded, so the window becomes 720 × 601 and the
    // editor's settings hold size 1.
    ASSERT_TRUE (dialogs.answerMenu (1));
    EXPECT_FALSE (editor.isSizeListOpen());
    EXPECT_EQ (editor.getWidth(), 720);
    EXPECT_EQ (editor.getHeight(), 601);
    EXPECT_EQ (editor.settings.getGuiSize(), 1);
}

TEST_F (EditorFixture, TheResizeButtonClosesAnOpenSizeListAndADismissedListChangesNothing)
{
    auto& editor = open();

    // Calling toggleSizeList while the list is open closes it instead of opening a second list.
    editor.toggleSizeList();
    EXPECT_TRUE (editor.isSizeListOpen());
    editor.toggleSizeList();
    EXPECT_FALSE (editor.isSizeListOpen());

    editor.toggleSizeList();
    // An answer of 0 is a dismissal: the list closes and the window stays 960 wide.
    ASSERT_TRUE (dialogs.answerMenu (0));
    EXPECT_FALSE (editor.isSizeListOpen());
    EXPECT_EQ (editor.getWidth(), 960);
}

TEST_F (EditorFixture, TheSizeListClosesWithTheEditorAndAnAnswerArrivingAfterwardsIsDropped)
{
    // The response callback is copied out before closing, so it can still be called after the
    // editor is gone.
    open().toggleSizeList();
    ASSERT_EQ (dialogs.openMenus.size(), 1u);
    const auto respond = dialogs.openMenus.front().respond;

    close();
    EXPECT_TRUE (dialogs.openMenus.empty()) << "the list closes with its editor";

    respond (1); // "Mini", too late
    brolk::test::runMessageLoopFor (50);
    // The size read from the file is still 3, so the late answer changed nothing.
    EXPECT_EQ (PluginSettings (settingsFile()).getGuiSize(), 3);
}

TEST_F (EditorFixture, TheInfoButtonShowsTheManualItemAndTheGreyedFormatAndVersion)
{
    auto& editor = open();
    // The info menu arrives through the same dialog service as the size list.
    ASSERT_TRUE (clickAndWait (editor.root.mainFace.infoButton, [&] { return ! dialogs.openMenus.empty(); }));

    const auto& request = dialogs.openMenus.front();
    // Here the menu is anchored to the info button itself, not to a hidden component.
    EXPECT_EQ (request.options.getTargetComponent(), &editor.root.mainFace.infoButton);
    EXPECT_EQ (brolk::test::RecordingDialogService::describe (request.menu),
               juce::StringArray ("Open manual", "---", editor.getWrapperTypeName() + " 64-bit v1.0.0"));

    juce::PopupMenu::MenuItemIterator items (request.menu);
    while (items.next())
    {
        const auto& item = items.getItem();

        // The format-and-version line is found by its text. It must be a disabled, unticked item
        // with id −1, drawn in grey.
        if (item.text.contains ("64-bit"))
        {
            EXPECT_FALSE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
            EXPECT_EQ (item.itemID, -1);
            EXPECT_EQ (item.colour, juce::Colour (0xff808080));
        }
    }

    // No manual is installed here: the warning says so.
    ASSERT_TRUE (dialogs.answerMenu (brolk::test::RecordingDialogService::findItemId (request.menu, "Open manual")));
    // Choosing the manual item gives exactly one message, and the opener is asked to open nothing.
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, "Warning");
    EXPECT_EQ (dialogs.messages[0].message, "Help file does not exist!");
    EXPECT_TRUE (opener.opened.isEmpty());
}

TEST (EditorOfAVst3Instance, NamesItsFormatInTheInfoMenu)
{
    brolk::test::FactoryDataRoot data;
    // The wrapper type is taken when a processor is constructed, so it is set just before and
    // reset right after, leaving later processors unaffected.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    VornalisHalvorandAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    Editor editor (processor, processor.getParameterTree());
    // Without the fixture, the editor's infoMenu is read directly, and its version line names the
    // VST3 format.
    EXPECT_EQ (brolk::test::RecordingDialogService::describe (editor.infoMenu), juce::StringArray ({ "Open manual", "---", "VST3 64-bit v1.0.0" }));
}

//==============================================================================
TEST_F (EditorFixture, TheProductsLookIsTheDesktopsWhileTheEditorIsOpen)
{
    auto& editor = open();
    // While open, the desktop's default look-and-feel is the very object the editor owns.
    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), editor.defaultLookAndFeel.get());

    close();
    // After closing, the desktop no longer uses any RemakeDefaultLookAndFeel, so it does not point
    // at the object the editor owned.
    EXPECT_EQ (dynamic_cast<RemakeDefaultLookAndFeel*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()), nullptr);
}

TEST (EditorBuildText, IsTheBuildMinuteInHexadecimal)
{
    // The build time is read as local time: pinned to UTC here.
    const auto previous = juce::SystemStats::getEnvironmentVariable ("TZ", {});
    setenv ("TZ", "UTC", 1);
    // tzset makes the C library reread TZ; without it the previous zone could still be used for
    // the conversion.
    tzset();

    // One minute after the epoch in UTC is 60 seconds, and 60 / 60 = 1, printed as "1".
    EXPECT_EQ (Editor::makeBuildText ("Jan  1 1970", "00:01:00"), "1");
    // The expected text is the Unix seconds for this date and time, divided by 60 and printed in
    // hexadecimal.
    EXPECT_EQ (Editor::makeBuildText ("Mar 14 2024", "10:20:00"), juce::String::toHexString ((juce::int64) 1710411600 / 60));
    // An unknown month name, or a time that cannot be parsed, gives an empty string.
    EXPECT_EQ (Editor::makeBuildText ("Foo 14 2024", "10:20:00"), "");
    EXPECT_EQ (Editor::makeBuildText ("Mar 14 2024", "late"), "");

    // Restores TZ as it was, unsetting it if it was empty, so later tests use the machine's own
    // zone.
    if (previous.isEmpty())
        unsetenv ("TZ");
    else
        setenv ("TZ", previous.toRawUTF8(), 1);

    tzset();
}
