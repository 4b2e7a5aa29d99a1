/*
 * Checks the preset browser panel, RemakePresetManagerComponent, over a preset tree that the
 * Browser fixture writes into a data folder of its own. The tests cover the rows listed in the
 * all, type, genre and favourites modes, and how types and genres are read from files and split.
 * They also cover where a click on a row stars or loads, how stars are painted and stored in the
 * user's favourites file, and how the splitter shares height with the category list. The last
 * group checks how the list follows presets that are saved, renamed, deleted or imported
 * elsewhere. rowsOf turns rows into comparable text. Clicks go through a row component's mouse
 * handlers. Loads are counted from the processor's recorded events, and dialogs from a recording
 * dialog service.
 */
#include "editor/browser/RemakePresetManagerComponent.h"
#include "editor/face/RemakePresetMenuComponent.h"
#include "framework/gui/PresetMenuComponent.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/PresetTree.h"

#include <map>

using halvorand::gui::Preset;
using halvorand::gui::RemakePresetListBoxModel;
using halvorand::gui::RemakePresetManagerComponent;

namespace
{
/** A list of texts, in order. */
template <typename... Texts>
juce::StringArray listOf (const Texts&... texts)
{
    // The comma fold adds each argument in turn, keeping their order.
    juce::StringArray list;
    (list.add (texts), ...);
    return list;
}

using Attributes = std::map<juce::String, juce::String>;

/**
    A preset tree in a data folder of its own, with types ("tag") and genres:

        Factory/_01 Basses/Reese      tag " Bass , Lead "   genre "Drum & Bass"
        Factory/_01 Basses/Sub Boom   tag "Bass"            genre "Trap, Drill"
        Factory/_02 Leads/Glass       tag "Lead"            (no genre)
        Factory/bass                  tag "bass"            genre "Trap"
        Factory/Plucky                (neither)
        Factory/notes.txt, Factory/Other.vornalis (another product's)
        User/Pads/Warm Pad            (neither)
        User/Mine                     tag "Bass"
*/
struct Browser : public ::testing::Test
{
    Browser()
    {
        // The extension decides which files are presets. notes.txt has the wrong extension, and
        // Other.vornalis has the right one but a foreign root element, so both test the panel's
        // filtering.
        model.setFileExtension ("vornalis");
        model.setDefaultPresetName ("Init");

        // Reese's tag puts blanks around two names, so splitting must trim. The lower-case bass
        // preset, in a file name and a tag, tests that categories and paths differ by case.
        reese = write ("Factory/_01 Basses/Reese", { { "tag", " Bass , Lead " }, { "genre", "Drum & Bass" } });
        subBoom = write ("Factory/_01 Basses/Sub Boom", { { "tag", "Bass" }, { "genre", "Trap, Drill" } });
        glass = write ("Factory/_02 Leads/Glass", { { "tag", "Lead" } });
        lowerBass = write ("Factory/bass", { { "tag", "bass" }, { "genre", "Trap" } });
        plucky = write ("Factory/Plucky", {});
        brolk::test::ScopedDataRoot::writeText (presets.getChildFile ("Factory/notes.txt"), "not a preset");
        brolk::test::ScopedDataRoot::writeText (presets.getChildFile ("Factory/Other.vornalis"), "<other_product/>");
        warmPad = write ("User/Pads/Warm Pad", {});
        mine = write ("User/Mine", { { "tag", "Bass" } });
    }

    // Starts from the processor's own preset XML, so the file is taken as this product's preset,
    // then adds the given attributes. The extension is appended here, not by callers.
    juce::File write (const juce::String& relativePath, const Attributes& attributes)
    {
        const auto file = presets.getChildFile (relativePath + ".vornalis");
        file.getParentDirectory().createDirectory();
        auto xml = processor.createPresetXml();

        for (const auto& [name, value] : attributes)
            xml->setAttribute (name, value);

        xml->writeTo (file);
        return file;
    }

    std::unique_ptr<RemakePresetManagerComponent> open()
    {
        // The 300 by 700 size is what the layout checks assume: buttons across the top 50 pixels,
        // lists inset 8 pixels at each side.
        auto panel = std::make_unique<RemakePresetManagerComponent> (model);
        panel->setBounds (0, 0, 300, 700);
        return panel;
    }

    /** The rows as "[heading]" and names, a star as " *". */
    static juce::StringArray rowsOf (const RemakePresetManagerComponent& panel)
    {
        juce::StringArray texts;

        // Headings become "[name]" and favourites gain " *", so a whole list with its stars
        // compares as one string array.
        for (const auto& row : panel.getRows())
            texts.add (row.isHeader ? "[" + row.name + "]" : row.name + (row.favourite ? " *" : ""));

        return texts;
    }

    static juce::StringArray categoriesOf (const RemakePresetManagerComponent& panel)
    {
        juce::StringArray names;

        for (const auto& category : panel.getCategories())
            names.add (category.name);

        return names;
    }

    // Gives the first non-heading row with that name, or -1; a heading of the same name is
    // skipped.
    static int rowOf (const RemakePresetManagerComponent& panel, const juce::String& name)
    {
        const auto& rows = panel.getRows();

        for (size_t i = 0; i < rows.size(); ++i)
            if (! rows[i].isHeader && rows[i].name == name)
                return (int) i;

        return -1;
    }

    /** Clicks a list's row as the mouse does, at a fraction of the row's width. */
    static void clickRow (juce::ListBox& list, int row, float fraction)
    {
        ASSERT_GE (row, 0);
        // A list has row components only for visible rows, so the row is scrolled into view first.
        // The row-number check catches a hit that landed on a neighbouring row.
        list.scrollToEnsureRowIsOnscreen (row);
        auto* rowComponent = list.getComponentAt (list.getRowPosition (row, true).getCentre());
        ASSERT_NE (rowComponent, nullptr);
        ASSERT_EQ (list.getRowNumberOfComponent (rowComponent), row);

        // x is a fraction of the row component's width; on a 200-wide row, 0.9 gives 180, inside
        // the star zone. y is the row's middle.
        const juce::Point<float> p { fraction * (float) rowComponent->getWidth(), (float) rowComponent->getHeight() * 0.5f };
        // The press carries the left button and the release carries none, as a real click does.
        rowComponent->mouseDown (brolk::test::mouseEvent (*rowComponent, p, brolk::test::leftButton(), p));
        rowComponent->mouseUp (brolk::test::mouseEvent (*rowComponent, p, juce::ModifierKeys(), p));
    }

    void clickPreset (RemakePresetManagerComponent& panel, const juce::String& name, float fraction)
    {
        clickRow (panel.presetList, rowOf (panel, name), fraction);
    }

    int loadsOf (const juce::File& file) const
    {
        // Each load is recorded as presetLoaded: plus the full path, so counting equal strings
        // counts loads of exactly this file.
        const auto event = "presetLoaded:" + file.getFullPathName().toStdString();
        return (int) std::count (processor.events.begin(), processor.events.end(), event);
    }

    // The favourites file lives in the product's user folder, apart from the presets folder the
    // tree is written into.
    juce::File favoritesFile() const { return VDQ::DataFolders::getUserFolder ("Vornalis", "Vornalis Brolk").getChildFile ("favorites"); }

    brolk::test::ScopedDataRoot root;
    brolk::test::PresetTreeProcessor processor;
    // model is a reference into processor, and presets is taken from root. Members are built in
    // declaration order, so root and processor must stay declared before them.
    juce::PresetManagerModel& model = processor.getPresetManager();
    juce::File presets = root.presetsFolder();
    brolk::test::RecordingDialogService dialogs;
    juce::File reese, subBoom, glass, lowerBass, plucky, warmPad, mine;
};

// The star's expected accent colour; starPixels counts pixels within 40 of it.
const juce::Colour accent { 0xffff8080 };

/** Accent pixels where a row's star is drawn (the panel painted at design size). */
int starPixels (RemakePresetManagerComponent& panel, int row)
{
    const auto image = brolk::test::snapshot (panel);
    // getRowPosition is relative to the list, so the list's own position is added to reach panel
    // coordinates in the snapshot.
    const auto rowArea = panel.presetList.getRowPosition (row, true) + panel.presetList.getPosition();
    const auto rowWidth = panel.presetList.getViewport()->getViewWidth();
    // The star is sought in an 18-pixel strip starting 36 pixels left of the right edge of the
    // viewport's visible width, which leaves out any scrollbar.
    const juce::Rectangle<int> star { rowArea.getX() + rowWidth - 36, rowArea.getY(), 18, rowArea.getHeight() };
    return brolk::test::countPixels (image, star, [] (juce::Colour c) { return brolk::test::isNear (c, accent, 40); });
}
} // namespace

//==============================================================================
TEST_F (Browser, OpensOnAllWithTheFactoryThenTheUserPresetsInFolderFirstOrder)
{
    const auto panel = open();

    EXPECT_EQ (panel->getMode(), RemakePresetManagerComponent::allMode);
    EXPECT_TRUE (panel->allButton.getToggleState());
    EXPECT_FALSE (panel->typeButton.getToggleState());
    EXPECT_FALSE (panel->categoryList.isVisible());

    // Sub-folders first and walked where they come; files that are not presets of this
    // product are left out.
    EXPECT_EQ (rowsOf (*panel), juce::StringArray ({ "[Factory]", "Reese", "Sub Boom", "Glass", "bass", "Plucky", "[User]", "Warm Pad", "Mine" }));
    // Preset rows carry their full path and headings an empty one.
    EXPECT_EQ (panel->getRows()[1].path, reese.getFullPathName());
    EXPECT_TRUE (panel->getRows()[0].path.isEmpty());

    // The layout of the All view: four buttons of 70 x 50, the list below them.
    EXPECT_EQ (panel->favoritesButton.getBounds(), juce::Rectangle<int> (210, 0, 70, 50));
    EXPECT_EQ (panel->presetList.getBounds(), juce::Rectangle<int> (8, 58, 284, 624));
    EXPECT_EQ (panel->presetList.getRowHeight(), 38);
    EXPECT_FALSE (panel->splitter->isVisible());
}

TEST_F (Browser, TheModeButtonsAreOneRadioGroup)
{
    const auto panel = open();

    // triggerClick delivers the click asynchronously, so the message loop must run before the mode
    // can change.
    panel->genreButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (panel->getMode(), RemakePresetManagerComponent::genreMode);
    EXPECT_TRUE (panel->genreButton.getToggleState());
    EXPECT_FALSE (panel->allButton.getToggleState());
    // Genre mode shows the category list, and returning to All hides it again; the buttons toggle
    // as one group.
    EXPECT_TRUE (panel->categoryList.isVisible());

    panel->allButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (panel->getMode(), RemakePresetManagerComponent::allMode);
    EXPECT_FALSE (panel->genreButton.getToggleState());
    EXPECT_FALSE (panel->categoryList.isVisible());
}

//==============================================================================
namespace
{
struct CategoryCase
{
    const char* name;
    bool byGenre;
    const char* category;
    juce::StringArray rows;
};

std::ostream& operator<< (std::ostream& out, const CategoryCase& c) { return out << c.name; }
} // namespace

class BrowserCategories : public Browser,
                          public ::testing::WithParamInterface<CategoryCase>
{};

TEST_P (BrowserCategories, AChosenCategoryListsThePresetsThatNameItUnderBothHeadings)
{
    const auto panel = open();
    const auto& c = GetParam();

    // The mode is set through the panel's methods rather than its buttons, so no message loop is
    // needed here.
    if (c.byGenre)
        panel->showGenreCategories();
    else
        panel->showTypeCategories();

    const auto categories = categoriesOf (*panel);
    const auto index = categories.indexOf (c.category);
    ASSERT_GE (index, 0) << categories.joinIntoString (", ");

    // The preset list keeps its rows until a category is chosen.
    EXPECT_EQ (panel->getRows().size(), 9u);

    // Choosing a category filters the presets. The Factory and User headings stay even with
    // nothing under them, as the table's rows show.
    clickRow (panel->categoryList, index, 0.5f);
    EXPECT_EQ (rowsOf (*panel), c.rows);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, BrowserCategories,
    ::testing::Values (
        CategoryCase { "TypeFromATagOfTwoNamesWithBlanks", false, "Bass",    { "[Factory]", "Reese", "Sub Boom", "[User]", "Mine" } },
        CategoryCase { "TheSecondNameOfATag",              false, "Lead",    { "[Factory]", "Reese", "Glass", "[User]" } },
        CategoryCase { "TypesDifferInCase",                false, "bass",    { "[Factory]", "bass", "[User]" } },
        CategoryCase { "TypeFromTheFolderWithoutATag",     false, "Pads",    { "[Factory]", "[User]", "Warm Pad" } },
        CategoryCase { "TypeOfAPresetAtTheFactoryTop",     false, "Factory", { "[Factory]", "Plucky", "[User]" } },
        CategoryCase { "GenreFromAListOfTwo",              true,  "Trap",    { "[Factory]", "Sub Boom", "bass", "[User]" } },
        CategoryCase { "GenreWithAnAmpersand",             true,  "Drum & Bass", { "[Factory]", "Reese", "[User]" } },
        CategoryCase { "VariousWithoutAGenre",             true,  "Various", { "[Factory]", "Glass", "Plucky", "[User]", "Warm Pad", "Mine" } }),
    brolk::test::CaseName {});
// clang-format on

TEST_F (Browser, CategoriesAreTheDistinctNamesInTheOrderTheyFirstAppear)
{
    const auto panel = open();

    // Types come from each preset's tag split on commas, or from its folder name when it has no
    // tag: Pads for Warm Pad, Factory for Plucky at the top. They keep the order of first
    // appearance (Reese, Glass, bass, Plucky, Warm Pad), with Bass and bass apart.
    panel->showTypeCategories();
    EXPECT_EQ (panel->getMode(), RemakePresetManagerComponent::typeMode);
    EXPECT_EQ (categoriesOf (*panel), juce::StringArray ({ "Bass", "Lead", "bass", "Factory", "Pads" }));
    // A category built from types names its type and leaves genre empty, and the reverse holds for
    // genres.
    EXPECT_EQ (panel->getCategories()[0].type, "Bass");
    EXPECT_TRUE (panel->getCategories()[0].genre.isEmpty());

    panel->showGenreCategories();
    EXPECT_EQ (panel->getMode(), RemakePresetManagerComponent::genreMode);
    // Drum & Bass comes from Reese, Trap and Drill from Sub Boom's list, and Various gathers
    // presets with no genre attribute. Various is placed where the first such preset, Glass,
    // appears.
    EXPECT_EQ (categoriesOf (*panel), juce::StringArray ({ "Drum & Bass", "Trap", "Drill", "Various" }));
    EXPECT_EQ (panel->getCategories()[1].genre, "Trap");
}

//==============================================================================
namespace
{
struct ReadCase
{
    const char* name;
    std::function<juce::File (const juce::File& folder)> make;
    const char* type;
    const char* genre;
};

std::ostream& operator<< (std::ostream& out, const ReadCase& c) { return out << c.name; }

juce::File text (const juce::File& folder, const juce::String& relativePath, const juce::String& content)
{
    return brolk::test::ScopedDataRoot::writeText (folder.getChildFile (relativePath), content);
}
} // namespace

class PresetCategoryReading : public ::testing::TestWithParam<ReadCase>
{};

TEST_P (PresetCategoryReading, FallsBackToTheFolderVariousOrUnknown)
{
    // Per the table, an attribute that is present is used as written, even empty. A missing tag
    // falls back to the parent folder's name and a missing genre to Various. A file that cannot be
    // read or parsed, including the entity bomb, a missing file and an empty path, gives Unknown
    // for both.
    const auto folder = juce::File::createTempFile ("categories");
    const auto file = GetParam().make (folder);

    EXPECT_EQ (halvorand::gui::readPresetType (file), GetParam().type);
    EXPECT_EQ (halvorand::gui::readPresetGenre (file), GetParam().genre);

    // The temporary folder is removed by hand, since this test has no fixture to do it.
    folder.deleteRecursively();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, PresetCategoryReading,
    ::testing::Values (
        ReadCase { "TagAndGenre",        [] (const juce::File& f) { return text (f, "Pads/A.vornalis", "<p tag=\"Bass\" genre=\"Trap\"/>"); },     "Bass",    "Trap" },
        ReadCase { "NeitherAttribute",   [] (const juce::File& f) { return text (f, "Pads/A.vornalis", "<p/>"); },                                "Pads",    "Various" },
        ReadCase { "EmptyAttributes",    [] (const juce::File& f) { return text (f, "Pads/A.vornalis", "<p tag=\"\" genre=\"\"/>"); },             "",        "" },
        ReadCase { "NotXml",             [] (const juce::File& f) { return text (f, "Pads/A.vornalis", "tag=Bass"); },                            "Unknown", "Unknown" },
        ReadCase { "EntityBomb",         [] (const juce::File& f) { return text (f, "A.vornalis", "<!DOCTYPE p [<!ENTITY a \"&a;&a;\">]><p tag=\"&a;\"/>"); }, "Unknown", "Unknown" },
        ReadCase { "MissingFile",        [] (const juce::File& f) { return f.getChildFile ("Pads/Missing.vornalis"); },                            "Unknown", "Unknown" },
        ReadCase { "EmptyPath",          [] (const juce::File&) { return juce::File(); },                                                          "Unknown", "Unknown" }),
    brolk::test::CaseName {});
// clang-format on

TEST (PresetCategoryNames, AreCommaSeparatedTrimmedAndNeverEmpty)
{
    // Splits on commas, trims each piece and drops empty ones. Quotes have no special meaning, and
    // an empty text gives an empty list.
    EXPECT_EQ (halvorand::gui::splitCommaList (" Bass , Lead "), juce::StringArray ({ "Bass", "Lead" }));
    EXPECT_EQ (halvorand::gui::splitCommaList ("Bass,,  ,Lead,"), juce::StringArray ({ "Bass", "Lead" }));
    EXPECT_EQ (halvorand::gui::splitCommaList ("\"Bass, Lead\""), juce::StringArray ({ "\"Bass", "Lead\"" })) << "quotes mean nothing";
    EXPECT_TRUE (halvorand::gui::splitCommaList ("").isEmpty());
}

//==============================================================================
namespace
{
struct ZoneCase
{
    const char* name;
    float x;
    int width;
    bool star;
};

std::ostream& operator<< (std::ostream& out, const ZoneCase& c) { return out << c.name; }
} // namespace

class StarZone : public ::testing::TestWithParam<ZoneCase>
{};

TEST_P (StarZone, LiesStrictlyBetween85And95PercentOfTheRow)
{
    // Per the table, the zone is strict at both ends after x is rounded to a whole pixel. On a
    // 200-wide row, 170 (85%) and 170.4 (rounds to 170) are out, 171 and 189 are in, and 189.6
    // (rounds to 190, 95%) is out. A row of width 0 has no zone.
    EXPECT_EQ (RemakePresetListBoxModel::isInStarZone (GetParam().x, GetParam().width), GetParam().star);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, StarZone,
    ::testing::Values (
        ZoneCase { "At80Percent",                 160.0f, 200, false },
        ZoneCase { "AtExactly85Percent",          170.0f, 200, false },
        ZoneCase { "RoundedDownTo85Percent",      170.4f, 200, false },
        ZoneCase { "JustInside",                  171.0f, 200, true },
        ZoneCase { "At90Percent",                 180.0f, 200, true },
        ZoneCase { "JustBelow95Percent",          189.0f, 200, true },
        ZoneCase { "RoundedUpTo95Percent",        189.6f, 200, false },
        ZoneCase { "At96Percent",                 192.0f, 200, false },
        ZoneCase { "OnTheStarOfAListRow",         246.0f, 271, true },
        ZoneCase { "ARowOfNoWidth",               0.0f,   0,   false }),
    brolk::test::CaseName {});
// clang-format on

//==============================================================================
TEST_F (Browser, AClickOnARowLoadsThePresetEvenWhenItIsCurrentAndOnAHeadingDoesNothing)
{
    const auto panel = open();

    // A click in the middle loads the preset and selects its row. The second click, at 20%, loads
    // the same file again although it is already current, so the count reaches 2.
    clickPreset (*panel, "Glass", 0.5f);
    EXPECT_EQ (loadsOf (glass), 1);
    EXPECT_TRUE (model.isCurrentPreset (glass));
    EXPECT_EQ (panel->presetList.getSelectedRow(), rowOf (*panel, "Glass"));

    // Loaded again from the file: the browser loads with force.
    clickPreset (*panel, "Glass", 0.2f);
    EXPECT_EQ (loadsOf (glass), 2);

    const auto loadsBefore = processor.events.size();
    // Row 0 is the Factory heading and row 6 the User heading. A click on either neither loads nor
    // stars, even at 90% where a preset row would star.
    clickRow (panel->presetList, 0, 0.5f);
    clickRow (panel->presetList, 6, 0.9f);
    EXPECT_EQ (processor.events.size(), loadsBefore);
    EXPECT_TRUE (panel->getFavorites().isEmpty());
}

namespace
{
struct RowClickCase
{
    const char* name;
    float fraction;
    bool stars;
};

std::ostream& operator<< (std::ostream& out, const RowClickCase& c) { return out << c.name; }
} // namespace

class BrowserRowClicks : public Browser,
                         public ::testing::WithParamInterface<RowClickCase>
{};

TEST_P (BrowserRowClicks, StarInTheStarZoneAndLoadElsewhere)
{
    const auto panel = open();
    // A click either stars or loads, never both. In the star zone, Sub Boom becomes a favourite
    // and nothing loads; elsewhere it loads once and is not starred.
    clickPreset (*panel, "Sub Boom", GetParam().fraction);

    EXPECT_EQ (panel->getFavorites().contains (subBoom.getFullPathName()), GetParam().stars);
    EXPECT_EQ (loadsOf (subBoom), GetParam().stars ? 0 : 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, BrowserRowClicks,
    ::testing::Values (
        RowClickCase { "OnTheName",     0.3f,  false },
        RowClickCase { "At80Percent",   0.8f,  false },
        RowClickCase { "At90Percent",   0.9f,  true },
        RowClickCase { "At94Percent",   0.94f, true },
        RowClickCase { "At96Percent",   0.96f, false }),
    brolk::test::CaseName {});
// clang-format on

TEST_F (Browser, AStarIsFilledForAFavouriteEmptyOnTheSelectedRowAndAbsentOtherwise)
{
    const auto panel = open();
    const auto row = rowOf (*panel, "Reese");

    EXPECT_EQ (starPixels (*panel, row), 0) << "no star on a row that is neither";

    clickPreset (*panel, "Reese", 0.5f);
    // Selecting the row without starring it draws the empty star, a grey outline with few accent
    // pixels.
    const auto emptyStar = starPixels (*panel, row);

    clickPreset (*panel, "Reese", 0.9f);
    // The click at 90% stars it. The filled star must give over 40 accent pixels, more than four
    // times the outline's count.
    EXPECT_TRUE (panel->getRows()[(size_t) row].favourite);
    const auto filledStar = starPixels (*panel, row);
    EXPECT_GT (filledStar, 40) << "the filled star";
    EXPECT_LT (emptyStar, filledStar / 4) << "the empty star is a grey outline";

    // Selected elsewhere, the favourite keeps its star.
    clickPreset (*panel, "Glass", 0.5f);
    // Selecting another row leaves the favourite's star drawn exactly as before.
    EXPECT_EQ (starPixels (*panel, row), filledStar);
}

TEST_F (Browser, StarsSurviveTheEditorAsAFileOfTheUsersOwn)
{
    {
        // The stars are set inside a scope, so the favourites file is checked only after this
        // panel is gone.
        const auto panel = open();
        clickPreset (*panel, "Sub Boom", 0.9f);
        clickPreset (*panel, "Warm Pad", 0.9f);
    }

    ASSERT_TRUE (favoritesFile().existsAsFile());
    EXPECT_FALSE (presets.getChildFile ("favorites").exists()) << "the shared presets folder is not written";

    const auto xml = juce::parseXML (favoritesFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "favorites");
    ASSERT_EQ (xml->getNumChildElements(), 2);
    // The first child is the first preset starred; children keep the order of starring.
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("path"), subBoom.getFullPathName());

    const auto panel = open();
    // A new panel reads the file back: both rows are marked, and the star is painted.
    EXPECT_EQ (rowsOf (*panel), juce::StringArray ({ "[Factory]", "Reese", "Sub Boom *", "Glass", "bass", "Plucky", "[User]", "Warm Pad *", "Mine" }));
    EXPECT_GT (starPixels (*panel, rowOf (*panel, "Sub Boom")), 40);
}

TEST_F (Browser, FavoritesListsOnlyTheStarredAndUnstarringKeepsTheRowUntilTheListIsFilledAgain)
{
    const auto panel = open();
    clickPreset (*panel, "Glass", 0.9f);
    clickPreset (*panel, "Mine", 0.9f);

    panel->favoritesButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (panel->getMode(), RemakePresetManagerComponent::favoritesMode);
    EXPECT_FALSE (panel->categoryList.isVisible());
    EXPECT_EQ (rowsOf (*panel), juce::StringArray ({ "[Factory]", "Glass *", "[User]", "Mine *" }));

    // Unstarring in favourites mode removes the path at once but leaves the row, unmarked, until
    // showFavorites fills the list again.
    clickPreset (*panel, "Glass", 0.9f);
    EXPECT_FALSE (panel->getFavorites().contains (glass.getFullPathName())) << "removed at once";
    EXPECT_EQ (rowsOf (*panel), juce::StringArray ({ "[Factory]", "Glass", "[User]", "Mine *" }));

    panel->showFavorites();
    EXPECT_EQ (rowsOf (*panel), juce::StringArray ({ "[Factory]", "[User]", "Mine *" }));
}

TEST_F (Browser, PresetsWhosePathsDifferOnlyInCaseAreStarredApart)
{
    // Factory/Bass is written beside Factory/bass, giving two rows on a file system where names
    // differ by case. The star must follow the exact path clicked.
    const auto upperBass = write ("Factory/Bass", {});
    const auto panel = open();
    ASSERT_GE (rowOf (*panel, "Bass"), 0);
    ASSERT_GE (rowOf (*panel, "bass"), 0);

    clickPreset (*panel, "Bass", 0.9f);

    EXPECT_TRUE (panel->getRows()[(size_t) rowOf (*panel, "Bass")].favourite);
    EXPECT_FALSE (panel->getRows()[(size_t) rowOf (*panel, "bass")].favourite);
    EXPECT_EQ (panel->getFavorites(), juce::StringArray (upperBass.getFullPathName()));

    panel->showFavorites();
    EXPECT_EQ (rowsOf (*panel), juce::StringArray ({ "[Factory]", "Bass *", "[User]" }));
}

TEST_F (Browser, TwoOpenEditorsKeepEachOthersStars)
{
    auto first = open();
    auto second = open();

    clickPreset (*first, "Reese", 0.9f);
    clickPreset (*second, "Mine", 0.9f);

    // Each list shows the other's star once it is filled again.
    first->showAllPresets();
    EXPECT_EQ (rowsOf (*first), juce::StringArray ({ "[Factory]", "Reese *", "Sub Boom", "Glass", "bass", "Plucky", "[User]", "Warm Pad", "Mine *" }));

    // A star cleared in one editor is not brought back by the other, which still shows it.
    clickPreset (*first, "Mine", 0.9f);
    clickPreset (*second, "Glass", 0.9f);
    EXPECT_FALSE (second->getFavorites().contains (mine.getFullPathName()));

    // Both panels are destroyed before the file is read, so the file holds their last saves:
    // Reese, then Glass.
    second.reset();
    first.reset();

    juce::StringArray onDisk;
    ASSERT_TRUE (halvorand::gui::PresetFavorites::readFile (favoritesFile(), onDisk));
    EXPECT_EQ (onDisk, listOf (reese.getFullPathName(), glass.getFullPathName()));
}

TEST_F (Browser, AnUnreadableFavoritesFileIsKeptAsideAndTheUserIsTold)
{
    // The favourites file is cut short. A panel that is opened and closed leaves it alone and
    // raises no dialog. The first star moves it to favorites.bak and shows one warning naming the
    // backup.
    brolk::test::ScopedDataRoot::writeText (favoritesFile(), "<favorites><favorite path=\"");

    {
        const auto panel = open();
        EXPECT_TRUE (panel->getFavorites().isEmpty());
    }
    EXPECT_EQ (favoritesFile().loadFileAsString(), "<favorites><favorite path=\"") << "left alone while nothing changed";
    EXPECT_TRUE (dialogs.messages.empty());

    const auto panel = open();
    clickPreset (*panel, "Glass", 0.9f);

    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (dialogs.messages[0].message.contains ("favorites.bak")) << dialogs.messages[0].message;
    EXPECT_EQ (favoritesFile().getSiblingFile ("favorites.bak").loadFileAsString(), "<favorites><favorite path=\"");
    EXPECT_EQ (panel->getFavorites(), juce::StringArray (glass.getFullPathName()));
}

TEST_F (Browser, AFailedWriteOfTheFavoritesIsReported)
{
    // Where the user's data folder should be, there is a file.
    const auto userFolder = favoritesFile().getParentDirectory();
    userFolder.getParentDirectory().createDirectory();
    // A file where the user folder belongs makes the save fail. One dialog titled Favorites
    // reports it, while the star stays on the row.
    userFolder.replaceWithText ("in the way");

    const auto panel = open();
    clickPreset (*panel, "Glass", 0.9f);

    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, "Favorites");
    EXPECT_TRUE (dialogs.messages[0].message.startsWith ("Your favorites could not be saved")) << dialogs.messages[0].message;
    EXPECT_TRUE (panel->getRows()[(size_t) rowOf (*panel, "Glass")].favourite) << "the star stays for this session";
}

//==============================================================================
namespace
{
struct SplitterCase
{
    const char* name;
    int listTopDraggedTo;
    float categoryHeight;
    int listTop;
};

std::ostream& operator<< (std::ostream& out, const SplitterCase& c) { return out << c.name; }
} // namespace

class BrowserSplitter : public Browser,
                        public ::testing::WithParamInterface<SplitterCase>
{};

TEST_P (BrowserSplitter, SharesTheHeightWithTheCategoriesWithin80And300)
{
    const auto panel = open();
    panel->showTypeCategories();

    // At first the categories get 150 pixels.
    EXPECT_FLOAT_EQ (panel->getCategoryHeight(), 150.0f);
    // The category share of 150 includes 16 pixels of margin, so the category list is 134 high
    // from 58. The preset list starts at 58 + 150 = 208 and still ends at 682.
    EXPECT_EQ (panel->categoryList.getBounds(), juce::Rectangle<int> (8, 58, 284, 134));
    EXPECT_EQ (panel->presetList.getBounds(), juce::Rectangle<int> (8, 208, 284, 474));
    ASSERT_TRUE (panel->splitter->isVisible());
    EXPECT_EQ (panel->splitter->getBounds(), juce::Rectangle<int> (0, 0, 284, 10));

    brolk::test::MouseDrag drag (*panel->splitter, { 100.0f, 5.0f });
    // The drag moves the list top by listTopDraggedTo - 208, and the category height follows,
    // clamped to 80..300. For example, 250 gives 192 (150 + 42). 400 stops at 300 with the list at
    // 358, and 100 or 20 stop at 80 with the list at 138.
    drag.by (0.0f, (float) (GetParam().listTopDraggedTo - 208));
    drag.release();

    EXPECT_FLOAT_EQ (panel->getCategoryHeight(), GetParam().categoryHeight);
    EXPECT_EQ (panel->presetList.getY(), GetParam().listTop);
    // The category list is always 16 shorter than its share, and the preset list's bottom stays at
    // 682 whatever the share.
    EXPECT_EQ (panel->categoryList.getHeight(), (int) GetParam().categoryHeight - 16);
    EXPECT_EQ (panel->presetList.getBottom(), 682);

    // The share is kept while the categories are shown, and the All view takes the whole
    // height back.
    panel->showGenreCategories();
    // Switching from types to genres keeps the dragged share; only the All view takes the full
    // height back.
    EXPECT_EQ (panel->presetList.getY(), GetParam().listTop);
    panel->showAllPresets();
    EXPECT_EQ (panel->presetList.getBounds(), juce::Rectangle<int> (8, 58, 284, 624));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, BrowserSplitter,
    ::testing::Values (
        SplitterCase { "ABitLower",           250, 192.0f, 250 },
        SplitterCase { "ToTheMaximum",        358, 300.0f, 358 },
        SplitterCase { "BelowTheMaximum",     400, 300.0f, 358 },
        SplitterCase { "ToTheMinimum",        138, 80.0f,  138 },
        SplitterCase { "AboveTheMinimum",     100, 80.0f,  138 },
        SplitterCase { "AboveTheCategories",  20,  80.0f,  138 }),
    brolk::test::CaseName {});
// clang-format on

TEST_F (Browser, SeparatorsLieUnderTheButtonsAndAboveThePresetList)
{
    const auto panel = open();
    // The separator grey, with a tolerance of 12. A 290-pixel line counts as a separator when more
    // than 250 of its pixels match.
    const auto grey = [] (juce::Colour c) { return brolk::test::isNear (c, juce::Colour (0xff484a54), 12); };

    auto image = brolk::test::snapshot (*panel);
    EXPECT_GT (brolk::test::countPixels (image, { 5, 50, 290, 1 }, grey), 250);
    // In All mode, y 200 lies within the preset rows, so few grey pixels are expected there.
    EXPECT_LT (brolk::test::countPixels (image, { 5, 200, 290, 1 }, grey), 30);

    panel->showTypeCategories();
    image = brolk::test::snapshot (*panel);
    EXPECT_GT (brolk::test::countPixels (image, { 5, 200, 290, 1 }, grey), 250) << "at the category height + 50";
}

//==============================================================================
namespace
{
/**
    The browser beside the product's preset bar and the framework's preset menu (whose
    dialogs the editor's options menu opens), with enough presets to scroll: twenty more
    below User/Many.
*/
struct FollowingBrowser : public Browser
{
    FollowingBrowser()
    {
        // Twenty more presets under User/Many make the list tall enough to scroll to 300.
        for (int i = 1; i <= 20; ++i)
            write ("User/Many/Preset " + juce::String (i), {});

        panel = open();
        // The bar, the menu and the panel share one model, so changes made through the bar or menu
        // reach the panel.
        bar = std::make_unique<halvorand::gui::RemakePresetMenuComponent> (model);
        menu = std::make_unique<PresetMenuComponent> (&processor, model);
    }

    // A preset file beside the presets folder, outside the tree, used as an import source.
    juce::File outside (const juce::String& name) const { return presets.getSiblingFile ("Downloads").getChildFile (name + ".vornalis"); }

    std::unique_ptr<RemakePresetManagerComponent> panel;
    std::unique_ptr<halvorand::gui::RemakePresetMenuComponent> bar;
    std::unique_ptr<PresetMenuComponent> menu;
};

struct PresetListChange
{
    std::string name;
    juce::String loaded; // the preset loaded before the change
    std::function<void (FollowingBrowser&)> change;
    juce::String appears, disappears; // rows that the change adds and removes
    juce::String highlightedAfter;    // the preset loaded after it
};

// Gives the row's name in gtest's failure messages.
void PrintTo (const PresetListChange& c, std::ostream* out) { *out << c.name; }

class BrowserFollowsThePresetList : public FollowingBrowser,
                                    public ::testing::WithParamInterface<PresetListChange>
{
};
} // namespace

TEST_P (BrowserFollowsThePresetList, AtOnceKeepingTheScrollPositionAndHighlightingTheLoadedPreset)
{
    const auto& c = GetParam();
    auto& list = panel->presetList;

    ASSERT_GE (rowOf (*panel, c.loaded), 0);
    // The preset is loaded through the model directly, not by a click. The panel must still select
    // its row.
    model.loadPreset (juce::File (panel->getRows()[(size_t) rowOf (*panel, c.loaded)].path), false);
    ASSERT_EQ (list.getSelectedRow(), rowOf (*panel, c.loaded));
    // The list is scrolled to 300 after selecting, so the checks can tell whether the change keeps
    // the scroll position.
    list.getViewport()->setViewPosition (0, 300);
    ASSERT_EQ (list.getViewport()->getViewPositionY(), 300);

    c.change (*this);

    // Each change must be listed without any mode button being pressed, and the list must stay in
    // All mode.
    EXPECT_GE (rowOf (*panel, c.appears), 0) << "listed without pressing a mode button: " << rowsOf (*panel).joinIntoString (", ");

    if (c.disappears.isNotEmpty())
    {
        EXPECT_LT (rowOf (*panel, c.disappears), 0);
    }

    EXPECT_EQ (list.getSelectedRow(), rowOf (*panel, c.highlightedAfter)) << "the loaded preset is highlighted";
    EXPECT_EQ (list.getViewport()->getViewPositionY(), 300) << "and the scroll position stays";
    EXPECT_EQ (panel->getMode(), RemakePresetManagerComponent::allMode);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, BrowserFollowsThePresetList,
    ::testing::Values (
        PresetListChange { "SaveFromThePresetBar", "Preset 15",
                           [] (FollowingBrowser& f) { f.bar->savePresetAs ({}, "Zed", "All", "All"); },
                           "Zed", {}, "Zed" },
        PresetListChange { "RenameOfTheSelectedPreset", "Preset 15",
                           [] (FollowingBrowser& f) { f.model.renameCurrentPreset ("Preset 15 Renamed"); },
                           "Preset 15 Renamed", "Preset 15", "Preset 15 Renamed" },
        PresetListChange { "DeleteOfTheCurrentPreset", "Warm Pad",
                           [] (FollowingBrowser& f) {
                               // Delete asks for confirmation, and the alert is answered with 1.
                               // The test then expects Warm Pad gone and Mine, the row after it,
                               // highlighted.
                               f.menu->deleteCurrentPreset();
                               f.dialogs.answerAlert (1); },
                           "Preset 12", "Warm Pad", "Mine" },
        PresetListChange { "Import", "Preset 15",
                           [] (FollowingBrowser& f) {
                               // The file is made from the processor's own preset XML, so the
                               // import takes it as a preset. The import's dialog is answered with
                               // an empty bank_name, and Preset 15 stays highlighted.
                               const auto file = f.outside ("Imported");
                               file.getParentDirectory().createDirectory();
                               f.processor.createPresetXml()->writeTo (file);
                               f.menu->importPresetFiles ({ file });
                               f.dialogs.answerAlert (1, { { "bank_name", "" } }); },
                           "Imported", {}, "Preset 15" }),
    brolk::test::CaseName {});
// clang-format on

TEST_F (FollowingBrowser, KeepsTheChosenCategoryAndListsASavedPresetOfItAtOnce)
{
    panel->showTypeCategories();
    const auto bass = categoriesOf (*panel).indexOf ("Bass");
    ASSERT_GE (bass, 0);
    // Bass is chosen as the category before any saves, so the checks below see whether saves keep
    // that choice.
    clickRow (panel->categoryList, bass, 0.5f);
    EXPECT_EQ (rowsOf (*panel), juce::StringArray ({ "[Factory]", "Reese", "Sub Boom", "[User]", "Mine" }));

    // A preset saved with a type no preset had before: the category appears, the one chosen
    // stays chosen and its list gains nothing.
    bar->savePresetAs ({}, "Wobble", "Dubstep", "All");
    // A save with a new type adds that category. Bass stays selected, and its rows are unchanged.
    EXPECT_TRUE (categoriesOf (*panel).contains ("Dubstep"));
    EXPECT_EQ (panel->categoryList.getSelectedRow(), categoriesOf (*panel).indexOf ("Bass"));
    EXPECT_EQ (rowsOf (*panel), juce::StringArray ({ "[Factory]", "Reese", "Sub Boom", "[User]", "Mine" }));

    // One of the chosen type is listed at once.
    bar->savePresetAs ({}, "Growl", "Bass", "All");
    // Growl, saved with type Bass into User, is listed at once and sorted before Mine under the
    // User heading.
    EXPECT_EQ (rowsOf (*panel), juce::StringArray ({ "[Factory]", "Reese", "Sub Boom", "[User]", "Growl", "Mine" }));
}
