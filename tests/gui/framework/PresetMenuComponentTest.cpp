/*
 * Tests the framework's preset menu component over the shared preset tree. The tests check how it
 * builds its id-numbered list and nested menus, ticks the path to the current preset, loads on
 * menu answers and steps back and forth without wrapping. They also cover how the bar shows the
 * name and its modified state, renaming through the bar's label, and the layout and colours. Each
 * menu and message box goes through the recording dialog service, which holds it until a test
 * answers, so the tests drive the asynchronous callbacks step by step. Tests that change switches
 * or the model before reading the menus call rebuildMenu first.
 */
#include "framework/gui/PresetMenuComponent.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/PresetTree.h"

#include <thread>

using brolk::test::RecordingDialogService;

namespace
{
using brolk::test::findMenuItem;
using brolk::test::subMenuOf;

/** The framework's preset menu over the preset tree of the tests (see PresetTree). */
struct PresetMenuFixture : public ::testing::Test,
                           public brolk::test::PresetTree
{
    // The dialog and file-opener doubles are declared before the menu, so they already exist when
    // the body builds the component over the tree as it stands at that point.
    PresetMenuFixture()
    {
        menu = std::make_unique<PresetMenuComponent> (&processor, model);
    }

    // The text the bar displays, which the rename and display tests compare against the expected
    // preset name.
    juce::String shownName() const { return menu->selectionBar->nameLabel.getText(); }

    // Keeps every opened menu and message so a test can inspect it and later pick an item id with
    // answerMenu; a test that answers takes the menu out of openMenus.
    RecordingDialogService dialogs;
    // Records the files the component asks to reveal or open, so "Open preset folder" can be
    // checked without touching the desktop.
    brolk::test::RecordingFileOpener opener;
    // Held by pointer so a test can destroy the component while a menu answer is still pending.
    std::unique_ptr<PresetMenuComponent> menu;
};
} // namespace

//==============================================================================
TEST_F (PresetMenuFixture, ListsEveryValidPresetWithIdsFromOneTheDefaultFirst)
{
    // Ids follow list order from one: Init is 1, Bass A 2, Bass B 3, and so on up to Mine at 8.
    const auto& items = menu->getPresetItems();
    const juce::File expected[] = { init, bassA, bassB, leadA, plainA, collab, comm, mine };
    ASSERT_EQ (items.size(), 8);

    for (int i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].itemId, i + 1);
        EXPECT_EQ (items[i].path, expected[i].getFullPathName()) << i;
    }

    EXPECT_EQ (menu->findItemId (bassB.getFullPathName()), 3);
    // An unknown path gives -1, and a path that differs only in case counts as unknown.
    EXPECT_EQ (menu->findItemId (bassB.getFullPathName().toUpperCase()), -1) << "paths compare exactly";
}

TEST_F (PresetMenuFixture, TheMenuShowsFoldersByTheirNamesWithoutPrefixFoldersFirst)
{
    const auto& main = *menu->mainMenu;
    // Collaborators are absent here and appear only when their switch is set (see the switch test
    // below); the separator sits between the reset item and the presets.
    EXPECT_EQ (RecordingDialogService::describe (main),
               juce::StringArray ({ "Reset All Parameters", "---", "Init", "Factory Presets", "VDQ Community Presets", "User Presets" }));
    EXPECT_EQ (RecordingDialogService::findItemId (main, "Init"), 1);
    // The reset item has an id of its own, apart from the list ids.
    EXPECT_EQ (RecordingDialogService::findItemId (main, "Reset All Parameters"), menu->resetItemId);

    const auto& factoryMenu = subMenuOf (main, "Factory Presets");
    // The "_01 " and "_02 " prefixes of the Factory folders are dropped from the shown names, and
    // folders come before loose presets; an empty folder still gets a sub-menu, with no items.
    EXPECT_EQ (RecordingDialogService::describe (factoryMenu), juce::StringArray ({ "Bass", "Leads", "Empty", "a" }))
        << "a text file and another product's preset are left out";
    EXPECT_EQ (RecordingDialogService::describe (subMenuOf (factoryMenu, "Bass")), juce::StringArray ({ "Bass A", "Bass B" }));
    EXPECT_EQ (subMenuOf (factoryMenu, "Empty").getNumItems(), 0);
    EXPECT_EQ (RecordingDialogService::describe (subMenuOf (subMenuOf (main, "User Presets"), "Bank 1")), juce::StringArray ({ "Mine" }));
}

TEST_F (PresetMenuFixture, TheCurrentPresetAndTheFoldersAboveItAreTicked)
{
    // The ticks follow the path to the current preset: Factory Presets, then Bass, then Bass B are
    // ticked, and every sibling on that path is not.
    model.loadPreset (bassB, false);
    menu->rebuildMenu();

    const auto& main = *menu->mainMenu;
    EXPECT_TRUE (findMenuItem (main, "Factory Presets")->isTicked);
    EXPECT_FALSE (findMenuItem (main, "User Presets")->isTicked);

    const auto& factoryMenu = subMenuOf (main, "Factory Presets");
    EXPECT_TRUE (findMenuItem (factoryMenu, "Bass")->isTicked);
    EXPECT_FALSE (findMenuItem (factoryMenu, "Leads")->isTicked);
    EXPECT_TRUE (findMenuItem (subMenuOf (factoryMenu, "Bass"), "Bass B")->isTicked);
    EXPECT_FALSE (findMenuItem (subMenuOf (factoryMenu, "Bass"), "Bass A")->isTicked);
}

TEST_F (PresetMenuFixture, TheCollaboratorsAndCommunityMenusFollowTheirSwitchesButAlwaysTakeIds)
{
    // Turning Factory off and Community off removes only their sub-menus from the main menu.
    menu->showCollaboratorPresets = true;
    menu->showCommunityPresets = false;
    menu->showFactoryPresets = false;
    menu->rebuildMenu();

    EXPECT_EQ (RecordingDialogService::describe (*menu->mainMenu),
               juce::StringArray ({ "Reset All Parameters", "---", "Init", "VDQ Collaborators", "User Presets" }));
    // The list still holds all eight presets, collaborator and community ones included, so the ids
    // of the presets after them do not move when a switch changes.
    EXPECT_EQ (menu->getPresetItems().size(), 8);
}

//==============================================================================
TEST_F (PresetMenuFixture, AChoiceFromTheMenuLoadsThePresetEvenWhenItIsTheCurrentOne)
{
    // The menu is only recorded here; nothing loads until answerMenu runs its callback.
    menu->showMainMenu();
    ASSERT_EQ (dialogs.openMenus.size(), 1u);
    EXPECT_EQ (dialogs.openMenus.front().options.getTargetComponent(), menu.get());
    EXPECT_EQ (dialogs.openMenus.front().options.getMinimumWidth(), 195);

    // Id 3 is Bass B by list order; loadsOf counts how many times that file was loaded.
    dialogs.answerMenu (3);
    EXPECT_EQ (model.getCurrentPresetFile(), bassB);
    EXPECT_EQ (loadsOf (bassB), 1);

    menu->showMainMenu();
    dialogs.answerMenu (3);
    // Picking the current preset again loads it a second time instead of being skipped.
    EXPECT_EQ (loadsOf (bassB), 2) << "the menu reloads the current preset";

    menu->showMainMenu();
    dialogs.answerMenu (menu->resetItemId);
    EXPECT_EQ (model.getCurrentPresetFile(), init);

    menu->showMainMenu();
    // An answer of 0 means the menu was dismissed.
    dialogs.answerMenu (0);
    EXPECT_EQ (model.getCurrentPresetFile(), init) << "a dismissed menu does nothing";
}

TEST_F (PresetMenuFixture, TheAnswerRefersToThePresetsAsTheMenuListedThem)
{
    // The menu is open while the list is rebuilt. Bass 0 then sorts first in the Bass folder and
    // takes id 2, but the answer 2 still resolves against the list as it stood when the menu
    // opened, which is Bass A.
    menu->showMainMenu();

    // A preset appears before the answer comes and the list is rebuilt: id 2 now names it.
    const auto early = writePreset (factory.getChildFile ("_01 Bass/Bass 0.vornalis"), true);
    menu->rebuildMenu();
    ASSERT_EQ (menu->findItemId (early.getFullPathName()), 2);

    dialogs.answerMenu (2);
    EXPECT_EQ (model.getCurrentPresetFile(), bassA);
}

TEST_F (PresetMenuFixture, AnAnswerAfterTheMenuComponentIsGoneIsDropped)
{
    menu->showMainMenu();
    // The component is destroyed before its menu is answered.
    menu.reset();

    // The double still delivers the answer, but nothing is loaded.
    EXPECT_TRUE (dialogs.answerMenu (2));
    EXPECT_EQ (loadsOf (bassA), 0);
}

TEST_F (PresetMenuFixture, PreviousAndNextStepThroughTheListWithoutWrapping)
{
    // The list is Init, Bass A, Bass B, Lead A, Plain A, collaborator, community, Mine. At the
    // first entry, Previous neither moves nor reloads, so Init's one load is the explicit one.
    model.loadPreset (init, false);
    menu->selectPreviousPreset();
    EXPECT_EQ (model.getCurrentPresetFile(), init);
    EXPECT_EQ (loadsOf (init), 1) << "the first entry is not reloaded";

    menu->selectNextPreset();
    EXPECT_EQ (model.getCurrentPresetFile(), bassA) << "next from the default is the first preset of the Factory tree";

    // From Bass A at index 1, ten steps would pass index 11, but they stop at Mine at index 7.
    // Mine's single load shows that the steps made after reaching the end do not reload it.
    for (int i = 0; i < 10; ++i)
        menu->selectNextPreset();

    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    EXPECT_EQ (loadsOf (mine), 1) << "the last entry is not reloaded";

    menu->selectPreviousPreset();
    EXPECT_EQ (model.getCurrentPresetFile(), comm);
}

TEST_F (PresetMenuFixture, APresetOutsideTheListStepsNowhere)
{
    // The preset sits in a folder the menu does not list, so it has no place to step from, and
    // both steps leave it current.
    const auto elsewhere = writePreset (presets.getChildFile ("Elsewhere/Stray.vornalis"));
    model.loadPreset (elsewhere, false);

    menu->selectNextPreset();
    menu->selectPreviousPreset();
    EXPECT_EQ (model.getCurrentPresetFile(), elsewhere);
}

TEST_F (PresetMenuFixture, ThePreviousAndNextArrowsOfTheBarStep)
{
    model.loadPreset (bassA, false);

    // The bar's arrows are pressed by calling buttonClicked directly; each one steps the list by
    // one entry.
    menu->selectionBar->buttonClicked (menu->selectionBar->nextButton.get());
    EXPECT_EQ (model.getCurrentPresetFile(), bassB);

    menu->selectionBar->buttonClicked (menu->selectionBar->previousButton.get());
    EXPECT_EQ (model.getCurrentPresetFile(), bassA);
}

//==============================================================================
TEST_F (PresetMenuFixture, TheBarShowsTheCurrentNameInItalicsWhileThePresetIsModified)
{
    // The test is skipped where no display is available. The window is put on the desktop so the
    // menu counts as showing, which the modified-state timer needs.
    BROLK_REQUIRE_DISPLAY();
    juce::Component window;
    window.setBounds (100, 100, 400, 60);
    menu->setBounds (window.getLocalBounds());
    window.addAndMakeVisible (*menu);
    window.setVisible (true);
    window.addToDesktop (0);

    model.loadPreset (leadA, false);
    EXPECT_EQ (shownName(), "Lead A");
    EXPECT_EQ (menu->selectionBar->nameLabel.getTooltip(), "Lead A");
    EXPECT_TRUE (menu->selectionBar->nameLabel.isEditableOnDoubleClick());

    auto italic = [this] { return menu->selectionBar->nameLabel.getFont().isItalic(); };
    EXPECT_FALSE (italic());

    // Setting the modified flag does not restyle the label at once; the 33 ms timer polls the
    // flag, so the loop is run for up to a second until the italic font appears.
    model.setCurrentPresetModified (true); // as a parameter change does
    EXPECT_TRUE (brolk::test::runMessageLoopUntil (italic, 1000)) << "within a tick of the 33 ms timer";
    EXPECT_EQ (menu->getTimerInterval(), 33);

    // Loading another preset clears the modified state, so a later tick turns the italics off and
    // the new name is shown.
    model.loadPreset (bassA, false);
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return ! italic(); }, 1000));
    EXPECT_EQ (shownName(), "Bass A");

    window.removeFromDesktop();
}

TEST_F (PresetMenuFixture, LooksWhetherThePresetIsModifiedOnlyWhileItLiesInAWindow)
{
    BROLK_REQUIRE_DISPLAY();
    auto italic = [this] { return menu->selectionBar->nameLabel.getFont().isItalic(); };

    // The framework's editor keeps one in no window at all.
    model.loadPreset (leadA, false);
    // Outside any window the timer stays off, so the modified flag goes unnoticed even after the
    // message loop has run for 100 ms.
    model.setCurrentPresetModified (true);
    brolk::test::runMessageLoopFor (100);
    EXPECT_FALSE (menu->isTimerRunning()) << "in no window";
    EXPECT_FALSE (italic());

    juce::Component window;
    window.setBounds (100, 100, 400, 60);
    menu->setBounds (window.getLocalBounds());
    window.addAndMakeVisible (*menu);
    window.setVisible (true);
    window.addToDesktop (0);
    // Coming into view updates the style at once rather than waiting for the first tick.
    EXPECT_TRUE (italic()) << "at once when it comes into view";
    EXPECT_TRUE (menu->isTimerRunning());

    // The timer follows visibility both ways: it stops when the window is hidden, starts again
    // when the window is shown, and stops when the menu is removed from it.
    window.setVisible (false);
    EXPECT_FALSE (menu->isTimerRunning()) << "its window hidden";

    window.setVisible (true);
    EXPECT_TRUE (menu->isTimerRunning());

    window.removeChildComponent (menu.get());
    EXPECT_FALSE (menu->isTimerRunning()) << "taken out of its window";
    window.removeFromDesktop();
}

TEST_F (PresetMenuFixture, APresetChangeReportedOnAnotherThreadReachesTheBarOnTheMessageThread)
{
    // The change is reported on a worker thread and the label is unchanged until the message loop
    // runs, so the update must be posted to the message thread.
    std::thread loader ([this] { menu->currentPresetChanged (mine.getFullPathName()); });
    loader.join();

    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([this] { return shownName() == "Mine"; }, 2000));
}

//==============================================================================
TEST_F (PresetMenuFixture, PressesOnTheNameOpenTheMenuOrTheMidiLearnMenu)
{
    model.loadPreset (bassB, false);
    auto& label = menu->selectionBar->nameLabel;
    const juce::Point<float> p { 10.0f, 10.0f };

    // A left press on the name opens the main menu; answering 0 dismisses it so that only the next
    // menu is recorded.
    menu->selectionBar->mouseDown (brolk::test::mouseEvent (label, p, brolk::test::leftButton(), p));
    ASSERT_EQ (dialogs.openMenus.size(), 1u);
    EXPECT_EQ (RecordingDialogService::describe (dialogs.openMenus.back().menu)[0], "Reset All Parameters");
    dialogs.answerMenu (0);

    std::vector<juce::VDQMidiMapping> learned;
    menu->onMidiLearn = [&] (juce::VDQMidiMapping m) { learned.push_back (m); };

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // A right press opens the MIDI learn menu instead. Its header names the current preset's file,
    // extension included.
    menu->selectionBar->mouseDown (brolk::test::mouseEvent (label, p, right, p));
    ASSERT_EQ (dialogs.openMenus.size(), 1u);
    const auto& learnMenu = dialogs.openMenus.front().menu;
    EXPECT_EQ (RecordingDialogService::describe (learnMenu), juce::StringArray ({ "Preset: Bass B.vornalis", "---", "MIDI learn..." }));

    // Choosing "MIDI learn..." hands onMidiLearn one mapping whose data1 holds the current
    // preset's full path and whose numeric fields are -1.
    dialogs.answerMenu (RecordingDialogService::findItemId (learnMenu, "MIDI learn..."));
    ASSERT_EQ (learned.size(), 1u);
    EXPECT_EQ (learned[0].type, 3);
    EXPECT_EQ (learned[0].signal, 0);
    EXPECT_EQ (learned[0].data1, bassB.getFullPathName());
    EXPECT_EQ (learned[0].customValue, -1);
    EXPECT_EQ (learned[0].number, -1);
    EXPECT_EQ (learned[0].value, -1);
    EXPECT_FALSE (learned[0].isMomentary);

    // With no callback set, choosing from the learn menu does nothing.
    menu->onMidiLearn = nullptr;
    menu->selectionBar->mouseDown (brolk::test::mouseEvent (label, p, right, p));
    dialogs.answerMenu (1); // nothing to call: nothing happens

    // With the learn menu disabled, a right press opens no menu at all.
    menu->enableMidiLearnMenu = false;
    menu->selectionBar->mouseDown (brolk::test::mouseEvent (label, p, right, p));
    EXPECT_TRUE (dialogs.openMenus.empty());
}

TEST_F (PresetMenuFixture, TheSaveItemsOfferOverwriteOnlyForAModifiedUserPreset)
{
    menu->showSaveItems = true;

    // Each check rebuilds first, so the item reflects the model at that moment.
    auto overwriteEnabled = [this] {
        menu->rebuildMenu();
        const auto* item = findMenuItem (*menu->mainMenu, "Overwrite current preset");
        return item != nullptr && item->isEnabled;
    };

    // Overwrite is offered only for a user preset that is modified: an unchanged user preset and a
    // modified factory preset both leave it disabled, while "Save as new preset..." is always
    // present.
    model.loadPreset (mine, false);
    EXPECT_FALSE (overwriteEnabled()) << "unchanged";
    EXPECT_NE (findMenuItem (*menu->mainMenu, "Save as new preset..."), nullptr);

    model.setCurrentPresetModified (true);
    EXPECT_TRUE (overwriteEnabled());

    model.loadPreset (bassA, false);
    model.setCurrentPresetModified (true);
    EXPECT_FALSE (overwriteEnabled()) << "a factory preset";
}

TEST_F (PresetMenuFixture, TheFileItemsIncludeOpeningThePresetsFolder)
{
    // The file items go between the reset item and the presets, with their own separator.
    menu->showFileItems = true;
    menu->showMainMenu();

    const auto& shown = dialogs.openMenus.front().menu;
    EXPECT_EQ (RecordingDialogService::describe (shown),
               juce::StringArray ({ "Reset All Parameters", "---", "Import presets...", "Export current preset...", "Open preset folder",
                                    "---", "Init", "Factory Presets", "VDQ Community Presets", "User Presets" }));

    // The presets folder is revealed, not opened.
    dialogs.answerMenu (menu->openFolderItemId);
    EXPECT_EQ (opener.revealed, juce::Array<juce::File> ({ presets }));
    EXPECT_TRUE (opener.opened.isEmpty());
}

//==============================================================================
// Renaming from the bar: only a confirmed, changed and usable name renames; every refusal
// says why and leaves the files as they were.
namespace
{
// One rename attempt: the test name, the text typed into the label, the name the current preset
// must have afterwards, and part of the expected warning.
struct RenameCase
{
    std::string name;
    juce::String typed;
    juce::String fileAfter;       // the current preset's name afterwards
    juce::String warningContains; // empty: no warning
};

// Lets the test framework print a case by its name.
std::ostream& operator<< (std::ostream& out, const RenameCase& c) { return out << c.name; }

class RenameFromTheBar : public PresetMenuFixture, public ::testing::WithParamInterface<RenameCase>
{};

/** Opens the label's editor, types a text and ends the edit as the key or the focus loss
    does (the editor tells its label through a posted message). */
void editLabel (juce::Label& label, const juce::String& text, std::function<void (juce::TextEditor&)> end)
{
    // The edit runs through the label's own editor, so it goes down the same path a user's typing
    // takes.
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText (text, false);
    end (*editor);
    // The label hears about the end of the edit through a posted message, so the loop runs until
    // the editor is gone.
    brolk::test::runMessageLoopUntil ([&label] { return label.getCurrentTextEditor() == nullptr; }, 1000);
}

void typeIntoLabel (juce::Label& label, const juce::String& text)
{
    // Return commits the typed text.
    editLabel (label, text, [] (juce::TextEditor& editor) { editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); });
}
} // namespace

TEST_P (RenameFromTheBar, RenamesOnlyAUsableNewName)
{
    const auto& c = GetParam();
    // A second user preset called Taken is written next to Mine, and its text is kept so the test
    // can show that a clashing name never overwrites it.
    const auto taken = writePreset (mine.getSiblingFile ("Taken.vornalis"));
    const auto takenText = taken.loadFileAsString();
    model.loadPreset (mine, false);

    typeIntoLabel (menu->selectionBar->nameLabel, c.typed);

    // On a refusal the preset keeps the name Mine, both on disk and on the bar.
    EXPECT_EQ (model.getCurrentPresetFile().getFileNameWithoutExtension(), c.fileAfter);
    EXPECT_TRUE (model.getCurrentPresetFile().existsAsFile());
    EXPECT_EQ (shownName(), c.fileAfter);
    EXPECT_EQ (taken.loadFileAsString(), takenText);

    // An accepted name, including one that is unchanged, shows no message.
    if (c.warningContains.isEmpty())
    {
        EXPECT_TRUE (dialogs.messages.empty());
    }
    else
    {
        // A refusal shows exactly one warning titled "Rename preset", and Mine is left in place.
        ASSERT_EQ (dialogs.messages.size(), 1u);
        EXPECT_EQ (dialogs.messages[0].title, "Rename preset");
        EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_TRUE (dialogs.messages[0].message.contains (c.warningContains)) << dialogs.messages[0].message;
        EXPECT_TRUE (mine.existsAsFile());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Names, RenameFromTheBar,
    ::testing::Values (RenameCase { "NewName", "Mine 2", "Mine 2", {} },
                       RenameCase { "SameName", "Mine", "Mine", {} },
                       RenameCase { "Empty", "", "Mine", "enter a name" },
                       RenameCase { "Dot", ".", "Mine", "\".\"" },
                       RenameCase { "DotDot", "..", "Mine", "\"..\"" },
                       RenameCase { "Slash", "Bank/Mine", "Mine", "cannot contain" },
                       RenameCase { "Backslash", "Bank\\Mine", "Mine", "cannot contain" },
                       RenameCase { "Colon", "A:B", "Mine", "cannot contain" },
                       RenameCase { "ControlCharacter", "A\tB", "Mine", "control characters" },
                       RenameCase { "Tilde", "~Mine", "Mine", "\"~\"" },
                       RenameCase { "TooLong", juce::String::repeatedString ("x", 129), "Mine", "128" },
                       RenameCase { "ExistingPreset", "Taken", "Mine", "already exists" }),
    brolk::test::CaseName());
// clang-format on

TEST_F (PresetMenuFixture, EscapeAndAFocusLossDiscardTheTypedName)
{
    model.loadPreset (mine, false);
    auto& label = menu->selectionBar->nameLabel;

    // Escape and a focus loss both end the edit without renaming.
    editLabel (label, "Other", [] (juce::TextEditor& editor) { editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    editLabel (label, "Other", [] (juce::TextEditor& editor) { editor.focusLost (juce::Component::focusChangedByMouseClick); });

    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    EXPECT_FALSE (mine.getSiblingFile ("Other.vornalis").exists());
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (PresetMenuFixture, AFactoryPresetCannotBeRenamed)
{
    // A factory preset is refused with this exact message, and neither file nor name changes.
    model.loadPreset (bassB, false);
    typeIntoLabel (menu->selectionBar->nameLabel, "Bass C");

    EXPECT_TRUE (bassB.existsAsFile());
    EXPECT_FALSE (bassB.getSiblingFile ("Bass C.vornalis").exists());
    EXPECT_EQ (shownName(), "Bass B");
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].message, "Factory presets cannot be renamed.");
}

//==============================================================================
TEST_F (PresetMenuFixture, LaysOutTheBarInsideASmallMarginAndScalesTheFonts)
{
    // At 400 by 60 the bar is inset 2 px on every side, which leaves 396 by 56.
    menu->setSize (400, 60);

    EXPECT_EQ (menu->selectionBar->getBounds(), juce::Rectangle<int> (2, 2, 396, 56));
    EXPECT_FLOAT_EQ (menu->menuLookAndFeel->menuFontHeight, 20.0f);

    const auto& bar = *menu->selectionBar;
    // The two arrows are 39 px wide and the label fills the 316 px between them, with a 1 px gap
    // on each side: 0 to 39, 40 to 356, 357 to 396.
    EXPECT_EQ (bar.previousButton->getBounds(), juce::Rectangle<int> (0, 0, 39, 56));
    EXPECT_EQ (bar.nameLabel.getBounds(), juce::Rectangle<int> (40, 0, 316, 56));
    EXPECT_EQ (bar.nextButton->getBounds(), juce::Rectangle<int> (357, 0, 39, 56));
    // The label font scales with the bar's width from 20 at 300 px: 396 × 20 / 300 = 26.4.
    EXPECT_NEAR (bar.nameLabel.getFont().getHeight(), 396.0f * 20.0f / 300.0f, 1e-3f);
}

TEST_F (PresetMenuFixture, MenuColoursReachTheBarTheMenusAndTheDialogs)
{
    const juce::Colour accent (0xffff8080), background (0xff232429);
    // One accent and one background colour are passed to the bar, the popup menus, the combo box
    // and the dialogs.
    menu->setMenuColours (accent, background);

    EXPECT_EQ (menu->selectionBar->nameLabel.findColour (juce::Label::backgroundColourId), background);
    EXPECT_EQ (menu->selectionBar->lookAndFeel.findColour (juce::TextButton::buttonColourId), background);
    // The popup background is the given background at alpha 0xdc; its highlight and the combo
    // background take the accent.
    EXPECT_EQ (menu->menuLookAndFeel->findColour (juce::PopupMenu::backgroundColourId), background.withAlpha ((juce::uint8) 0xdc));
    EXPECT_EQ (menu->menuLookAndFeel->findColour (juce::PopupMenu::highlightedBackgroundColourId), accent);
    EXPECT_EQ (menu->comboLookAndFeel->findColour (juce::ComboBox::backgroundColourId), accent);
    EXPECT_EQ (menu->dialogLookAndFeel->findColour (juce::AlertWindow::backgroundColourId), background);
    // The dialog editor's outline keeps a fixed grey whatever colours are given.
    EXPECT_EQ (menu->dialogLookAndFeel->findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff969696));
}

TEST (PresetSelectionComponent, StartsAsTheDefaultBarAndReportsItsArrows)
{
    // A bar on its own starts with the name "Default" and lays itself out at its own size.
    PresetSelectionComponent bar;
    int previous = 0, next = 0;
    bar.onPreviousClicked = [&] { ++previous; };
    bar.onNextClicked = [&] { ++next; };

    EXPECT_EQ (bar.nameLabel.getText(), "Default");
    EXPECT_TRUE (bar.nameLabel.isEditableOnDoubleClick());
    EXPECT_FALSE (bar.nameLabel.isEditableOnSingleClick());
    EXPECT_EQ (bar.nameLabel.findColour (juce::Label::outlineColourId), juce::Colour (0xff969696));
    EXPECT_EQ (bar.previousButton->getName(), "previous");
    EXPECT_EQ (bar.nextButton->getName(), "next");
    // The arrows are drawn joined to the label on their inner sides.
    EXPECT_TRUE (bar.previousButton->isConnectedOnRight());
    EXPECT_TRUE (bar.nextButton->isConnectedOnLeft());
    EXPECT_EQ (bar.nextButton->getBounds(), juce::Rectangle<int> (430, 0, 40, 56));

    // Each press calls the matching callback once.
    bar.buttonClicked (bar.previousButton.get());
    bar.buttonClicked (bar.nextButton.get());
    bar.buttonClicked (bar.nextButton.get());
    EXPECT_EQ (previous, 1);
    EXPECT_EQ (next, 2);

    // A name set from outside is not an edit.
    int edits = 0;
    bar.onNameEdited = [&] (juce::String) { ++edits; };
    // Setting the name from code does not call onNameEdited.
    bar.setPresetName ("808 - Halves");
    EXPECT_EQ (bar.nameLabel.getText(), "808 - Halves");
    EXPECT_EQ (edits, 0);
}
