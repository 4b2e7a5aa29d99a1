/*
 * The preset browser panel: four radio buttons switch between every preset, the categories of type
 * or genre, and the favourites; in the two category modes a category list sits above the preset
 * list, whose top edge a splitter drags. Rows are built by walking the factory folder and then the
 * user folder, each behind a header row, and filtered by a predicate kept in shownPresets so a
 * later folder change can rebuild the same view. Stars come from a PresetFavorites store that is
 * reloaded before each fill and saved after each toggle. Model callbacks from other threads are
 * posted to the message thread, and the loaded preset's row is selected again after every fill and
 * every selection change.
 */
#include "RemakePresetManagerComponent.h"

#include "editor/look/ProductControls.h"
#include "editor/look/ProductResources.h"
#include "framework/core/VDQDataFolders.h"
#include "framework/core/VDQXmlReading.h"
#include "framework/gui/PresetFolderWalk.h"
#include "framework/gui/PresetOrdering.h"
#include "framework/gui/VDQDialogService.h"

namespace halvorand::gui
{

namespace
{
// The category of a preset whose file is missing or does not parse, for type and genre alike.
const juce::String unknownCategory ("Unknown");
// The genre of a preset that parses but has no "genre" attribute.
const juce::String variousGenre ("Various");

const juce::Colour selectedTextColour { 0xffe1eaf2 };
const juce::Colour textColour { 0xff777b80 };
const juce::Colour separatorColour { 0xff484a54 };

/** The parsed root of a preset file, or null (missing, unreadable or not XML). */
std::unique_ptr<juce::XmlElement> readPresetRoot (const juce::File& file)
{
    // An empty path or anything that is not an existing file gives null without trying the parser.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return {};

    return VDQ::parseCompleteXml (file);
}

/** The embedded bold cut, or a bold system font when it is not compiled in. */
juce::Font makeBoldFont()
{
    const auto typeface = ProductResources::createBoldTypeface();
    // Used only for the "Factory" and "User" header rows.
    return typeface != nullptr ? juce::Font (typeface) : juce::Font (RemakePresetListBoxModel::headingFontHeight, juce::Font::bold);
}

/** Keeps the preset list's top edge where the category list gets 80 to 300 pixels. */
class SplitterRange : public juce::ComponentBoundsConstrainer
{
public:
    // Only the top edge may move: the bottom is pinned to where it was, so a drag grows or shrinks
    // the list instead of shifting it. The top is clamped between listTop plus the minimum and
    // listTop plus the maximum category height.
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>&, bool, bool, bool,
                      bool) override
    {
        const auto top = RemakePresetManagerComponent::listTop;
        const auto lowest = top + (int) RemakePresetManagerComponent::minimumCategoryHeight;
        const auto highest = top + (int) RemakePresetManagerComponent::maximumCategoryHeight;

        bounds = bounds.withTop (juce::jlimit (lowest, highest, bounds.getY())).withBottom (previous.getBottom());
    }
};

// One constrainer, made on first use, serves every Splitter; being static, it outlives the
// splitters that keep a pointer to it.
SplitterRange& splitterRange()
{
    static SplitterRange range;
    return range;
}
} // namespace

//==============================================================================
juce::StringArray splitCommaList (const juce::String& text)
{
    // Splits on commas, trims each piece and drops the empty ones: " Bass, Lead,,Pad " gives
    // "Bass", "Lead", "Pad".
    juce::StringArray pieces;
    pieces.addTokens (text, ",", {});
    pieces.trim();
    pieces.removeEmptyStrings (true);
    return pieces;
}

// A preset's type: its root's "tag" attribute, else the name of the folder it lies in, or
// "Unknown" when it cannot be read. Each call parses the file again.
juce::String readPresetType (const juce::File& file)
{
    const auto root = readPresetRoot (file);

    if (root == nullptr)
        return unknownCategory;

    if (root->hasAttribute ("tag"))
        return root->getStringAttribute ("tag");

    return file.getParentDirectory().getFileName();
}

// The genre is read like the type, but with "Various" in place of the folder name.
juce::String readPresetGenre (const juce::File& file)
{
    const auto root = readPresetRoot (file);

    if (root == nullptr)
        return unknownCategory;

    return root->hasAttribute ("genre") ? root->getStringAttribute ("genre") : variousGenre;
}

//==============================================================================
RemakeCategoryListBoxModel::RemakeCategoryListBoxModel (const std::vector<Category>& categoriesToShow)
    : font (ProductResources::createTextFont (fontHeight)), categories (categoriesToShow)
{
}

int RemakeCategoryListBoxModel::getNumRows()
{
    return (int) categories.size();
}

void RemakeCategoryListBoxModel::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // The model paints from the panel's vector, which is rebuilt; a row beyond its end paints
    // nothing.
    if (! juce::isPositiveAndBelow (rowNumber, (int) categories.size()))
        return;

    g.setColour (rowIsSelected ? selectedTextColour : textColour);
    g.setFont (font.withHeight (fontHeight));
    g.drawText (categories[(size_t) rowNumber].name, 20, 0, width - 40, height, juce::Justification::centredLeft, true);
}

void RemakeCategoryListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // The Category handed on is a reference into the panel's vector.
    if (juce::isPositiveAndBelow (row, (int) categories.size()) && onCategorySelected != nullptr)
        onCategorySelected (categories[(size_t) row]);
}

//==============================================================================
RemakePresetListBoxModel::RemakePresetListBoxModel (std::vector<Preset>& rowsToShow)
    : regularFont (ProductResources::createTextFont (fontHeight)),
      boldFont (makeBoldFont()),
      filledStar (ProductResources::getDrawable ("star_filled_icon.svg")),
      emptyStar (ProductResources::getDrawable ("star_empty_icon.svg")),
      rows (rowsToShow)
{
}

int RemakePresetListBoxModel::getNumRows()
{
    return (int) rows.size();
}

void RemakePresetListBoxModel::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (rowNumber, (int) rows.size()))
        return;

    const auto& row = rows[(size_t) rowNumber];

    if (row.isHeader)
    {
        g.setColour (textColour);
        g.setFont (boldFont.withHeight (headingFontHeight));
        g.drawText (row.name, 10, 0, width - 20, height, juce::Justification::centredLeft, true);
        return;
    }

    // Favourites show a filled star; a row that is not a favourite shows an empty star only while
    // selected, and no star otherwise.
    const auto* star = row.favourite ? filledStar.get() : (rowIsSelected ? emptyStar.get() : nullptr);
    // Falls back to 15 pixels when the star image is missing.
    const auto starWidth = filledStar != nullptr ? (int) filledStar->getDrawableBounds().getWidth() : 15;

    // The name ends where the star's column begins, whether or not a star is shown, so that a
    // long name never runs under it and does not move when the row is starred.
    g.setColour (rowIsSelected ? selectedTextColour : textColour);
    g.setFont (regularFont.withHeight (fontHeight));
    // With a width of 400 and a 15-pixel star, the name runs from x 20 for 340 pixels, ending at
    // 360, and the star is drawn at 365. jmax keeps a very narrow row from getting a negative
    // width.
    g.drawText (row.name, 20, 0, juce::jmax (0, width - 40 - starWidth - 5), height, juce::Justification::centredLeft, true);

    if (star != nullptr)
    {
        const auto bounds = star->getDrawableBounds();
        star->drawAt (g, (float) width - bounds.getWidth() - 20.0f, ((float) height - bounds.getHeight()) / 2.0f, 1.0f);
    }
}

// The star zone is a fraction of the row's width, not the star's drawn bounds. In a row 400 wide,
// x must round to between 341 and 379: 340/400 is exactly 0.85 and 380/400 is exactly 0.95, and
// both bounds are excluded.
bool RemakePresetListBoxModel::isInStarZone (float x, int rowWidth)
{
    if (rowWidth <= 0)
        return false;

    const auto f = (float) juce::roundToInt (x) / (float) rowWidth;
    return f > 0.85f && f < 0.95f;
}

void RemakePresetListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    auto& clicked = rows[(size_t) row];

    if (clicked.isHeader)
        return;

    const auto rowWidth = e.eventComponent != nullptr ? e.eventComponent->getWidth() : 0;

    if (isInStarZone (e.position.x, rowWidth))
    {
        // The row's star is flipped before the callback, so the callback reads the new state to
        // decide between adding and removing.
        clicked.favourite = ! clicked.favourite;

        if (onFavoriteToggled != nullptr)
            onFavoriteToggled (clicked);
    }
    else if (onPresetSelected != nullptr)
    {
        // A click outside the star zone loads the preset; a click on a header does nothing.
        onPresetSelected (clicked);
    }
}

void RemakePresetListBoxModel::selectedRowsChanged (int)
{
    // The panel answers with showLoadedPreset, which moves the selection back to the loaded
    // preset.
    if (onSelectionChanged != nullptr)
        onSelectionChanged();
}

//==============================================================================
RemakePresetManagerComponent::Splitter::Splitter (juce::Component& list)
    : juce::ResizableEdgeComponent (&list, &splitterRange(), juce::ResizableEdgeComponent::topEdge)
{
}

void RemakePresetManagerComponent::Splitter::paint (juce::Graphics& g)
{
    // Invisible at rest (the separator above the list marks the place); a short grip while the
    // mouse is on it.
    if (! isMouseOverOrDragging())
        return;

    // A 44 by 3 grip centred in the splitter's 10-pixel strip.
    const auto grip = juce::Rectangle<float> (44.0f, 3.0f).withCentre (getLocalBounds().toFloat().getCentre());
    g.setColour (juce::Colour (0xff6a6d78));
    g.fillRoundedRectangle (grip, 1.5f);
}

//==============================================================================
RemakePresetManagerComponent::RemakePresetManagerComponent (juce::PresetManagerModel& presetModelToUse)
    : model (presetModelToUse),
      font (ProductResources::createTextFont (17.08f)),
      favorites (getFavoritesFile(), getPresetsFolder().getChildFile ("favorites"))
{
    buttonLookAndFeel.rebuildGlows (false, juce::Colour (0xffff0000));
    buttonLookAndFeel.buttonFontHeight = 17.08f;

    background.setPicture ("bg_presets.png");
    addAndMakeVisible (background);

    // All four share radio group 1, so only one stays toggled; "All" starts on, matching the first
    // fill below.
    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &allButton, "All" }, { &typeButton, "Type" }, { &genreButton, "Genre" }, { &favoritesButton, "Favorites" }
    };

    for (const auto& [button, text] : buttons)
    {
        setUpProductTextButton (*this, *button, text, &buttonLookAndFeel);
        button->setRadioGroupId (1);
    }

    allButton.setToggleState (true, juce::dontSendNotification);
    allButton.onClick = [this] { showAllPresets(); };
    typeButton.onClick = [this] { showTypeCategories(); };
    genreButton.onClick = [this] { showGenreCategories(); };
    favoritesButton.onClick = [this] { showFavorites(); };

    // The model reads the panel's categories vector. A category click is acted on only in type or
    // genre mode; in the other modes the list is hidden.
    categoryModel = std::make_unique<RemakeCategoryListBoxModel> (categories);
    categoryModel->onCategorySelected = [this] (const Category& category) {
        if (mode == genreMode)
            showPresetsOfGenre (category.genre);
        else if (mode == typeMode)
            showPresetsOfType (category.type);
    };
    categoryList.setModel (categoryModel.get());
    styleList (categoryList);
    addChildComponent (categoryList);

    presetModel = std::make_unique<RemakePresetListBoxModel> (rows);
    presetModel->onPresetSelected = [this] (const Preset& row) { model.loadPreset (juce::File (row.path), true); };
    // Called after the row's star was flipped: the store takes the change and is written at once,
    // with any failure reported in a dialog.
    presetModel->onFavoriteToggled = [this] (const Preset& row) {
        if (row.favourite)
            favorites.add (row.path);
        else
            favorites.remove (row.path);

        saveFavorites (true);
        repaint();
    };
    // Keeps the loaded preset's row selected whatever a click or key selected.
    presetModel->onSelectionChanged = [this] { showLoadedPreset(); };
    presetList.setModel (presetModel.get());
    styleList (presetList);
    addAndMakeVisible (presetList);

    // A child of the preset list, so it rides on the list's top edge; dragging it moves that edge,
    // and the component listener then calls resized to work out the new category height.
    splitter = std::make_unique<Splitter> (presetList);
    splitter->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    presetList.addChildComponent (*splitter);
    presetList.addComponentListener (this);

    // Read before the first fill so that showAllPresets can already select the loaded preset's
    // row.
    loadedPresetPath = model.getCurrentPresetFile().getFullPathName();
    showAllPresets();
    categoryList.setVisible (false);
    // Listening starts once the lists are built, and in the destructor it stops first, so no model
    // callback finds a half-built or half-torn-down panel.
    model.addListener (this);
}

RemakePresetManagerComponent::~RemakePresetManagerComponent()
{
    model.removeListener (this);

    // A failure was reported when it happened; the editor is closing now.
    saveFavorites (false);

    // The lists drop their model pointers so neither paints or calls back through a model once it
    // is destroyed.
    presetList.removeComponentListener (this);
    presetList.setModel (nullptr);
    categoryList.setModel (nullptr);

    // The buttons stop using the panel's look and feel before that object goes.
    for (auto* button : { &allButton, &typeButton, &genreButton, &favoritesButton })
        button->setLookAndFeel (nullptr);
}

void RemakePresetManagerComponent::styleList (juce::ListBox& list)
{
    // Horizontal scrolling steps 20 pixels, vertical scrolling one row.
    list.setRowHeight (rowHeight);
    list.getViewport()->setSingleStepSizes (20, rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, scrollThumbColour);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, scrollTrackColour);
    list.getViewport()->setScrollBarThickness (13);
}

//==============================================================================
juce::File RemakePresetManagerComponent::getPresetsFolder() const
{
    return model.getPresetsFolder();
}

// For a presets folder of .../Maker/Product/Presets, the product folder's name and its parent's
// name ("Product" and "Maker") choose the user folder. No user folder gives an empty File, and the
// store then reports that there is no folder to keep the favourites in.
juce::File RemakePresetManagerComponent::getFavoritesFile() const
{
    // The presets folder is <common data>/<maker>/<product>/Presets: its maker and product
    // name this user's data folder.
    const auto productFolder = getPresetsFolder().getParentDirectory();
    const auto user = VDQ::DataFolders::getUserFolder (productFolder.getParentDirectory().getFileName(), productFolder.getFileName());
    return user == juce::File() ? juce::File() : user.getChildFile ("favorites");
}

juce::StringArray RemakePresetManagerComponent::loadFavorites()
{
    favorites.reload();
    return favorites.getPaths();
}

// Both dialogs can appear for one save, when the unreadable file was moved aside and the write
// then failed. The stars are refreshed afterwards because a save merges what other editors wrote.
bool RemakePresetManagerComponent::saveFavorites (bool reportFailure)
{
    const auto result = favorites.save();

    if (reportFailure && result.movedAside != juce::File())
        VDQ::DialogService::getDefault().showMessage (*this, juce::MessageBoxIconType::WarningIcon, "Favorites",
                                                      "Your favorites file could not be read. It has been kept as "
                                                          + result.movedAside.getFullPathName() + ", and a new one started.");

    if (reportFailure && ! result.saved)
        VDQ::DialogService::getDefault().showMessage (*this, juce::MessageBoxIconType::WarningIcon, "Favorites",
                                                      "Your favorites could not be saved: " + result.problem);

    refreshStars();
    return result.saved;
}

void RemakePresetManagerComponent::refreshStars()
{
    for (auto& row : rows)
        if (! row.isHeader)
            row.favourite = favorites.contains (row.path);
}

// Goes through the same callback as a click on the star, so the store and file follow.
void RemakePresetManagerComponent::toggleFavorite (int row)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()) || rows[(size_t) row].isHeader)
        return;

    auto& preset = rows[(size_t) row];
    preset.favourite = ! preset.favourite;

    if (presetModel->onFavoriteToggled != nullptr)
        presetModel->onFavoriteToggled (preset);
}

//==============================================================================
void RemakePresetManagerComponent::forEachPreset (const juce::File& folder, const std::function<void (const juce::File&)>& visit) const
{
    // Folders first, in the presets menus' natural order; each sub-folder is walked where it
    // comes, as the menus walk it.
    PresetFolderSteps steps;
    // Sub-folders come before files, in the order of the presets menus.
    steps.sort = [] (juce::Array<juce::File>& entries) { sortPathsFoldersFirst (entries, true); };
    steps.visitPreset = visit;
    walkPresetFolder (folder, model, steps);
}

void RemakePresetManagerComponent::addPresetsOf (const juce::File& folder, const PresetFilter& matches)
{
    forEachPreset (folder, [&] (const juce::File& file) {
        if (matches (file))
        {
            const auto path = file.getFullPathName();
            // Fields are name, path, favourite and isHeader; the star is taken from the store as
            // each row is built.
            rows.push_back ({ file.getFileNameWithoutExtension(), path, favorites.contains (path), false });
        }
    });
}

void RemakePresetManagerComponent::fillPresetList (const PresetFilter& matches)
{
    // Kept so that followPresetList can refill with the same filter after the folders change.
    shownPresets = matches;

    // Stars set or cleared in another editor since show here too.
    favorites.reload();

    rows.clear();
    // Both header rows are always added, even when nothing under them matches.
    rows.push_back ({ "Factory", {}, false, true });
    addPresetsOf (model.getFactoryPresetsFolder(), matches);
    rows.push_back ({ "User", {}, false, true });
    addPresetsOf (model.getUserFolder(), matches);

    // The selection is set after updateContent because row indices change with every fill.
    presetList.updateContent();
    showLoadedPreset();
    repaint();
}

void RemakePresetManagerComponent::showAllPresets()
{
    mode = allMode;
    categoryList.setVisible (false);
    fillPresetList ([] (const juce::File&) { return true; });
    resized();
}

void RemakePresetManagerComponent::showFavorites()
{
    mode = favoritesMode;
    favorites.reload();
    // Only presets found in the walked folders are tested, so a favourite path whose file is gone
    // shows no row.
    fillPresetList ([this] (const juce::File& file) { return favorites.contains (file.getFullPathName()); });
    categoryList.updateContent();
    categoryList.setVisible (false);
    repaint();
    resized();
}

void RemakePresetManagerComponent::showPresetsOfType (const juce::String& type)
{
    // A preset tagged "Bass, Lead" shows under both "Bass" and "Lead"; the match is exact and
    // case-sensitive. Each file is parsed once per fill.
    fillPresetList ([type] (const juce::File& file) { return splitCommaList (readPresetType (file)).contains (type); });
}

void RemakePresetManagerComponent::showPresetsOfGenre (const juce::String& genre)
{
    fillPresetList ([genre] (const juce::File& file) { return splitCommaList (readPresetGenre (file)).contains (genre); });
}

// Names are kept in first-seen order, factory presets before user ones, without duplicates. The
// Category takes the name twice, once as its name and once in the genre or type field, which the
// click handler passes to the filter.
void RemakePresetManagerComponent::gatherCategories (const std::function<juce::String (const juce::File&)>& readCategory, bool byGenre)
{
    categories.clear();
    juce::StringArray names;

    const auto gather = [&] (const juce::File& file) {
        for (const auto& name : splitCommaList (readCategory (file)))
            if (! names.contains (name))
                names.add (name);
    };

    forEachPreset (model.getFactoryPresetsFolder(), gather);
    forEachPreset (model.getUserFolder(), gather);

    for (const auto& name : names)
        categories.push_back (byGenre ? Category { name, name, {} } : Category { name, {}, name });

    // The old selection is cleared because the indices now mean other categories. The preset list
    // keeps its rows until a category is clicked.
    categoryList.deselectAllRows();
    categoryList.updateContent();
    categoryList.setVisible (true);
    repaint();
    resized();
}

void RemakePresetManagerComponent::presetListChanged()
{
    // On the message thread the lists are rebuilt at once; from any other thread the work is
    // posted and dropped if the panel is gone by then.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        followPresetList();
        return;
    }

    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<RemakePresetManagerComponent> (this)] {
        if (safeThis != nullptr)
            safeThis->followPresetList();
    });
}

void RemakePresetManagerComponent::followPresetList()
{
    // The selected category is remembered by name, since rebuilding may shift its index.
    const auto selectedCategoryRow = categoryList.getSelectedRow();
    const auto selectedCategory = juce::isPositiveAndBelow (selectedCategoryRow, (int) categories.size())
                                      ? categories[(size_t) selectedCategoryRow].name
                                      : juce::String();
    const auto presetScroll = presetList.getViewport()->getViewPosition();
    const auto categoryScroll = categoryList.getViewport()->getViewPosition();

    if (mode == typeMode || mode == genreMode)
    {
        // In type or genre mode the categories are gathered again and the same name selected,
        // without scrolling, and the scroll position put back.
        gatherCategories (mode == genreMode ? readPresetGenre : readPresetType, mode == genreMode);

        for (size_t i = 0; i < categories.size(); ++i)
            if (selectedCategory.isNotEmpty() && categories[i].name == selectedCategory)
                categoryList.selectRow ((int) i, true, true);

        categoryList.getViewport()->setViewPosition (categoryScroll);
    }

    // The same filter runs over the new folder contents, and the preset list's scroll position is
    // restored.
    fillPresetList (shownPresets);
    presetList.getViewport()->setViewPosition (presetScroll);
}

void RemakePresetManagerComponent::currentPresetChanged (juce::String presetPath)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        followLoadedPreset (presetPath);
        return;
    }

    // Loaded on another thread (a host's restore): the lists are touched on the message
    // thread only, and only while the panel exists.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<RemakePresetManagerComponent> (this), presetPath] {
        if (safeThis != nullptr)
            safeThis->followLoadedPreset (presetPath);
    });
}

void RemakePresetManagerComponent::followLoadedPreset (const juce::String& presetPath)
{
    // The path is stored even if no row shows it, so a later fill that does show it selects it.
    loadedPresetPath = presetPath;
    showLoadedPreset();
}

void RemakePresetManagerComponent::showLoadedPreset()
{
    // Also called back by the list whenever its selection changes: whatever else a click or a
    // key selected, the loaded preset's row is selected again, without scrolling.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The first row with the loaded path is selected; header rows have empty paths and are
        // skipped.
        if (! rows[i].isHeader && rows[i].path == loadedPresetPath)
        {
            presetList.selectRow ((int) i, true, true);
            return;
        }
    }

    // When the loaded preset is not in this view, nothing stays selected.
    presetList.deselectAllRows();
}

void RemakePresetManagerComponent::showTypeCategories()
{
    mode = typeMode;
    gatherCategories (readPresetType, false);
}

void RemakePresetManagerComponent::showGenreCategories()
{
    mode = genreMode;
    gatherCategories (readPresetGenre, true);
}

//==============================================================================
void RemakePresetManagerComponent::resized()
{
    const auto w = getWidth();

    // The background is placed at its image's own size.
    setScaledBounds (background, 0.0f, 0.0f, (float) background.getImage().getWidth(), (float) background.getImage().getHeight());

    // Four buttons, each 70 wide, side by side from x 0.
    const std::pair<juce::TextButton*, float> buttons[] = { { &allButton, 0.0f }, { &typeButton, 70.0f }, { &genreButton, 140.0f }, { &favoritesButton, 210.0f } };

    for (const auto& [button, x] : buttons)
        setScaledBounds (*button, x, 0.0f, 70.0f, (float) buttonsHeight);

    if (! categoryList.isVisible())
    {
        // With no category list, the preset list takes a fixed 624-pixel height from listTop, and
        // the splitter is hidden.
        presetList.setBounds (8, listTop, w - 16, 624);
        splitter->setVisible (false);
        return;
    }

    // Moved by the splitter: the category list takes what lies above the preset list.
    if (presetList.getY() > listTop)
        categoryHeight = juce::jmin (maximumCategoryHeight, juce::jmax (minimumCategoryHeight, (float) (presetList.getY() - buttonsHeight - 8)));

    // The category list is 16 pixels shorter than its area, leaving room above the preset list.
    categoryList.setBounds (8, listTop, w - 16, (int) categoryHeight - 16);

    const auto top = (int) categoryHeight + listTop;
    // The preset list ends near y 682: a top of 400 gives 690 - 400 - 8 = 282 pixels, and any top
    // past 582 gets the floor of 100.
    const auto height = juce::jmax (100, 690 - top - 8);
    const juce::Rectangle<int> listBounds { 8, top, w - 16, height };

    // setBounds calls componentMovedOrResized, which calls resized again; setting only changed
    // bounds ends that loop.
    if (presetList.getBounds() != listBounds)
        presetList.setBounds (listBounds);

    // In the list's own coordinates: a 10-pixel strip along its top, brought in front of the
    // list's viewport so it gets the mouse.
    splitter->setBounds (0, 0, presetList.getWidth(), 10);
    splitter->setVisible (true);
    splitter->toFront (false);
}

void RemakePresetManagerComponent::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // Only the preset list is watched, and a splitter drag that moves it lays the panel out again.
    if (&component == &presetList)
        resized();
}

void RemakePresetManagerComponent::paintOverChildren (juce::Graphics& g)
{
    // One pixel high, starting at the line's y, so that it is a sharp line at the design size.
    const auto width = (float) getWidth() - 2.0f - 5.0f;

    g.setColour (separatorColour);
    // A line under the buttons, and in category modes a second one where the category area ends,
    // which the splitter moves.
    g.fillRect (5.0f, (float) buttonsHeight, width, 1.0f);

    if (categoryList.isVisible())
        g.fillRect (5.0f, categoryHeight + (float) buttonsHeight, width, 1.0f);
}

} // namespace halvorand::gui
