// The presets in the whole editor: the face's preset bar and save button, the browser
// loading into every control, and both following the preset that is loaded, however it was
// loaded (a host's restore included).

#include "EditorFixture.h"
#include "support/MessageQueue.h"
#include "support/TestNames.h"

#include <filesystem>
#include <thread>

using brolk::test::EditorFixture;

namespace
{
/** Every control of the editor that is bound to a parameter, with that parameter. */
std::vector<std::pair<juce::Slider*, juce::RangedAudioParameter*>> boundSliders (juce::Component& root)
{
    std::vector<std::pair<juce::Slider*, juce::RangedAudioParameter*>> found;

    std::function<void (juce::Component&)> walk = [&] (juce::Component& component) {
        auto* slider = dynamic_cast<juce::Slider*> (&component);
        auto* bound = dynamic_cast<VDQParametrizable*> (&component);

        if (slider != nullptr && bound != nullptr)
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (bound->getParameter()))
                found.emplace_back (slider, parameter);

        for (auto* child : component.getChildren())
            walk (*child);
    };

    walk (root);
    return found;
}

/** A press and release in the middle of a component; a listener of its mouse (given) hears
    them too, as JUCE delivers them. */
void pressAndRelease (juce::Component& component, juce::MouseListener* listener = nullptr)
{
    const auto p = component.getLocalBounds().getCentre().toFloat();
    const auto down = brolk::test::mouseEvent (component, p, brolk::test::leftButton(), p);
    const auto up = brolk::test::mouseEvent (component, p, juce::ModifierKeys(), p);

    component.mouseDown (down);

    if (listener != nullptr)
        listener->mouseDown (down);

    component.mouseUp (up);

    if (listener != nullptr)
        listener->mouseUp (up);
}
} // namespace

TEST_F (EditorFixture, APressOnThePresetNameSwitchesBetweenTheCompactAndTheExpandedView)
{
    auto& editor = open();
    auto& bar = editor.root.mainFace.presetBar;
    ASSERT_TRUE (editor.isExpanded());
    EXPECT_EQ (bar.nameLabel.getText(), "808 - Halves");
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (277, 640, 350, 35));

    editor.setExpanded (false);
    pressAndRelease (bar.nameLabel, &bar);
    EXPECT_TRUE (editor.isExpanded()) << "the compact view opens the expanded one";
    EXPECT_EQ (editor.getHeight(), 802);

    pressAndRelease (bar.nameLabel, &bar);
    EXPECT_FALSE (editor.isExpanded());
    EXPECT_TRUE (dialogs.openMenus.empty()) << "no preset menu";
}

TEST_F (EditorFixture, TheSaveButtonOpensTheSaveMenuWhoseNewPresetDialogAsksForTypeAndGenreButNoBank)
{
    auto& editor = open();
    auto& face = editor.root.mainFace;

    face.saveButton.triggerClick();
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return ! dialogs.openMenus.empty(); }, 2000));

    const auto& menu = dialogs.openMenus.front();
    EXPECT_EQ (menu.options.getTargetComponent(), &face.saveButton);
    EXPECT_EQ (menu.options.getMinimumWidth(), 195);
    EXPECT_EQ (brolk::test::RecordingDialogService::describe (menu.menu), juce::StringArray ("Save as new preset...")) << "no overwrite for a factory preset";

    ASSERT_TRUE (dialogs.answerMenu (brolk::test::RecordingDialogService::findItemId (menu.menu, "Save as new preset...")));
    ASSERT_EQ (dialogs.openAlerts.size(), 1u);
    const auto& request = dialogs.openAlerts.front().request;
    EXPECT_EQ (request.title, "New preset");
    EXPECT_NE (request.findField ("type_combobox"), nullptr);
    EXPECT_NE (request.findField ("genre_combobox"), nullptr);
    EXPECT_NE (request.findField ("preset_name"), nullptr);
    EXPECT_EQ (request.findField ("bank_name"), nullptr);

    // Saved into the user folder with its type and genre, and listed by the browser's Type view.
    ASSERT_TRUE (dialogs.answerAlert (1, { { "preset_name", "Night Bass" }, { "type_combobox", "Bass" }, { "genre_combobox", "Trap" } }));
    const auto saved = processor->getPresetManager().getUserFolder().getChildFile ("Night Bass.vornalis");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (face.presetBar.nameLabel.getText(), "Night Bass");

    auto& browser = editor.root.presetBrowser;
    browser.showTypeCategories();
    ASSERT_FALSE (browser.getCategories().empty());
    browser.showPresetsOfType ("Bass");
    ASSERT_EQ (browser.getRows().size(), 3u);
    EXPECT_EQ (browser.getRows()[2].path, saved.getFullPathName());
}

TEST_F (EditorFixture, ThePresetBarsArrowsAreWhiteChevronsAtTheirOwnSize)
{
    auto& editor = open();
    auto& bar = editor.root.mainFace.presetBar;
    const auto image = brolk::test::snapshot (bar, 2.0f);
    const auto white = [] (juce::Colour c) { return c.getBrightness() > 0.9f && c.getAlpha() > 200; };

    // Each chevron is 9 x 15 design pixels, in the middle of its 75-pixel end of the bar.
    for (const auto left : { 33, 308 })
    {
        const juce::Rectangle<int> chevron { 2 * left, 2 * 10, 2 * 9, 2 * 15 };
        EXPECT_GT (brolk::test::countPixels (image, chevron, white), 40) << left;
        EXPECT_EQ (brolk::test::countPixels (image, chevron.translated (2 * 14, 0), white), 0) << "drawn at its own size: " << left;
    }
}

TEST_F (EditorFixture, APresetChosenInTheBrowserSetsEveryControl)
{
    auto& model = processor->getPresetManager();
    const auto factoryPreset = model.getCurrentPresetFile();
    ASSERT_TRUE (factoryPreset.existsAsFile());

    // A user preset with every parameter moved away from where the factory preset has it.
    std::map<juce::String, float> saved;
    juce::Random random (23);

    for (auto* parameter : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto value = std::fmod (ranged->getValue() + 0.3f + 0.4f * random.nextFloat(), 1.0f);
        ranged->setValueNotifyingHost (value);
        saved[ranged->getParameterID()] = ranged->getValue();
    }

    const auto everything = model.getUserFolder().getChildFile ("Everything Moved.vornalis");
    model.getUserFolder().createDirectory();
    ASSERT_TRUE (model.savePreset (everything, {}));
    model.loadPreset (factoryPreset, true);

    auto& editor = open();
    auto& browser = editor.root.presetBrowser;
    const auto controls = boundSliders (editor);
    ASSERT_GE (controls.size(), 8u) << "at least the face's knobs";

    // The preset's row, clicked on its name.
    const auto& rows = browser.getRows();
    const auto row = (int) std::distance (rows.begin(), std::find_if (rows.begin(), rows.end(), [&] (const auto& r) { return r.path == everything.getFullPathName(); }));
    ASSERT_LT (row, (int) rows.size());
    auto& list = browser.presetList;
    list.scrollToEnsureRowIsOnscreen (row);
    auto* rowComponent = list.getComponentAt (list.getRowPosition (row, true).getCentre());
    ASSERT_NE (rowComponent, nullptr);
    pressAndRelease (*rowComponent);

    EXPECT_TRUE (model.isCurrentPreset (everything));
    EXPECT_EQ (editor.root.mainFace.presetBar.nameLabel.getText(), "Everything Moved");

    for (const auto& [slider, parameter] : controls)
    {
        const auto expected = parameter->convertFrom0to1 (saved[parameter->getParameterID()]);
        const auto tolerance = 1.0e-3 * (slider->getMaximum() - slider->getMinimum());
        EXPECT_NEAR (slider->getValue(), expected, tolerance) << parameter->getParameterID();
    }

    // Changed on screen, the preset is loaded again from its file by a second click.
    const auto& [firstSlider, firstParameter] = controls.front();
    firstSlider->setValue (firstSlider->getMinimum(), juce::sendNotificationSync);
    pressAndRelease (*rowComponent);
    EXPECT_NEAR (firstSlider->getValue(), firstParameter->convertFrom0to1 (saved[firstParameter->getParameterID()]),
                 1.0e-3 * (firstSlider->getMaximum() - firstSlider->getMinimum()));
}

TEST_F (EditorFixture, TheFrameworksPresetDialogsTakeTheProductsLook)
{
    auto& editor = open();
    auto& model = processor->getPresetManager();
    const auto mine = model.getUserFolder().getChildFile ("Mine.vornalis");
    model.getUserFolder().createDirectory();
    ASSERT_TRUE (model.savePreset (mine, {}));
    model.loadPreset (mine, false);

    // Without a look of their own, the windows and their boxes take the desktop's: the
    // product's while the editor is open.
    editor.presetMenu.deleteCurrentPreset();
    editor.presetMenu.showSaveAsDialog();
    ASSERT_EQ (dialogs.openAlerts.size(), 2u);

    for (const auto& alert : dialogs.openAlerts)
    {
        EXPECT_EQ (alert.request.lookAndFeel, nullptr) << alert.request.title;

        for (const auto& field : alert.request.fields)
            EXPECT_EQ (field.lookAndFeel, nullptr) << field.name;
    }

    EXPECT_NE (dynamic_cast<RemakeDefaultLookAndFeel*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()), nullptr);
}

TEST_F (EditorFixture, TheFactoryDefaultPresetLeadsTheMenuAndIsWhatResetAndADeleteFallBackTo)
{
    auto& editor = open();
    auto& model = processor->getPresetManager();
    auto& menu = editor.presetMenu;
    const auto init = model.getDefaultPresetFile();

    ASSERT_EQ (init, model.getPresetsFolder().getChildFile ("Init.vornalis"));
    ASSERT_TRUE (model.isValidPresetFile (init));
    EXPECT_TRUE (model.isFactoryPreset (init));

    menu.rebuildMenu();
    ASSERT_FALSE (menu.getPresetItems().isEmpty());
    EXPECT_EQ (menu.getPresetItems().getFirst().itemId, 1);
    EXPECT_EQ (menu.getPresetItems().getFirst().path, init.getFullPathName());

    // "Reset All Parameters" brings every parameter back to its default.
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.8f : 0.2f);

    menu.handleMainMenuResult (menu.resetItemId, menu.getPresetItems());
    EXPECT_EQ (model.getCurrentPresetFile(), init);

    for (auto* parameter : processor->getParameters())
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-4f) << parameter->getName (64);

    // A deleted user preset gives way to the default preset, not to a neighbour.
    model.getUserFolder().createDirectory();
    const auto mine = model.getUserFolder().getChildFile ("Mine.vornalis");
    processor->getParameters().getFirst()->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (model.savePreset (mine, {}));
    model.loadPreset (mine, false);
    menu.rebuildMenu();

    menu.deleteCurrentPreset();
    ASSERT_TRUE (dialogs.answerAlert (1));
    EXPECT_FALSE (mine.exists());
    EXPECT_EQ (model.getCurrentPresetFile(), init);

    // The default preset itself is factory content and stays.
    menu.deleteCurrentPreset();
    ASSERT_FALSE (dialogs.messages.empty());
    EXPECT_EQ (dialogs.messages.back().message, "You can't delete factory presets");
    EXPECT_TRUE (init.existsAsFile());
}

TEST_F (EditorFixture, OpensWithLinksPlantedInTheUserPresetsAndListsEachRealPresetOnce)
{
    // Anyone may put links into User. Two links to the folder itself would double the tree at
    // every level of a walk that followed them, and a link to / would list the whole system.
    auto& model = processor->getPresetManager();
    const auto user = model.getUserFolder();
    user.createDirectory();
    const auto mine = user.getChildFile ("Mine.vornalis");
    ASSERT_TRUE (model.savePreset (mine, {}));

    for (const auto& [name, target] : { std::pair<const char*, const char*> { "loop1", "." }, { "loop2", "." }, { "Root", "/" } })
        std::filesystem::create_directory_symlink (target, user.getChildFile (name).getFullPathName().toStdString());

    auto& editor = open();

    const auto expectEachOnce = [&] (const juce::StringArray& paths, const juce::String& where) {
        EXPECT_EQ (paths.indexOf (mine.getFullPathName()), paths.size() - 1) << where << ": Mine, once and last";
        EXPECT_TRUE (paths.contains (model.getFactoryPresetsFolder().getChildFile ("808 - Halves.vornalis").getFullPathName())) << where;

        for (const auto& path : paths)
            EXPECT_FALSE (path.contains ("loop") || path.contains ("Root")) << where << ": " << path;
    };

    juce::StringArray barPaths, menuPaths, browserPaths;

    for (const auto& item : editor.root.mainFace.presetBar.getPresetItems())
        barPaths.add (item.path);

    for (const auto& item : editor.presetMenu.getPresetItems())
        menuPaths.add (item.path);

    for (const auto& row : editor.root.presetBrowser.getRows())
        if (! row.isHeader)
            browserPaths.add (row.path);

    expectEachOnce (barPaths, "the preset bar");
    expectEachOnce (menuPaths, "the preset menu");
    expectEachOnce (browserPaths, "the browser");
}

//==============================================================================
namespace
{
/** Where a host restores its state: on the message thread (its own preset list, an undo) or
    on a thread of its own (a project loaded while the window is open). */
enum class RestoreThread
{
    message,
    host
};

/** Gives the processor a saved state back as the host does, on one of its threads; a change
    handed to the message thread has arrived when it returns. */
void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& state, RestoreThread thread)
{
    if (thread == RestoreThread::message)
    {
        processor.setStateInformation (state.getData(), (int) state.getSize());
        return;
    }

    std::thread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    EXPECT_TRUE (brolk::test::runPendingMessages());
}

/** A click on a button, delivered as JUCE delivers it. */
void click (juce::Button& button)
{
    button.triggerClick();
    EXPECT_TRUE (brolk::test::runPendingMessages());
}

/** The editor on the factory content and one user preset, Mine, which comes last in the
    bar's order: Init, 808 - Halves, Mine. */
struct EditorWithAUserPreset : public EditorFixture
{
    EditorWithAUserPreset()
    {
        model.getUserFolder().createDirectory();
        mine = model.getUserFolder().getChildFile ("Mine.vornalis");
        EXPECT_TRUE (model.savePreset (mine, {}));
    }

    /** The host state while a preset is loaded; the preset loaded before is loaded again. */
    juce::MemoryBlock stateNaming (const juce::File& preset)
    {
        const auto before = model.getCurrentPresetFile();
        model.loadPreset (preset, false);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        model.loadPreset (before, false);
        return state;
    }

    juce::PresetManagerModel& model = processor->getPresetManager();
    juce::File init = model.getDefaultPresetFile();
    juce::File halves = data.factoryPreset();
    juce::File mine;
};

struct RestoreCase
{
    const char* name;
    RestoreThread thread;
    bool expanded;
};

void PrintTo (const RestoreCase& c, std::ostream* out) { *out << c.name; }

class PresetBarAfterARestore : public EditorWithAUserPreset,
                               public ::testing::WithParamInterface<RestoreCase>
{};
} // namespace

TEST_P (PresetBarAfterARestore, ShowsTheRestoredPresetAndItsArrowsStepFromIt)
{
    const auto namingInit = stateNaming (init);
    const auto namingHalves = stateNaming (halves);
    model.loadPreset (mine, false);

    auto& editor = open();
    editor.setExpanded (GetParam().expanded);
    auto& bar = editor.root.mainFace.presetBar;
    ASSERT_EQ (bar.nameLabel.getText(), "Mine");

    restoreState (*processor, namingHalves, GetParam().thread);
    ASSERT_EQ (model.getCurrentPresetFile(), halves);
    EXPECT_EQ (bar.nameLabel.getText(), "808 - Halves");

    click (bar.nextPresetButton);
    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    EXPECT_EQ (bar.nameLabel.getText(), "Mine");

    restoreState (*processor, namingInit, GetParam().thread);
    EXPECT_EQ (bar.nameLabel.getText(), "Init");

    click (bar.previousPresetButton);
    EXPECT_EQ (model.getCurrentPresetFile(), init) << "Init is the first preset";
    EXPECT_EQ (bar.nameLabel.getText(), "Init");

    click (bar.nextPresetButton);
    EXPECT_EQ (model.getCurrentPresetFile(), halves);
    EXPECT_EQ (bar.nameLabel.getText(), "808 - Halves");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, PresetBarAfterARestore,
    ::testing::Values (
        RestoreCase { "OnTheMessageThreadExpanded", RestoreThread::message, true },
        RestoreCase { "OnTheMessageThreadCompact",  RestoreThread::message, false },
        RestoreCase { "OnAHostThreadExpanded",      RestoreThread::host,    true },
        RestoreCase { "OnAHostThreadCompact",       RestoreThread::host,    false }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
namespace
{
/** The browser's highlighted preset after something was done with the editor open. */
struct BrowserHighlight : public EditorWithAUserPreset
{
    BrowserHighlight()
        : editor (open()), browser (editor.root.presetBrowser), bar (editor.root.mainFace.presetBar)
    {
    }

    /** A click on a preset's row of the browser, at a part of the row's width (the star zone
        lies between 85 and 95 %). */
    void clickRow (const juce::String& name, float fraction)
    {
        const auto& rows = browser.getRows();
        const auto row = (int) std::distance (rows.begin(), std::find_if (rows.begin(), rows.end(), [&] (const auto& r) { return r.name == name; }));
        ASSERT_LT (row, (int) rows.size()) << name;

        auto& list = browser.presetList;
        list.scrollToEnsureRowIsOnscreen (row);
        auto* rowComponent = list.getComponentAt (list.getRowPosition (row, true).getCentre());
        ASSERT_NE (rowComponent, nullptr);

        const juce::Point<float> p { fraction * (float) rowComponent->getWidth(), (float) rowComponent->getHeight() * 0.5f };
        rowComponent->mouseDown (brolk::test::mouseEvent (*rowComponent, p, brolk::test::leftButton(), p));
        rowComponent->mouseUp (brolk::test::mouseEvent (*rowComponent, p, juce::ModifierKeys(), p));
    }

    /** The names of the highlighted rows, empty for none. */
    juce::String highlighted() const
    {
        juce::StringArray names;
        const auto selected = browser.presetList.getSelectedRows();

        for (int i = 0; i < selected.size(); ++i)
            names.add (browser.getRows()[(size_t) selected[i]].name);

        return names.joinIntoString (", ");
    }

    VornalisHalvorandAudioProcessorEditor& editor;
    halvorand::gui::RemakePresetManagerComponent& browser;
    halvorand::gui::RemakePresetMenuComponent& bar;
};

struct HighlightCase
{
    const char* name;
    std::function<void (BrowserHighlight&)> act;
    const char* highlighted; // empty for a preset that the browser does not list
};

void PrintTo (const HighlightCase& c, std::ostream* out) { *out << c.name; }
} // namespace

class BrowserHighlightsTheLoadedPreset : public BrowserHighlight,
                                         public ::testing::WithParamInterface<HighlightCase>
{};

TEST_P (BrowserHighlightsTheLoadedPreset, WhicheverWayItWasLoaded)
{
    GetParam().act (*this);
    EXPECT_EQ (highlighted(), juce::String (GetParam().highlighted)) << "loaded: " << model.getCurrentPresetFile().getFileName();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, BrowserHighlightsTheLoadedPreset,
    ::testing::Values (
        HighlightCase { "AsTheEditorOpens",                [] (BrowserHighlight&) {}, "808 - Halves" },
        HighlightCase { "AClickOnItsRow",                  [] (BrowserHighlight& f) { f.clickRow ("Mine", 0.5f); }, "Mine" },
        HighlightCase { "TheBarsRightArrow",               [] (BrowserHighlight& f) { click (f.bar.nextPresetButton); }, "Mine" },
        HighlightCase { "TheBarsLeftArrowAfterAClick",     [] (BrowserHighlight& f) {
                                                               f.clickRow ("808 - Halves", 0.5f);
                                                               click (f.bar.previousPresetButton); }, "" },
        HighlightCase { "SaveAsFromTheBar",                [] (BrowserHighlight& f) { f.bar.savePresetAs ({}, "Night Bass", "Bass", "Trap"); }, "Night Bass" },
        HighlightCase { "AChoiceInThePresetMenu",          [] (BrowserHighlight& f) {
                                                               auto& menu = f.editor.presetMenu;
                                                               menu.rebuildMenu();
                                                               menu.handleMainMenuResult (menu.findItemId (f.mine.getFullPathName()), menu.getPresetItems()); }, "Mine" },
        HighlightCase { "ResetAllParameters",              [] (BrowserHighlight& f) {
                                                               f.clickRow ("Mine", 0.5f);
                                                               f.editor.presetMenu.handleMainMenuResult (f.editor.presetMenu.resetItemId, f.editor.presetMenu.getPresetItems()); }, "" },
        HighlightCase { "AHostRestoreOnTheMessageThread",  [] (BrowserHighlight& f) { restoreState (*f.processor, f.stateNaming (f.mine), RestoreThread::message); }, "Mine" },
        HighlightCase { "AHostRestoreOnAHostThread",       [] (BrowserHighlight& f) { restoreState (*f.processor, f.stateNaming (f.mine), RestoreThread::host); }, "Mine" },
        HighlightCase { "AStarGivenToAnotherPreset",       [] (BrowserHighlight& f) { f.clickRow ("Mine", 0.9f); }, "808 - Halves" },
        HighlightCase { "AClickOnAHeading",                [] (BrowserHighlight& f) { f.clickRow ("User", 0.5f); }, "808 - Halves" }),
    brolk::test::RowName());
// clang-format on
