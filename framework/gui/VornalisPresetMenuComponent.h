#pragma once

#include "PresetMenuSupport.h"
#include "VDQButtons.h"
#include "VDQComponentBase.h"
#include "framework/core/PresetManagerModel.h"

#include <functional>
#include <map>
#include <memory>

/**
    The maker's preset bar, meant to be derived from. It shows the current preset's name
    (in the modified font while a user preset is modified, see setNameFonts), opens a menu of the default,
    factory and user presets when the name is pressed, steps to the previous or next preset
    without wrap-around, renames the current preset from an edit of its name, and offers a
    save menu ("Overwrite current preset", "Save as new preset...") whose "New preset" dialog
    asks for a bank, or for a Type and a Genre, as its switches say.

    It builds four image buttons (load, save, previous, next) and listens to them, but lays out
    nothing but the name: a subclass shows the buttons it wants where it wants them, and may
    change the order of each folder's entries (sortPresetFiles) and what a press on the name
    does (showPresetMenu).

    Menus and dialogs go through the dialog service and are answered later; nothing is
    answered once the bar is gone. The list of presets is the one of the last rebuildMenu: at
    construction, before the menu opens and after a save; a preset change does not rebuild
    it.

    Message thread only; a preset change reported on another thread is handed to the message
    thread.
*/
class VornalisPresetMenuComponent : public VDQComponentBase,
                                    public juce::Button::Listener,
                                    public juce::PresetManagerModel::Listener,
                                    public juce::Label::Listener,
                                    public juce::Timer
{
public:
    explicit VornalisPresetMenuComponent (juce::PresetManagerModel& model);
    ~VornalisPresetMenuComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override {}

    /** The order of a folder's entries in the menu: folders first, then natural name order. */
    virtual void sortPresetFiles (juce::Array<juce::File>& files);

    /** What a press on the name does: rebuilds the list and opens the preset menu at the name;
        a chosen preset is loaded even when it is the current one. */
    virtual void showPresetMenu();

    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void currentPresetChanged (juce::String presetPath) override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void timerCallback() override;

    //==============================================================================
    /** The save menu at target (at saveButton when null), at least minimumWidth pixels wide:
        "Overwrite current preset" unless the current preset is a factory preset, and "Save as
        new preset...". */
    void showSaveMenu (juce::Component* target, float minimumWidth);

    void loadPreviousPreset();
    void loadNextPreset();

    void rebuildMenu();
    void addFolderToMenu (juce::File folder, juce::PopupMenu& menu);
    void addPresetItem (juce::File file, juce::PopupMenu& menu);

    /** The id of the last entry with exactly this path; -1 when none. */
    int findItemId (juce::String path) const;

    /** The name's font: the modified font while a user preset is modified, otherwise the
        plain one. */
    void updateNameFont();

    /** The name's two fonts, and the name in the one it takes now. The 33 ms timer that
        follows the model's modified flag runs only while they differ: with one font for both,
        the flag changes nothing the bar shows. */
    void setNameFonts (const juce::Font& plain, const juce::Font& modified);

    /** Chooses a preset file and loads it (anything but a valid preset is ignored). */
    void showLoadDialog();

    /** The "New preset" dialog: a bank box when showBankSelector, Type and Genre boxes (both
        "All" to start with) when showTypeAndGenre, and the name, which gets the keyboard focus
        100 ms after the dialog opens. "Save" (or Return) saves with savePresetAs. */
    void showSaveDialog();

    /** Saves the current state into the bank's folder (the user folder for an empty bank name)
        under the name, with "tag" and "genre" set from type and genre when showTypeAndGenre.
        Asks first when a preset of that name exists; refuses unusable names with a warning
        that says why. A saved preset is loaded and listed; a failed write shows the save
        warning. */
    void savePresetAs (juce::String bankName, juce::String presetName, juce::String type, juce::String genre);

    /** Asks before overwriting the current preset's file; the name goes back to
        presetNameFont only when the write succeeded. */
    void confirmOverwrite();

    /** Asks whether an existing preset file may be replaced; onYes runs on "Yes" only. */
    void confirmOverwriteExisting (std::function<void()> onYes);

    /** Renames the current preset to a name typed on the bar (Return with a changed name; Escape
        and a focus loss discard the edit). A refused name is reported, and the bar shows the
        current name again. */
    void renameCurrentPreset (const juce::String& newName);

    const juce::Array<PresetMenuEntry>& getPresetItems() const noexcept { return presetItems; }

    static constexpr int timerIntervalMs = 33;
    static constexpr int presetMenuMinimumWidth = 175;
    static constexpr int saveMenuMinimumWidth = 195;
    static constexpr int nameFocusDelayMs = 100;

    /** The ids of the save menu's items. */
    static constexpr int overwriteItemId = 1;
    static constexpr int saveAsItemId = 2;

    std::unique_ptr<juce::PopupMenu> saveMenu;
    juce::Label nameLabel;
    std::unique_ptr<VDQImageButton> loadButton, saveButton, previousButton, nextButton;
    bool showBankSelector = true;
    bool showTypeAndGenre = false;

protected:
    juce::PresetManagerModel& model;
    juce::Array<PresetMenuEntry> presetItems;

public:
    std::unique_ptr<juce::PopupMenu> mainMenu, factoryMenu, userMenu;

private:
    void applyPresetChange (const juce::String& presetPath);
    void showName (const juce::String& name);
    void stepPreset (int delta);
    void setNameFont (const juce::Font& font);
    void writePreset (const juce::File& file, const std::map<juce::String, juce::String>& rootAttributes);
    void overwritePreset (const juce::File& file);
    VDQ::AlertRequest makeQuestion (const juce::String& message) const;

    /** Set while the user edits the name, so that only an edit renames (not a name a subclass
        sets with a notification). */
    bool nameEditorOpen = false;

    juce::Font presetNameFont, modifiedPresetNameFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornalisPresetMenuComponent)
};
