#pragma once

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
/** One preset of a menu: its item id and the full path of its file. */
struct PresetMenuEntry
{
    int itemId = 0;
    juce::String path;
};

/**
    The framework's preset menu: a selection bar that follows the preset model (the current
    name, in italics while the preset is modified), a popup menu of commands and of every
    preset in the Factory, collaborators, Community and User folders, previous and next
    without wrap-around, a right-click "MIDI learn..." entry for the current preset, and the
    rename of the current preset from its name.

    Menus and warnings go through the dialog service; a menu's answer refers to the presets
    as they were listed when it opened.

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

    virtual void setMenuColours (juce::Colour accentColour, juce::Colour backgroundColour);
    void currentPresetChanged (juce::String presetPath) override;
    void timerCallback() override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}

    /** True for one of the six command ids. */
    bool isCommandId (int id) const noexcept;

    // clang-format off
    juce::PresetManagerModel& getModel() noexcept                   { return model; }
    const juce::Array<PresetMenuEntry>& getPresetItems() const noexcept { return presetItems; }
    // clang-format on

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMenuComponent)
};
