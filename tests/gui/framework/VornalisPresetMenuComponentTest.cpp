/*
 * Tests the maker's preset bar over the test preset tree on disk: its name label, the preset menu
 * and its item ids, previous and next stepping, the font that marks a modified user preset, the
 * save menu and save dialog, overwriting, the load chooser and renaming through the label. Every
 * menu, alert, chooser and message the bar asks for lands in the recorder `dialogs`. The tests
 * answer these by hand with answerMenu, answerAlert and answerChooser, so each answer runs at a
 * chosen moment, even after the bar is gone. The last fixture swaps in the system dialog service
 * and checks the real AlertWindow on the display, above all the delayed keyboard focus on the
 * name.
 */
#include "framework/gui/VornalisPresetMenuComponent.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/PresetTree.h"

#include <thread>

using brolk::test::findMenuItem;
using brolk::test::RecordingDialogService;
using brolk::test::ScopedDataRoot;
using brolk::test::subMenuOf;

namespace
{
/** The maker's preset bar over the preset tree of the tests (see PresetTree), with "Mine" as
    the current preset when it is built. */
struct MakersPresetBar : public ::testing::Test,
                         public brolk::test::PresetTree
{
    // The preset is loaded before the bar is built, so the bar starts with "Mine" already current,
    // the state every test below takes as its starting point.
    MakersPresetBar()
    {
        model.loadPreset (mine, false);
        bar = std::make_unique<VornalisPresetMenuComponent> (model);
    }

    /** The save dialog as the product asks it: Type and Genre, no bank. */
    void useProductSettings()
    {
        // The base defaults are the other way round (bank shown, Type and Genre hidden, as the
        // first test checks); both switches are read when the save dialog opens, so set them
        // before showSaveDialog.
        bar->showBankSelector = false;
        bar->showTypeAndGenre = true;
    }

    // Always hands the event to the bar's own mouseDown, whichever component it names; the bar
    // decides from the event's component whether the press counts (see the press on the bar
    // itself, which opens nothing).
    void pressOn (juce::Component& component)
    {
        const juce::Point<float> p { 5.0f, 5.0f };
        bar->mouseDown (brolk::test::mouseEvent (component, p, brolk::test::leftButton(), p));
    }

    // When no alert is open the expectation fails, and the empty static request is returned so the
    // caller still gets a valid reference to read instead of touching an empty list.
    const VDQ::AlertRequest& openAlert()
    {
        static const VDQ::AlertRequest none;
        EXPECT_FALSE (dialogs.openAlerts.empty()) << "an alert should be open";
        return dialogs.openAlerts.empty() ? none : dialogs.openAlerts.front().request;
    }

    // Item ids start at 1 (Init is 1), so any id above 0 means the file is in the list of the last
    // rebuild.
    bool isListed (const juce::File& file) const { return bar->findItemId (file.getFullPathName()) > 0; }

    // Declared before bar, so bar is destroyed first and any answer given after bar.reset() still
    // finds the recorder alive.
    RecordingDialogService dialogs;
    std::unique_ptr<VornalisPresetMenuComponent> bar;
};

/** A field as "kind name (label): text [items]". */
juce::StringArray describeFields (const VDQ::AlertRequest& request)
{
    // For example the bank box comes out as "comboBox bank_name (Bank): Bank 1 [Bank 1] editable";
    // items and the editable mark are written for combo boxes only.
    juce::StringArray texts;

    for (const auto& field : request.fields)
    {
        auto text = juce::String (field.kind == VDQ::AlertField::Kind::comboBox ? "comboBox " : "textEditor ") + field.name + " ("
                    + field.label + "): " + field.text;

        if (field.kind == VDQ::AlertField::Kind::comboBox)
            text << " [" << field.items.joinIntoString (", ") << "]" << (field.editable ? " editable" : "");

        texts.add (text);
    }

    return texts;
}

// Each button as "text=result", plus " (Return)" when the Return key is among its shortcuts, e.g.
// "Save=1 (Return)".
juce::StringArray buttonsOf (const VDQ::AlertRequest& request)
{
    juce::StringArray texts;

    for (const auto& button : request.buttons)
        texts.add (button.text + "=" + juce::String (button.result)
                   + (button.shortcuts.contains (juce::KeyPress (juce::KeyPress::returnKey)) ? " (Return)" : ""));

    return texts;
}
} // namespace

//==============================================================================
TEST_F (MakersPresetBar, ShowsTheCurrentNameOnALabelThatADoubleClickEditsAndPlacesNoButton)
{
    auto& label = bar->nameLabel;
    EXPECT_EQ (label.getText(), "Mine");
    EXPECT_EQ (label.getParentComponent(), bar.get());
    EXPECT_TRUE (label.isVisible());
    EXPECT_TRUE (label.isEditableOnDoubleClick());
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::left));
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (label.findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);

    // The base makes all four buttons but adds none of them as a child, so each has no parent yet
    // must already be enabled.
    for (auto* button : { bar->loadButton.get(), bar->saveButton.get(), bar->previousButton.get(), bar->nextButton.get() })
    {
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getParentComponent(), nullptr) << "a subclass places the buttons it shows";
        EXPECT_TRUE (button->isEnabled());
    }

    EXPECT_TRUE (bar->showBankSelector);
    EXPECT_FALSE (bar->showTypeAndGenre);
    // The two name fonts start out equal, and the timer runs only while they differ (see the 33 ms
    // test).
    EXPECT_FALSE (bar->isTimerRunning()) << "one font for both states: the modified flag changes nothing shown";

    // Even with a size, resized leaves the label's bounds empty: layout is the subclass's job.
    bar->setSize (300, 40);
    EXPECT_TRUE (label.getBounds().isEmpty()) << "the base lays out nothing";
}

TEST_F (MakersPresetBar, TheMenuListsTheDefaultPresetThenTheFactoryAndUserFoldersFoldersFirst)
{
    // Only Init and the factory and user folders appear at the top level.
    const auto& main = *bar->mainMenu;
    EXPECT_EQ (RecordingDialogService::describe (main), juce::StringArray ({ "Init", "Factory Presets", "User Presets" }))
        << "no community or collaborators presets";
    EXPECT_EQ (RecordingDialogService::findItemId (main, "Init"), 1);

    const auto& factoryMenu = subMenuOf (main, "Factory Presets");
    // Inside a folder, sub-folders come before files: Bass, Leads and Empty, then the file "a";
    // Empty holds no preset and gets no item id.
    EXPECT_EQ (RecordingDialogService::describe (factoryMenu), juce::StringArray ({ "Bass", "Leads", "Empty", "a" }));
    EXPECT_EQ (RecordingDialogService::describe (subMenuOf (factoryMenu, "Bass")), juce::StringArray ({ "Bass A", "Bass B" }));

    // Ids follow the menu order 1 to 6: Init, Bass A, Bass B, the lead, "a" in the factory folder,
    // then Mine under User Presets.
    const juce::File expected[] = { init, bassA, bassB, leadA, plainA, mine };
    const auto& items = bar->getPresetItems();
    ASSERT_EQ (items.size(), 6);

    for (int i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].itemId, i + 1);
        EXPECT_EQ (items[i].path, expected[i].getFullPathName());
    }

    // The folder that holds the current preset and the preset itself are ticked; the two
    // top sub-menus never are.
    EXPECT_FALSE (findMenuItem (main, "User Presets")->isTicked);
    EXPECT_TRUE (findMenuItem (subMenuOf (main, "User Presets"), "Bank 1")->isTicked);
    EXPECT_TRUE (findMenuItem (subMenuOf (subMenuOf (main, "User Presets"), "Bank 1"), "Mine")->isTicked);
    EXPECT_FALSE (findMenuItem (factoryMenu, "Bass")->isTicked);
}

TEST_F (MakersPresetBar, APressOnTheNameOpensTheMenuThereAndAChoiceLoadsEvenTheCurrentPreset)
{
    // A press on the bar itself, not on the label, opens no menu.
    pressOn (*bar);
    EXPECT_TRUE (dialogs.openMenus.empty()) << "only a press on the name opens the menu";

    pressOn (bar->nameLabel);
    ASSERT_EQ (dialogs.openMenus.size(), 1u);
    EXPECT_EQ (dialogs.openMenus.front().options.getTargetComponent(), &bar->nameLabel);
    // The preset menu is placed on the label with a minimum width of 175.
    EXPECT_EQ (dialogs.openMenus.front().options.getMinimumWidth(), 175);

    const auto bassBId = bar->findItemId (bassB.getFullPathName());
    dialogs.answerMenu (bassBId);
    EXPECT_EQ (model.getCurrentPresetFile(), bassB);

    pressOn (bar->nameLabel);
    dialogs.answerMenu (bassBId);
    // The second choice of Bass B, already current, still loads it, so it counts two loads.
    EXPECT_EQ (loadsOf (bassB), 2) << "the menu reloads the current preset";

    pressOn (bar->nameLabel);
    // Answer 0 is a dismissed menu and loads nothing.
    dialogs.answerMenu (0);
    EXPECT_EQ (loadsOf (bassB), 2) << "a dismissed menu does nothing";
}

TEST_F (MakersPresetBar, TheMenuIsRebuiltBeforeItOpensAndItsAnswerReadsTheListItShowed)
{
    // Written after the fixture built the bar, so it is not yet in the list.
    const auto late = writePreset (user.getChildFile ("Bank 1/Late.vornalis"));
    EXPECT_FALSE (isListed (late));

    // Opening the menu rebuilds the list first, so Late now has an id.
    bar->showPresetMenu();
    const auto lateId = bar->findItemId (late.getFullPathName());
    ASSERT_GT (lateId, 0);

    // An earlier preset appears and the list is rebuilt before the answer comes.
    writePreset (factory.getChildFile ("_01 Bass/Bass 0.vornalis"), true);
    // "Bass 0" sorts before Bass A, so this rebuild moves every later entry, Late included, up by
    // one id; the answer below uses the id from the list the open menu showed and must still load
    // Late.
    bar->rebuildMenu();
    dialogs.answerMenu (lateId);

    EXPECT_EQ (model.getCurrentPresetFile(), late);
}

TEST_F (MakersPresetBar, AnAnswerAfterTheBarIsGoneIsDropped)
{
    bar->showPresetMenu();
    bar.reset();

    // The recorded menu still takes its answer, but with the bar destroyed nothing loads; id 2
    // would be Bass A.
    EXPECT_TRUE (dialogs.answerMenu (2));
    EXPECT_EQ (loadsOf (bassA), 0);
}

namespace
{
/** A bar that opens something else on a press and lists every folder backwards. */
class ReversedBar : public VornalisPresetMenuComponent
{
public:
    using VornalisPresetMenuComponent::VornalisPresetMenuComponent;

    // Replaces opening the menu, so a press on the label only counts.
    void showPresetMenu() override { ++presses; }

    // Base order first, then reversed, so in each folder files now come before folders, in reverse
    // order.
    void sortPresetFiles (juce::Array<juce::File>& files) override
    {
        VornalisPresetMenuComponent::sortPresetFiles (files);
        std::reverse (files.begin(), files.end());
    }

    int presses = 0;
};
} // namespace

TEST_F (MakersPresetBar, ASubclassDecidesWhatAPressDoesAndTheOrderOfTheEntries)
{
    // Built on the same model, so its requests still reach the recorder.
    ReversedBar reversed (model);
    const juce::Point<float> p { 5.0f, 5.0f };
    reversed.mouseDown (brolk::test::mouseEvent (reversed.nameLabel, p, brolk::test::leftButton(), p));

    EXPECT_EQ (reversed.presses, 1);
    EXPECT_TRUE (dialogs.openMenus.empty());

    reversed.rebuildMenu();
    EXPECT_EQ (RecordingDialogService::describe (subMenuOf (*reversed.mainMenu, "Factory Presets")),
               juce::StringArray ({ "a", "Empty", "Leads", "Bass" }));
    // The list of items follows the new order too: right after Init comes the factory's "a".
    EXPECT_EQ (reversed.getPresetItems()[1].path, plainA.getFullPathName());
}

//==============================================================================
TEST_F (MakersPresetBar, PreviousAndNextStepThroughTheListWithoutWrapping)
{
    model.loadPreset (init, false);
    // Init is the first entry, so previous stays there; the one load counted is the loadPreset
    // above.
    bar->loadPreviousPreset();
    EXPECT_EQ (model.getCurrentPresetFile(), init);
    EXPECT_EQ (loadsOf (init), 1) << "the first entry is not reloaded";

    bar->buttonClicked (bar->nextButton.get());
    EXPECT_EQ (model.getCurrentPresetFile(), bassA);

    const auto loadsOfMine = loadsOf (mine);

    // From Bass A (entry 2 of 6) four steps reach Mine at the end; the other four do nothing.
    for (int i = 0; i < 8; ++i)
        bar->loadNextPreset();

    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    EXPECT_EQ (loadsOf (mine), loadsOfMine + 1) << "the last entry is not reloaded";

    bar->buttonClicked (bar->previousButton.get());
    // Previous from Mine goes to the entry before it, the factory's "a".
    EXPECT_EQ (model.getCurrentPresetFile(), plainA);
}

TEST_F (MakersPresetBar, APresetAddedAfterTheLastRebuildIsMissedUntilTheListIsRebuilt)
{
    // Written after the last rebuild, so the list still ends at Mine.
    const auto added = writePreset (user.getChildFile ("Bank 1/Next One.vornalis"));

    bar->loadNextPreset();
    EXPECT_EQ (model.getCurrentPresetFile(), mine) << "the list of the last rebuild ends at Mine";

    model.loadPreset (added, false);
    // The current preset is not in the list, so neither step moves anywhere.
    bar->loadPreviousPreset();
    bar->loadNextPreset();
    EXPECT_EQ (model.getCurrentPresetFile(), added) << "a preset outside the list steps nowhere";
    EXPECT_FALSE (isListed (added)) << "a preset change does not rebuild the list";

    // "Next One" now sorts after Mine in Bank 1, so previous from it goes back to Mine.
    bar->rebuildMenu();
    bar->loadPreviousPreset();
    EXPECT_EQ (model.getCurrentPresetFile(), mine);
}

//==============================================================================
TEST_F (MakersPresetBar, TheNameTakesTheModifiedFontOnlyWhileAUserPresetIsModified)
{
    const juce::Font plain (20.0f), modified (20.0f, juce::Font::italic);
    bar->setNameFonts (plain, modified);
    // Builds a predicate so the same font test can be polled by runMessageLoopUntil or called once
    // straight away.
    auto nameFontIs = [this] (const juce::Font& font) { return [this, font] { return bar->nameLabel.getFont() == font; }; };

    processor.setValue ("paramLevel", -3.0f);
    // The parameter change is seen only on a timer tick, so the message loop has to run.
    EXPECT_TRUE (brolk::test::runMessageLoopUntil (nameFontIs (modified), 1000)) << "within a tick of the 33 ms timer";

    // Loading a preset sets the plain font at once, without waiting for a tick.
    model.loadPreset (collab, false);
    EXPECT_TRUE (nameFontIs (plain)()) << "at once when a preset loads";
    EXPECT_EQ (bar->nameLabel.getText(), "Collab");

    model.loadPreset (bassA, false);
    processor.setValue ("paramLevel", -6.0f);
    // A full 100 ms, about three ticks, to show the font stays plain for a factory preset.
    brolk::test::runMessageLoopFor (100);
    EXPECT_TRUE (nameFontIs (plain)()) << "a modified factory preset keeps the plain font";
}

TEST_F (MakersPresetBar, TheTimerRunsEvery33MsOnlyWhileTheTwoFontsDiffer)
{
    const juce::Font plain (20.0f), modified (20.0f, juce::Font::italic);

    bar->setNameFonts (plain, modified);
    // Differing fonts start the timer.
    EXPECT_TRUE (bar->isTimerRunning());
    EXPECT_EQ (bar->getTimerInterval(), 33);

    bar->setNameFonts (plain, plain);
    // Equal fonts stop it: there is nothing to show.
    EXPECT_FALSE (bar->isTimerRunning());

    processor.setValue ("paramLevel", -3.0f);
    // With the preset already modified, the modified font is applied in this call, not on the next
    // tick.
    bar->setNameFonts (plain, modified);
    EXPECT_EQ (bar->nameLabel.getFont(), modified) << "at once: the preset is modified";
    EXPECT_EQ (bar->getTimerInterval(), 33);
}

TEST_F (MakersPresetBar, APresetChangeReportedOnAnotherThreadReachesTheNameOnTheMessageThread)
{
    // The notice is given on a thread other than the message thread; the label changes only once
    // the message loop has run.
    std::thread loader ([this] { bar->currentPresetChanged (collab.getFullPathName()); });
    loader.join();

    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([this] { return bar->nameLabel.getText() == "Collab"; }, 2000));
}

//==============================================================================
TEST_F (MakersPresetBar, TheSaveMenuOffersOverwriteOnlyForAUserPreset)
{
    // For the user preset Mine the save menu has both items, is placed on the save button and is
    // 195 wide.
    bar->buttonClicked (bar->saveButton.get());
    ASSERT_EQ (dialogs.openMenus.size(), 1u);
    EXPECT_EQ (RecordingDialogService::describe (dialogs.openMenus.front().menu),
               juce::StringArray ({ "Overwrite current preset", "Save as new preset..." }));
    EXPECT_EQ (dialogs.openMenus.front().options.getTargetComponent(), bar->saveButton.get());
    EXPECT_EQ (dialogs.openMenus.front().options.getMinimumWidth(), 195);
    dialogs.answerMenu (0);

    model.loadPreset (bassA, false);
    juce::Component target;
    // Factory preset Bass A offers only "Save as new preset..."; the given target and width are
    // used, the width cut to 210.
    bar->showSaveMenu (&target, 210.9f);
    EXPECT_EQ (RecordingDialogService::describe (dialogs.openMenus.front().menu), juce::StringArray ({ "Save as new preset..." }));
    EXPECT_EQ (dialogs.openMenus.front().options.getTargetComponent(), &target);
    EXPECT_EQ (dialogs.openMenus.front().options.getMinimumWidth(), 210) << "whole pixels";
}

TEST_F (MakersPresetBar, TheSaveMenusItemsOpenTheOverwriteQuestionAndTheSaveDialog)
{
    // A null target is accepted.
    bar->showSaveMenu (nullptr, 195.0f);
    dialogs.answerMenu (RecordingDialogService::findItemId (dialogs.openMenus.front().menu, "Overwrite current preset"));
    EXPECT_EQ (openAlert().message, "Are you sure you want to overwrite current preset?");
    dialogs.answerAlert (0);

    bar->showSaveMenu (nullptr, 195.0f);
    dialogs.answerMenu (RecordingDialogService::findItemId (dialogs.openMenus.front().menu, "Save as new preset..."));
    EXPECT_EQ (openAlert().title, "New preset");
}

//==============================================================================
namespace
{
struct SaveDialogCase
{
    std::string name;
    bool bank, typeAndGenre;
    juce::StringArray fields;
};

class SaveDialogFields : public MakersPresetBar,
                         public ::testing::WithParamInterface<SaveDialogCase>
{
};
} // namespace

TEST_P (SaveDialogFields, FollowTheSwitchesAndTheNameGetsTheFocusAfter100Ms)
{
    // Each case sets both switches before the dialog opens.
    const auto& c = GetParam();
    bar->showBankSelector = c.bank;
    bar->showTypeAndGenre = c.typeAndGenre;

    bar->showSaveDialog();
    const auto& request = openAlert();
    EXPECT_EQ (request.title, "New preset");
    EXPECT_EQ (request.message, "");
    EXPECT_EQ (request.icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_FALSE (request.opaque);
    EXPECT_EQ (describeFields (request), c.fields);
    // Cancel gives 0 and Save gives 1; only Save answers Return.
    EXPECT_EQ (buttonsOf (request), juce::StringArray ({ "Cancel=0", "Save=1 (Return)" }));
    EXPECT_EQ (request.focusField, "preset_name");
    // The name field is named for focus after 100 ms, which the on-screen tests check on a real
    // window.
    EXPECT_EQ (request.focusDelayMs, 100);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (MakersPresetBar, SaveDialogFields,
    ::testing::Values (SaveDialogCase { "BankOnly", true, false, { "comboBox bank_name (Bank): Bank 1 [Bank 1] editable",
                                                                   "textEditor preset_name (New preset name:): New Preset" } },
                       SaveDialogCase { "TypeAndGenreOnly", false, true, { "comboBox type_combobox (Type): All [All] editable",
                                                                           "comboBox genre_combobox (Genre): All [All] editable",
                                                                           "textEditor preset_name (New preset name:): New Preset" } },
                       SaveDialogCase { "BankTypeAndGenre", true, true, { "comboBox bank_name (Bank): Bank 1 [Bank 1] editable",
                                                                          "comboBox type_combobox (Type): All [All] editable",
                                                                          "comboBox genre_combobox (Genre): All [All] editable",
                                                                          "textEditor preset_name (New preset name:): New Preset" } },
                       SaveDialogCase { "NameOnly", false, false, { "textEditor preset_name (New preset name:): New Preset" } }),
    brolk::test::CaseName());
// clang-format on

TEST_F (MakersPresetBar, TheProductsDialogSavesIntoTheUserFolderWithTypeAndGenreAll)
{
    // Product settings: no bank, so the preset goes straight into the user folder.
    useProductSettings();
    processor.setValue ("paramLevel", -4.0f);

    bar->showSaveDialog();
    // Only the name is given; Type and Genre keep their default "All".
    dialogs.answerAlert (1, { { "preset_name", "Sub Boom" } });

    const auto saved = user.getChildFile ("Sub Boom.vornalis");
    ASSERT_TRUE (model.isValidPresetFile (saved));
    const auto xml = juce::parseXML (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("genre"), "All");
    // The type is written under the attribute "tag", and no "type" attribute is written.
    EXPECT_EQ (xml->getStringAttribute ("tag"), "All");
    // The first attribute's name sorts before "tag", which "genre" does.
    EXPECT_LT (xml->getAttributeName (0).compare ("tag"), 0) << "genre is written before tag";
    EXPECT_FALSE (xml->hasAttribute ("type"));

    // The saved file becomes current and unmodified, and the list is rebuilt, so it is listed
    // under User Presets.
    EXPECT_EQ (model.getCurrentPresetFile(), saved);
    EXPECT_EQ (bar->nameLabel.getText(), "Sub Boom");
    EXPECT_FALSE (model.isCurrentPresetModified());
    EXPECT_EQ (RecordingDialogService::findItemId (subMenuOf (*bar->mainMenu, "User Presets"), "Sub Boom"),
               bar->findItemId (saved.getFullPathName()))
        << "listed under User Presets";
}

TEST_F (MakersPresetBar, TypedTypeAndGenreAreWrittenAsTagAndGenre)
{
    useProductSettings();

    bar->showSaveDialog();
    // The typed values are taken from the named fields: type_combobox goes into "tag",
    // genre_combobox into "genre".
    dialogs.answerAlert (1, { { "preset_name", "Wobble" }, { "type_combobox", "Bass" }, { "genre_combobox", "Dubstep" } });

    const auto xml = juce::parseXML (user.getChildFile ("Wobble.vornalis"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("tag"), "Bass");
    EXPECT_EQ (xml->getStringAttribute ("genre"), "Dubstep");
}

TEST_F (MakersPresetBar, WithTheBaseSettingsThePresetGoesIntoTheBankWithoutTagOrGenre)
{
    // Base settings: the bank box proposes Bank 1, and neither tag nor genre is written.
    bar->showSaveDialog();
    dialogs.answerAlert (1, { { "preset_name", "Banked" } });

    const auto saved = user.getChildFile ("Bank 1/Banked.vornalis");
    ASSERT_TRUE (model.isValidPresetFile (saved));
    const auto xml = juce::parseXML (saved);
    EXPECT_FALSE (xml->hasAttribute ("tag"));
    EXPECT_FALSE (xml->hasAttribute ("genre"));
    EXPECT_EQ (model.getCurrentPresetFile(), saved);
}

TEST_F (MakersPresetBar, WithoutBanksTheBankBoxProposesBank1AndSavingCreatesIt)
{
    // Mine lived in Bank 1, so another preset is loaded before the folder goes.
    user.getChildFile ("Bank 1").deleteRecursively();
    model.loadPreset (collab, false);

    bar->showSaveDialog();
    // The box has no items when no bank exists, yet still proposes the text "Bank 1".
    EXPECT_EQ (describeFields (openAlert())[0], "comboBox bank_name (Bank): Bank 1 [] editable");
    // No fields given, so the defaults Bank 1 and New Preset are used and the bank's folder is
    // created.
    dialogs.answerAlert (1);

    EXPECT_TRUE (model.isValidPresetFile (user.getChildFile ("Bank 1/New Preset.vornalis")));
}

TEST_F (MakersPresetBar, ACancelledSaveDialogWritesNothing)
{
    // Counts every file and folder in the tree, so any stray folder or file shows up.
    const auto before = presets.findChildFiles (juce::File::findFilesAndDirectories, true).size();

    bar->showSaveDialog();
    dialogs.answerAlert (0, { { "preset_name", "Not Saved" } });
    bar->showSaveDialog();
    bar.reset();
    // The second dialog is answered Save only after the bar is destroyed, and must write nothing
    // and show no message.
    dialogs.answerAlert (1, { { "preset_name", "Not Saved Either" } });

    EXPECT_EQ (presets.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (MakersPresetBar, SavingOverAnExistingPresetAsksAndNoLeavesEverythingAsItWas)
{
    model.loadPreset (collab, false);
    processor.setValue ("paramLevel", -8.0f);
    const auto mineBefore = mine.loadFileAsString();

    // Saving under a name that exists asks first, whatever preset is current.
    bar->savePresetAs ("Bank 1", "Mine", {}, {});
    const auto& request = openAlert();
    EXPECT_EQ (request.title, "Overwrite preset");
    EXPECT_EQ (request.message, "Are you sure you want to overwrite existing preset?");
    EXPECT_EQ (request.icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_FALSE (request.opaque);
    EXPECT_EQ (buttonsOf (request), juce::StringArray ({ "No=0", "Yes=1" }));

    // No leaves the file, the current preset and its modified state untouched.
    dialogs.answerAlert (0);
    EXPECT_EQ (mine.loadFileAsString(), mineBefore);
    EXPECT_EQ (model.getCurrentPresetFile(), collab);
    EXPECT_TRUE (model.isCurrentPresetModified());

    bar->savePresetAs ("Bank 1", "Mine", {}, {});
    // Yes writes over Mine, which then becomes current and unmodified.
    dialogs.answerAlert (1);
    EXPECT_NE (mine.loadFileAsString(), mineBefore);
    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    EXPECT_FALSE (model.isCurrentPresetModified());
}

TEST_F (MakersPresetBar, AFailedSaveShowsTheWarningAndKeepsTheModifiedName)
{
    const juce::Font plain (20.0f), modified (20.0f, juce::Font::bold);
    bar->setNameFonts (plain, modified);
    // A file named "Bank 2" takes the place of the bank's folder, so the save fails.
    ScopedDataRoot::writeText (user.getChildFile ("Bank 2"), "a file where the bank's folder would go");
    processor.setValue ("paramLevel", -5.0f);

    bar->savePresetAs ("Bank 2", "Nowhere", {}, {});

    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs.messages[0].title, "Save preset");
    EXPECT_EQ (dialogs.messages[0].message, "An error occured while saving your preset");
    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    EXPECT_TRUE (model.isCurrentPresetModified());
    // The modified font is kept after the failure (polled, since it may come on a timer tick).
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return bar->nameLabel.getFont() == modified; }, 1000));
}

//==============================================================================
TEST_F (MakersPresetBar, OverwriteAsksThenWritesAndTheNameReturnsToThePlainFontAtOnce)
{
    const juce::Font plain (20.0f), modified (20.0f, juce::Font::italic);
    bar->setNameFonts (plain, modified);
    processor.setValue ("paramLevel", -12.0f);
    // Applies the modified font now rather than on a tick, so the assertion below holds without
    // running the loop.
    bar->updateNameFont();
    ASSERT_EQ (bar->nameLabel.getFont(), modified);

    bar->confirmOverwrite();
    const auto& request = openAlert();
    EXPECT_EQ (request.title, "Overwrite preset");
    EXPECT_EQ (request.message, "Are you sure you want to overwrite current preset?");
    EXPECT_FALSE (request.opaque);
    EXPECT_EQ (buttonsOf (request), juce::StringArray ({ "No=0", "Yes=1" }));

    const auto before = mine.loadFileAsString();
    // No writes nothing and keeps the modified font.
    dialogs.answerAlert (0);
    EXPECT_EQ (mine.loadFileAsString(), before);
    EXPECT_EQ (bar->nameLabel.getFont(), modified);

    bar->confirmOverwrite();
    dialogs.answerAlert (1);
    EXPECT_NE (mine.loadFileAsString(), before);
    EXPECT_FALSE (model.isCurrentPresetModified());
    // Checked without running the loop: a successful overwrite sets the plain font at once.
    EXPECT_EQ (bar->nameLabel.getFont(), plain);
}

TEST_F (MakersPresetBar, AFailedOverwriteShowsTheWarningAndKeepsTheModifiedFont)
{
    const juce::Font plain (20.0f), modified (20.0f, juce::Font::italic);
    bar->setNameFonts (plain, modified);
    processor.setValue ("paramLevel", -12.0f);
    // The processor hands out no preset XML, so the overwrite fails even after Yes.
    processor.withholdPresetXml = true;

    bar->confirmOverwrite();
    dialogs.answerAlert (1);

    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].message, "An error occured while saving your preset");
    EXPECT_TRUE (model.isCurrentPresetModified());
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return bar->nameLabel.getFont() == modified; }, 1000));
}

TEST_F (MakersPresetBar, QuestionsAndTheSaveDialogAreCentredOverTheParent)
{
    bar->confirmOverwrite();
    // With no parent the request has nothing to centre over.
    EXPECT_EQ (openAlert().centreAround.getComponent(), nullptr) << "a bar without a parent";
    dialogs.answerAlert (0);

    juce::Component face;
    // Once the bar sits in a parent, both the question and the save dialog are centred over that
    // parent.
    face.addAndMakeVisible (*bar);

    bar->confirmOverwrite();
    EXPECT_EQ (openAlert().centreAround.getComponent(), &face);
    dialogs.answerAlert (0);

    bar->showSaveDialog();
    EXPECT_EQ (openAlert().centreAround.getComponent(), &face);
    dialogs.answerAlert (0);

    // Detach the bar before face, a local, is destroyed at the end of the test.
    face.removeChildComponent (bar.get());
}

//==============================================================================
TEST_F (MakersPresetBar, TheLoadButtonChoosesAPresetFileAndLoadsIt)
{
    // The chooser opens on the preset folder, shows only .vornalis files and picks one existing
    // file.
    bar->buttonClicked (bar->loadButton.get());
    ASSERT_EQ (dialogs.openChoosers.size(), 1u);
    const auto& request = dialogs.openChoosers.front().request;
    EXPECT_EQ (request.title, "Load preset");
    EXPECT_EQ (request.initialLocation, presets);
    EXPECT_EQ (request.pattern, "*.vornalis");
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

    dialogs.answerChooser ({ leadA });
    EXPECT_EQ (model.getCurrentPresetFile(), leadA);

    bar->showLoadDialog();
    // An empty answer is a cancel and loads nothing.
    dialogs.answerChooser ({});
    EXPECT_EQ (model.getCurrentPresetFile(), leadA) << "cancelled";
}

//==============================================================================
namespace
{
/** Opens the label's editor, types a text and ends the edit with a key or a focus loss. */
void editLabel (juce::Label& label, const juce::String& text, std::function<void (juce::TextEditor&)> end)
{
    // Opens the editor, sets the text without notification, then lets end close the edit.
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    // On failure this ends the helper only, not the test.
    ASSERT_NE (editor, nullptr);
    editor->setText (text, false);
    end (*editor);
    // The label may remove its editor after the edit ends, so wait until it is gone before the
    // test goes on.
    brolk::test::runMessageLoopUntil ([&label] { return label.getCurrentTextEditor() == nullptr; }, 1000);
}

void pressReturn (juce::TextEditor& editor)
{
    // Return ends the edit and commits the text.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}
} // namespace

TEST_F (MakersPresetBar, ReturnRenamesTheCurrentPresetWhileEscapeAndAFocusLossDiscardTheEdit)
{
    // Escape and a focus loss both discard the typed name, leaving file and label as they were.
    editLabel (bar->nameLabel, "Other", [] (juce::TextEditor& e) { e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    editLabel (bar->nameLabel, "Other", [] (juce::TextEditor& e) { e.focusLost (juce::Component::focusChangedByMouseClick); });
    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    EXPECT_EQ (bar->nameLabel.getText(), "Mine");

    // Return renames the file itself: the new sibling file exists, the old one is gone and the new
    // file is current.
    editLabel (bar->nameLabel, "Mine Renamed", pressReturn);
    const auto renamed = mine.getSiblingFile ("Mine Renamed.vornalis");
    EXPECT_EQ (model.getCurrentPresetFile(), renamed);
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_FALSE (mine.exists());
    EXPECT_EQ (bar->nameLabel.getText(), "Mine Renamed");
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (MakersPresetBar, ANameSetWithANotificationIsNoRename)
{
    // Text set by code, even with a notification, is not an edit, so nothing is renamed.
    bar->nameLabel.setText ("Shown Elsewhere", juce::sendNotificationSync);

    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (MakersPresetBar, ARefusedRenameSaysWhyAndShowsTheCurrentNameAgain)
{
    const auto taken = writePreset (mine.getSiblingFile ("Taken.vornalis"));
    const auto takenBefore = taken.loadFileAsString();

    // Three refused renames in turn: a name already taken, a name with a slash, and a factory
    // preset.
    editLabel (bar->nameLabel, "Taken", pressReturn);
    editLabel (bar->nameLabel, "Bank/Escape", pressReturn);
    model.loadPreset (bassA, false);
    editLabel (bar->nameLabel, "Bass Z", pressReturn);

    EXPECT_EQ (taken.loadFileAsString(), takenBefore);
    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_TRUE (bassA.existsAsFile());
    // After each refusal the label shows the current name again, here Bass A.
    EXPECT_EQ (bar->nameLabel.getText(), "Bass A");

    // One message per refusal, in the same order, each titled "Rename preset".
    ASSERT_EQ (dialogs.messages.size(), 3u);
    EXPECT_TRUE (dialogs.messages[0].message.contains ("already exists")) << dialogs.messages[0].message;
    EXPECT_TRUE (dialogs.messages[1].message.contains ("cannot contain")) << dialogs.messages[1].message;
    EXPECT_EQ (dialogs.messages[2].message, "Factory presets cannot be renamed.");

    for (const auto& message : dialogs.messages)
        EXPECT_EQ (message.title, "Rename preset");
}

//==============================================================================
// The system's dialog on the virtual X server: the name gets the keyboard focus once, a
// little after the window opens, and a window closed before then is left alone.
namespace
{
struct MakersSaveDialogOnScreen : public MakersPresetBar
{
    // The test is skipped without a display; the bar is placed inside face, which is on the
    // desktop.
    void SetUp() override
    {
        BROLK_REQUIRE_DISPLAY();
        face.setBounds (100, 100, 600, 400);
        face.addToDesktop (0);
        face.setVisible (true);
        bar->setBounds (150, 340, 300, 40);
        face.addAndMakeVisible (*bar);
    }

    void TearDown() override
    {
        // Ends open modal windows one by one, running the loop so each exit takes effect; if the
        // same window stays modal the loop stops rather than spin forever.
        while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
        {
            modal->exitModalState (0);
            brolk::test::runMessageLoopFor (20);

            if (juce::ModalComponentManager::getInstance()->getModalComponent (0) == modal)
                break;
        }

        // The bar is detached before face, a member declared after the base's bar, is destroyed.
        face.removeChildComponent (bar.get());
        brolk::test::runMessageLoopFor (20);
    }

    // The first AlertWindow among the modal components, or null when none is open.
    static juce::AlertWindow* openAlertWindow()
    {
        for (int i = 0; i < juce::ModalComponentManager::getInstance()->getNumModalComponents(); ++i)
            if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (i)))
                return window;

        return nullptr;
    }

    VDQ::SystemDialogService system;
    // Declared after system so it is undone before system goes; while it lives the dialogs go to
    // the system service and show on screen.
    VDQ::DialogService::ScopedDefault useSystem { system };
    juce::Component face;
};
} // namespace

TEST_F (MakersSaveDialogOnScreen, TheNameGetsTheKeyboardFocusAfterTheWindowOpensAndSaveSavesIt)
{
    useProductSettings();
    bar->showSaveDialog();

    auto* window = openAlertWindow();
    ASSERT_NE (window, nullptr);
    auto* nameEditor = window->getTextEditor ("preset_name");
    ASSERT_NE (nameEditor, nullptr);
    // Checked at once after opening: the focus is due only after the delay.
    EXPECT_FALSE (nameEditor->hasKeyboardFocus (false)) << "not before the delay";
    // Centred over face to within one pixel.
    EXPECT_LE (window->getBounds().getCentre().getDistanceFrom (face.getScreenBounds().getCentre()), 1) << "centred over the face";
    EXPECT_EQ (window->getComboBoxComponent ("type_combobox")->getText(), "All");
    // Product settings show no bank box.
    EXPECT_EQ (window->getComboBoxComponent ("bank_name"), nullptr);

    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return nameEditor->hasKeyboardFocus (false); }, 2000));

    nameEditor->setText ("Typed On Screen");
    // Return on the window presses Save, the button bound to Return.
    static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    const auto saved = user.getChildFile ("Typed On Screen.vornalis");
    // The save comes through the message loop, so poll until the saved file is current.
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return model.isCurrentPreset (saved); }, 2000));
    EXPECT_TRUE (model.isValidPresetFile (saved));
}

TEST_F (MakersSaveDialogOnScreen, ADialogCancelledBeforeTheFocusIsDueIsLeftAlone)
{
    bar->showSaveDialog();
    auto* window = openAlertWindow();
    ASSERT_NE (window, nullptr);

    // Escape closes the window before the 100 ms focus delay is over.
    static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([] { return openAlertWindow() == nullptr; }, 2000));

    brolk::test::runMessageLoopFor (250); // past the 100 ms
    EXPECT_EQ (openAlertWindow(), nullptr);
    // The cancelled dialog saved nothing under its default name.
    EXPECT_EQ (presets.findChildFiles (juce::File::findFiles, true, "New Preset.vornalis").size(), 0);
}
