#pragma once

#include "OnScreenWatcher.h"
#include "PresetMenuSupport.h"
#include "VDQButtons.h"
#include "VDQComponentBase.h"
#include "VDQLookAndFeel.h"
#include "framework/core/PresetManagerModel.h"
#include "framework/core/VDQMidiMappingsModel.h"

#include <functional>
#include <memory>

/**
    A bar of three parts: a left arrow, the preset name and a right arrow. It knows nothing of
    presets: it reports clicks on the arrows, presses on the name and a confirmed edit of the
    name (Return with a changed text; Escape and a focus loss discard it), and shows whatever
    name it is given.

    Message thread only.
*/
class PresetSelectionComponent : public VDQComponentBase,
                                 public juce::Button::Listener,
                                 public juce::Label::Listener
{
public:
    PresetSelectionComponent();
    ~PresetSelectionComponent() override;

    /** Shows a name (and its tooltip); reports no edit. */
    void setPresetName (const juce::String& name);

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override {}

    std::function<void()> onPreviousClicked;
    std::function<void()> onNextClicked;
    std::function<void (const juce::MouseEvent&)> onNameMouseDown;
    std::function<void (juce::String)> onNameEdited;
    float arrowWidthScale = 1.0f;
    VDQ::PopupMenuLookAndFeel lookAndFeel;
    juce::Label nameLabel;
    std::unique_ptr<VDQArrowButton> previousButton;
    std::unique_ptr<VDQArrowButton> nextButton;

private:
    bool settingName = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelectionComponent)
};

//==============================================================================
/**
    The framework's preset menu: a selection bar that follows the preset model (the current
    name, in italics while the preset is modified), a popup menu of commands and of every
    preset in the Factory, collaborators, Community and User folders, previous and next
    without wrap-around, a right-click "MIDI learn..." entry for the current preset, the
    rename of the current preset from its name, and the preset dialogs: load, delete, import
    (chosen files or a whole folder), export, save as and overwrite.

    Menus, alerts, choosers and warnings go through the dialog service, so every dialog
    answers later: a menu's answer refers to the presets as they were listed when it opened,
    a question about the current preset is acted on only while that preset is still the
    current one, and nothing is answered once this component is gone. Names typed into a
    dialog pass the preset model's checks before anything is written; every refusal and every
    failed write is reported with a warning that says why.

    The bar looks every 33 ms whether the preset is modified, while it lies in a window that
    can be seen (VDQ::OnScreenWatcher): elsewhere it shows nothing, and its timer would only
    wake the message thread; it looks at once when it comes into view.

    Message thread only; a preset change reported on another thread is handed to the message
    thread.
*/
class PresetMenuComponent : public VDQComponentBase,
                            public juce::Button::Listener,
                            public juce::PresetManagerModel::Listener,
                            public juce::Timer
{
public:
    PresetMenuComponent (juce::PreseteableProcessor* processor, juce::PresetManagerModel& model);
    ~PresetMenuComponent() override;

    void rebuildMenu();
    void showMainMenu();

    /** What a choice from the main menu does; itemsShown are the presets the menu listed. */
    void handleMainMenuResult (int result, const juce::Array<PresetMenuEntry>& itemsShown);

    void selectPreviousPreset();
    void selectNextPreset();
    void handleNameMouseDown (const juce::MouseEvent&);
    void showMidiLearnMenu (juce::String title, juce::VDQMidiMapping mapping);

    /** The id of the last entry with exactly this path; -1 when none. */
    int findItemId (juce::String path) const;

    void addFolderToMenu (juce::File folder, juce::PopupMenu& menu);
    void addPresetItem (juce::File file, juce::PopupMenu& menu);
    void updateModifiedState();

    /** Renames the current preset to a name typed on the bar. An unchanged name does nothing;
        a factory preset, an unusable name or an existing target is refused with a warning
        that says why, and the bar shows the current name again. */
    void renameCurrentPreset (const juce::String& newName);

    /** Shows the presets folder in the system's file browser. */
    void openPresetFolder();

    //==============================================================================
    /** Asks before deleting the current preset, then loads the default preset (or, without
        one, the nearest other preset of the list) in its place. Factory presets and the
        default preset are refused. */
    void deleteCurrentPreset();

    /** Chooses a preset file and loads it (anything but a valid preset is ignored). */
    void showLoadDialog();

    /** Chooses a file and writes the current preset to it (see writePresetFile); an existing
        file is replaced only after a second question. */
    void showExportDialog();

    /** Chooses preset files to import (see importPresetFiles). */
    void showImportDialog();

    /** Chooses a folder and imports the preset files found anywhere below it. */
    void showImportFolderDialog();

    /** Asks for the bank to import into, then copies the valid preset files into it (or hands
        them to onImportFile). A file whose name is taken in the bank is skipped, never
        replaced. Reports how many were imported, skipped and refused. */
    void importPresetFiles (juce::Array<juce::File> files);

    /** Asks for a bank and a name and saves the current state as a new preset (see
        savePresetAs). */
    void showSaveAsDialog();

    /** Asks before overwriting the current preset's file with the current state. A factory
        preset is refused; the modified state is cleared only by a write that succeeded. */
    void confirmOverwriteCurrent();

    /** Asks whether an existing preset file may be replaced; onYes runs on "Yes" only. */
    void confirmOverwriteExisting (std::function<void()> onYes);

    /** Saves into the bank's folder (the user folder for an empty bank name) under the name,
        asking first when a preset of that name exists. Unusable names are refused. */
    void savePresetAs (juce::String bankName, juce::String presetName);

    /** Writes the processor's preset XML without "type" (given to onPresetXmlCreated first)
        to a file, then lists and loads it. A failed write shows the save warning and changes
        nothing. Returns whether the file was written. */
    bool writePresetFile (juce::File file);

    virtual void setMenuColours (juce::Colour accentColour, juce::Colour backgroundColour);
    void currentPresetChanged (juce::String presetPath) override;
    void timerCallback() override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}

    /** True for one of the six command ids. */
    bool isCommandId (int id) const noexcept;

    const juce::Array<PresetMenuEntry>& getPresetItems() const noexcept { return presetItems; }

    static constexpr int minimumMenuWidth = 195;
    static constexpr int timerIntervalMs = 33;

    std::function<void (juce::VDQMidiMapping)> onMidiLearn;
    std::function<void (juce::XmlElement*)> onPresetXmlCreated;
    std::function<void (juce::File source, juce::File destinationFolder)> onImportFile;
    int overwriteItemId = 1000;
    int saveAsItemId = 1001;
    int openFolderItemId = 1002;
    int importItemId = 1003;
    int exportItemId = 1004;
    int resetItemId = 1005;
    bool enableMidiLearnMenu = true;
    bool useDefaultLookAndFeel = false;
    bool sortFoldersFirst = true;
    bool showSaveItems = false;
    bool showFileItems = false;
    bool showFactoryPresets = true;
    bool showCommunityPresets = true;
    bool showCollaboratorPresets = false;
    bool overwriteInComponent = false;
    juce::Image presetItemImage;

protected:
    juce::PresetManagerModel& model;
    juce::PreseteableProcessor* processor;

public:
    std::unique_ptr<VDQ::PopupMenuLookAndFeel> menuLookAndFeel;
    std::unique_ptr<VDQ::PopupMenuLookAndFeel> comboLookAndFeel;
    std::unique_ptr<VDQ::PopupMenuLookAndFeel> dialogLookAndFeel;
    std::unique_ptr<PresetSelectionComponent> selectionBar;
    std::unique_ptr<juce::PopupMenu> mainMenu;
    std::unique_ptr<juce::PopupMenu> factoryMenu;
    std::unique_ptr<juce::PopupMenu> collaboratorsMenu;
    std::unique_ptr<juce::PopupMenu> communityMenu;
    std::unique_ptr<juce::PopupMenu> userMenu;

protected:
    juce::Array<PresetMenuEntry> presetItems;

private:
    int findItemIndex (const juce::String& path) const;
    void stepPreset (int delta);
    void applyPresetChange (const juce::String& presetPath);
    void deletePresetFile (const juce::File& file);
    juce::File findPresetToLoadInsteadOf (const juce::File& file) const;
    void importInto (const juce::String& bankName, const juce::Array<juce::File>& files);
    void overwritePreset (const juce::File& file);
    juce::LookAndFeel* dialogLook() const noexcept;
    juce::LookAndFeel* comboLook() const noexcept;
    void shownOrHidden (bool inWindow);

    VDQ::OnScreenWatcher onScreen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMenuComponent)
};
