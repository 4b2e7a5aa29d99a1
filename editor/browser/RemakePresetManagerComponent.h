#pragma once

#include "editor/browser/PresetFavorites.h"
#include "editor/look/ProductImageComponent.h"
#include "editor/look/RemakeLookAndFeel.h"
#include "framework/core/PresetManagerModel.h"
#include "framework/gui/VDQComponentBase.h"

#include <functional>
#include <memory>
#include <vector>

namespace halvorand::gui
{

/** A category of the Type or Genre view: its name as shown, and the genre or type it stands
    for (the other one is empty). */
struct Category
{
    juce::String name;
    juce::String genre;
    juce::String type;
};

/** A row of the preset list: a preset (its file name without extension and its full path) or
    a heading ("Factory", "User"; no path). */
struct Preset
{
    juce::String name;
    juce::String path;
    bool favourite = false;
    bool isHeader = false;
};

/** The text split at commas, each piece trimmed, empty pieces dropped ("Bass, Lead" gives
    Bass and Lead). Quotes have no meaning. */
juce::StringArray splitCommaList (const juce::String& text);

/** A preset's type: its root's "tag" attribute, or the name of its folder when it has none;
    "Unknown" for an empty path, a missing file or one that does not parse. */
juce::String readPresetType (const juce::File& file);

/** A preset's genre: its root's "genre" attribute, or "Various" when it has none; "Unknown" for
    an empty path, a missing file or one that does not parse. */
juce::String readPresetGenre (const juce::File& file);

//==============================================================================
/** The list of categories: grey names, light when selected. */
class RemakeCategoryListBoxModel : public juce::ListBoxModel
{
public:
    explicit RemakeCategoryListBoxModel (const std::vector<Category>& categories);

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    static constexpr float fontHeight = 19.52f;

    juce::Font font;
    const std::vector<Category>& categories;
    std::function<void (const Category&)> onCategorySelected;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeCategoryListBoxModel)
};

/** The list of presets under their "Factory" and "User" headings. A click on a row's star zone
    (between 85 % and 95 % of its width) stars or unstars the preset; a click elsewhere asks to
    load it. */
class RemakePresetListBoxModel : public juce::ListBoxModel
{
public:
    explicit RemakePresetListBoxModel (std::vector<Preset>& rows);

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    /** What a click at x on a row of this width does: the star zone lies strictly between 85 %
        and 95 % of the width (x rounded to whole pixels first). */
    static bool isInStarZone (float x, int rowWidth);

    static constexpr float headingFontHeight = 20.0f;
    static constexpr float fontHeight = 17.08f;

    std::function<void (const Preset&)> onFavoriteToggled;
    juce::Font regularFont, boldFont;
    std::unique_ptr<juce::Drawable> filledStar, emptyStar;
    std::vector<Preset>& rows;
    std::function<void (const Preset&)> onPresetSelected;

    /** The list's selection changed, by a click, a key or a call. */
    std::function<void()> onSelectionChanged;

    void selectedRowsChanged (int lastRowSelected) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakePresetListBoxModel)
};

//==============================================================================
/**
    The preset browser on the left of the expanded view (300 x 700 design pixels). Four buttons
    choose what it lists: "All" presets, presets by "Type", by "Genre", or the "Favorites". Type
    and Genre show their categories under the buttons, and choosing one fills the preset list
    below; a splitter on the list's top edge shares the height between the two lists (the
    categories get 80 to 300 pixels). The preset list shows the factory presets under
    "Factory" and the user presets under "User", in the presets menus' folder-first order
    (sub-folders are walked where they come), each with its star. A click on a row loads the
    preset (also the current one again, from the file); a click on its star zone stars or
    unstars it. The loaded preset's row is the highlighted (selected) one, however the preset
    was loaded (here, on the preset bar, by a host's restore): a click that loads nothing (a
    star, a heading) or a key does not move the highlight, and a preset that the list does not
    show (Init, or one outside the chosen category) leaves no row highlighted. The list is not
    scrolled to it.

    Every mode change and category choice walks both preset folders again, so the browser
    shows what is on disk at that moment; so does every change of the presets that the model
    reports (a save, rename, delete or import), which keeps the chosen category and where
    both lists are scrolled to. Types come from each preset's "tag" attribute and genres from
    its "genre" attribute, comma-separated lists of names (compared exactly).

    Favourites are kept per user (getFavoritesFile): stars are a personal choice, like the GUI
    size in the settings file, and the shared presets folder is not writable by every user.
    Each change is written at once, merged with what other editors wrote (PresetFavorites); a
    write that fails is reported in a warning, and tried again at the next change and when the
    panel closes.

    Message thread only; a preset loaded on another thread is handed to the message thread.
*/
class RemakePresetManagerComponent : public VDQComponentBase,
                                     public juce::ComponentListener,
                                     public juce::PresetManagerModel::Listener
{
public:
    explicit RemakePresetManagerComponent (juce::PresetManagerModel& model);
    ~RemakePresetManagerComponent() override;

    //==============================================================================
    void showAllPresets();
    void showTypeCategories();
    void showGenreCategories();
    void showFavorites();
    void showPresetsOfType (const juce::String& type);
    void showPresetsOfGenre (const juce::String& genre);

    /** Stars or unstars a listed preset, as a click on its star does. */
    void toggleFavorite (int row);

    /** The favourites as read when the panel opened, with the changes since. */
    juce::StringArray loadFavorites();

    /** Writes the favourites when they changed (merged with the file's present content);
        reports a failure in a warning when asked to. Returns whether all is written. */
    bool saveFavorites (bool reportFailure);

    /** The shared presets folder (<common application data>/<maker>/<product>/Presets). */
    juce::File getPresetsFolder() const;

    /** Where this user's favourites are kept: "favorites" in the per-user data folder of the
        same maker and product (<user application data>/<maker>/<product>/favorites). */
    juce::File getFavoritesFile() const;

    //==============================================================================
    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    void currentPresetChanged (juce::String presetPath) override;
    void presetListChanged() override;

    // clang-format off
    int getMode() const noexcept                                  { return mode; }
    float getCategoryHeight() const noexcept                      { return categoryHeight; }
    const std::vector<Category>& getCategories() const noexcept   { return categories; }
    const std::vector<Preset>& getRows() const noexcept           { return rows; }
    const juce::StringArray& getFavorites() const noexcept        { return favorites.getPaths(); }
    // clang-format on

    static constexpr int designWidth = 300;
    static constexpr int designHeight = 700;
    static constexpr int rowHeight = 38;
    static constexpr int buttonsHeight = 50;
    static constexpr int listTop = 58;
    static constexpr float minimumCategoryHeight = 80.0f;
    static constexpr float maximumCategoryHeight = 300.0f;

    enum Mode
    {
        allMode = 0,
        typeMode = 1,
        genreMode = 2,
        favoritesMode = 3
    };

    int mode = allMode;
    juce::Colour scrollThumbColour { 0xff94959f };
    juce::Colour scrollTrackColour { 0xff32343b };
    juce::PresetManagerModel& model;
    juce::Font font;
    ProductImageComponent background;

private:
    /** The handle on the preset list's top edge: drawn only while the mouse is on it. */
    class Splitter : public juce::ResizableEdgeComponent
    {
    public:
        explicit Splitter (juce::Component& list);
        void paint (juce::Graphics&) override;
    };

    using PresetFilter = std::function<bool (const juce::File&)>;

    void fillPresetList (const PresetFilter& matches);
    void followPresetList();
    void followLoadedPreset (const juce::String& presetPath);
    void showLoadedPreset();
    void addPresetsOf (const juce::File& folder, const PresetFilter& matches);
    void gatherCategories (const std::function<juce::String (const juce::File&)>& readCategory, bool byGenre);
    void forEachPreset (const juce::File& folder, const std::function<void (const juce::File&)>& visit) const;
    void styleList (juce::ListBox& list);
    void refreshStars();

    PresetFavorites favorites;
    std::vector<Category> categories;
    std::vector<Preset> rows;
    PresetFilter shownPresets; // what the preset list was last filled with

    // The preset that the model last reported loaded. Kept here: the model names its new
    // current preset only after telling its listeners.
    juce::String loadedPresetPath;
    float categoryHeight = 150.0f;

public:
    std::unique_ptr<RemakeCategoryListBoxModel> categoryModel;
    std::unique_ptr<RemakePresetListBoxModel> presetModel;
    RemakeLookAndFeel buttonLookAndFeel;
    juce::TextButton allButton, typeButton, genreButton, favoritesButton;
    std::unique_ptr<juce::ResizableEdgeComponent> splitter;
    juce::ListBox categoryList, presetList;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakePresetManagerComponent)
};

} // namespace halvorand::gui
