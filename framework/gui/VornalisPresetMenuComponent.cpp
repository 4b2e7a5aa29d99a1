/*
 * Runs a preset bar over a preset model: a name label that opens a menu of the default, factory
 * and user presets, previous and next stepping, renaming by editing the label, and a save menu
 * that leads to the overwrite or save-as dialogs. rebuildMenu fills presetItems with one 1-based
 * id per menu entry, and the menu's answer, stepping and findItemId all read that list. Menus and
 * dialogs are answered later through callbacks, so each callback captures the values it needs when
 * it is asked. Model notifications update the name, and a timer polls the modified flag to switch
 * the name's font.
 */
#include "VornalisPresetMenuComponent.h"

#include "PresetFolderMenu.h"
#include "PresetOrdering.h"
#include "VDQDialogService.h"

namespace
{
VDQ::DialogService& dialogs()
{
    return VDQ::DialogService::getDefault();
}

// Given to the save dialog as the starting text and only choice of the Type and Genre boxes.
const juce::String allCategories ("All");
} // namespace

//==============================================================================
VornalisPresetMenuComponent::VornalisPresetMenuComponent (juce::PresetManagerModel& modelToUse)
    : model (modelToUse)
{
    // Registered first and removed first in the destructor, so no notification reaches a partly
    // built or partly destroyed bar.
    model.addListener (this);

    // Created once here; showSaveMenu clears and refills it each time it opens.
    saveMenu = std::make_unique<juce::PopupMenu>();

    loadButton = std::make_unique<VDQImageButton>();
    saveButton = std::make_unique<VDQImageButton>();

    // The buttons are listened to but never added as children here; a subclass places the ones it
    // wants.
    for (auto* button : { loadButton.get(), saveButton.get() })
    {
        button->addListener (this);
        button->setEnabled (true);
    }

    nameLabel.setText ("Default", juce::dontSendNotification);
    // Editing starts on a double-click, and a focus loss discards the edit; a single click goes to
    // mouseDown, which opens the menu.
    nameLabel.setEditable (false, true, true);
    nameLabel.addListener (this);
    // Nested events are included, so presses on the label reach mouseDown, which recognises them
    // by eventComponent.
    nameLabel.addMouseListener (this, true);
    nameLabel.setJustificationType (juce::Justification::left);
    nameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    nameLabel.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (nameLabel);

    previousButton = std::make_unique<VDQImageButton>();
    nextButton = std::make_unique<VDQImageButton>();

    for (auto* button : { previousButton.get(), nextButton.get() })
    {
        button->addListener (this);
        button->setEnabled (true);
    }

    mainMenu = std::make_unique<juce::PopupMenu>();
    factoryMenu = std::make_unique<juce::PopupMenu>();
    userMenu = std::make_unique<juce::PopupMenu>();

    // Built at construction so that stepping works before the menu is ever opened.
    rebuildMenu();
    showName (model.getCurrentPresetFile().getFileNameWithoutExtension());
    // The fonts are default-constructed until setNameFonts is called, and the timer does not run
    // before then.
    updateNameFont();
}

VornalisPresetMenuComponent::~VornalisPresetMenuComponent()
{
    model.removeListener (this);
    // Stopped before the menus and buttons go, so a late tick cannot touch a member that is being
    // destroyed.
    stopTimer();

    userMenu.reset();
    factoryMenu.reset();
    mainMenu.reset();
    presetItems.clear();

    // Listeners are removed before each button is destroyed.
    for (auto* button : { nextButton.get(), previousButton.get(), saveButton.get(), loadButton.get() })
        button->removeListener (this);

    nextButton.reset();
    previousButton.reset();
    saveButton.reset();
    loadButton.reset();

    nameLabel.removeMouseListener (this);
    nameLabel.removeListener (this);
    saveMenu.reset();
}

//==============================================================================
void VornalisPresetMenuComponent::buttonClicked (juce::Button* button)
{
    // A null target places the save menu at saveButton.
    if (button == saveButton.get())
        showSaveMenu (nullptr, (float) saveMenuMinimumWidth);
    else if (button == loadButton.get())
        showLoadDialog();
    else if (button == previousButton.get())
        loadPreviousPreset();
    else if (button == nextButton.get())
        loadNextPreset();
}

void VornalisPresetMenuComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &nameLabel)
        showPresetMenu();
}

void VornalisPresetMenuComponent::showPresetMenu()
{
    // Rebuilt so that the menu lists the folders as they are now and ticks the preset that is
    // current now.
    rebuildMenu();

    // The answer comes later: it is read against the list the user saw, even when the list is
    // rebuilt meanwhile.
    const auto shown = presetItems;
    const auto options = juce::PopupMenu::Options().withTargetComponent (&nameLabel).withMinimumWidth (presetMenuMinimumWidth);

    dialogs().showMenu (*this, *mainMenu, options, [this, shown] (int result) {
        for (const auto& entry : shown)
        {
            // Ids start at 1, so a dismissed menu (result 0) matches nothing and loads nothing.
            if (result != 0 && entry.itemId == result)
            {
                // The true flag differs from stepPreset's false: a preset picked from the menu is
                // loaded even when it is already current.
                model.loadPreset (juce::File (entry.path), true);
                return;
            }
        }
    });
}

//==============================================================================
void VornalisPresetMenuComponent::rebuildMenu()
{
    // Ids restart with each rebuild. For example, with a default preset file, 3 factory presets
    // and 2 user presets, the default preset gets id 1, the factory presets get 2–4 and the user
    // presets get 5–6.
    presetItems.clear();
    mainMenu->clear();
    factoryMenu->clear();
    userMenu->clear();

    const auto defaultPreset = model.getDefaultPresetFile();

    // The default preset is listed only when its file exists.
    if (defaultPreset.existsAsFile())
        addPresetItem (defaultPreset, *mainMenu);

    const auto presets = model.getPresetsFolder();
    addFolderToMenu (presets.getChildFile ("Factory"), *factoryMenu);
    addFolderToMenu (presets.getChildFile ("User"), *userMenu);

    // Both submenus are added even when a folder gives no entries.
    mainMenu->addSubMenu ("Factory Presets", *factoryMenu, true, nullptr, false);
    mainMenu->addSubMenu ("User Presets", *userMenu, true, nullptr, false);
}

void VornalisPresetMenuComponent::sortPresetFiles (juce::Array<juce::File>& files)
{
    sortPathsFoldersFirst (files, true);
}

void VornalisPresetMenuComponent::addFolderToMenu (juce::File folder, juce::PopupMenu& menu)
{
    // The helper gets two callbacks: one sorts each folder's files through the virtual
    // sortPresetFiles, and one adds each preset through addPresetItem, so every entry also gets
    // its id in presetItems.
    addPresetFolderToMenu (
        folder, menu, model, [this] (juce::Array<juce::File>& files) { sortPresetFiles (files); },
        [this] (const juce::File& file, juce::PopupMenu& m) { addPresetItem (file, m); });
}

void VornalisPresetMenuComponent::addPresetItem (juce::File file, juce::PopupMenu& menu)
{
    // The id is the entry's index plus one. For example, the third entry sits at index 2 and gets
    // id 3.
    const auto id = presetItems.size() + 1;
    presetItems.add ({ id, file.getFullPathName() });
    // The entry is ticked when the model reports this file as the current preset.
    menu.addItem (id, file.getFileNameWithoutExtension(), true, model.isCurrentPreset (file));
}

int VornalisPresetMenuComponent::findItemId (juce::String path) const
{
    const auto index = VDQ::findPresetEntryIndex (presetItems, path);
    // Gives -1 when no entry has this path.
    return index >= 0 ? presetItems.getReference (index).itemId : -1;
}

void VornalisPresetMenuComponent::stepPreset (int delta)
{
    // No wrap-around: at either end the step gives the current preset, which is not reloaded.
    const auto path = VDQ::getSteppedPresetPath (presetItems, model.getCurrentPresetFile().getFullPathName(), delta);

    if (path.isNotEmpty())
        model.loadPreset (juce::File (path), false);
}

void VornalisPresetMenuComponent::loadPreviousPreset()
{
    stepPreset (-1);
}

void VornalisPresetMenuComponent::loadNextPreset()
{
    stepPreset (1);
}

//==============================================================================
void VornalisPresetMenuComponent::currentPresetChanged (juce::String presetPath)
{
    // On the message thread the change is applied at once.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        applyPresetChange (presetPath);
        return;
    }

    // A load from another thread: the bar is touched on the message thread only, and only
    // while it exists.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<VornalisPresetMenuComponent> (this), presetPath] {
        // The SafePointer is null once the bar has been deleted, and then the queued change is
        // dropped.
        if (safeThis != nullptr)
            safeThis->applyPresetChange (presetPath);
    });
}

void VornalisPresetMenuComponent::applyPresetChange (const juce::String& presetPath)
{
    showName (juce::File (presetPath).getFileNameWithoutExtension());
    // A newly loaded preset is shown in the plain font; the next timer tick switches it if the
    // model reports it as modified.
    setNameFont (presetNameFont);
}

void VornalisPresetMenuComponent::showName (const juce::String& name)
{
    // A subclass may give the name less room than it needs: the tooltip shows it whole.
    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setTooltip (name);
}

void VornalisPresetMenuComponent::setNameFont (const juce::Font& font)
{
    // Set only on a change: the timer asks every 33 ms, and each set repaints the label.
    if (! (nameLabel.getFont() == font))
        nameLabel.setFont (font);
}

void VornalisPresetMenuComponent::setNameFonts (const juce::Font& plain, const juce::Font& modified)
{
    presetNameFont = plain;
    modifiedPresetNameFont = modified;
    updateNameFont();

    // With equal fonts the modified flag would change nothing, so the timer stops. The
    // isTimerRunning check keeps a running timer from being restarted.
    if (plain == modified)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (timerIntervalMs);
}

void VornalisPresetMenuComponent::updateNameFont()
{
    // A factory preset is never shown in the modified font, even when the model flags it as
    // modified.
    const auto modifiedUserPreset = model.isCurrentPresetModified() && ! model.isFactoryPreset (model.getCurrentPresetFile());
    setNameFont (modifiedUserPreset ? modifiedPresetNameFont : presetNameFont);
}

void VornalisPresetMenuComponent::timerCallback()
{
    updateNameFont();
}

void VornalisPresetMenuComponent::editorShown (juce::Label* label, juce::TextEditor&)
{
    if (label == &nameLabel)
        nameEditorOpen = true;
}

void VornalisPresetMenuComponent::editorHidden (juce::Label* label, juce::TextEditor&)
{
    if (label != &nameLabel)
        return;

    // The label reports a confirmed edit right after hiding its editor, in the same call.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<VornalisPresetMenuComponent> (this)] {
        if (safeThis != nullptr)
            safeThis->nameEditorOpen = false;
    });
}

void VornalisPresetMenuComponent::labelTextChanged (juce::Label* label)
{
    // The label reports a change of an edit only when it was confirmed with Return and the
    // text changed: Escape and a focus loss discard it.
    if (label == &nameLabel && nameEditorOpen)
    {
        // Cleared before renaming, so that a second text-change notification does not rename
        // again.
        nameEditorOpen = false;
        renameCurrentPreset (nameLabel.getText());
    }
}

void VornalisPresetMenuComponent::renameCurrentPreset (const juce::String& newName)
{
    // Read before the rename, so the label can go back to this name if the rename is refused.
    const auto currentName = model.getCurrentPresetFile().getFileNameWithoutExtension();
    const auto problem = VDQ::renameCurrentPreset (model, newName);

    if (problem.isEmpty())
        return; // renamed (the model has told its listeners the new name) or unchanged

    // The label still holds the refused text, so it is reset to the old name before the warning is
    // shown.
    showName (currentName);
    dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, "Rename preset", problem);
}

//==============================================================================
void VornalisPresetMenuComponent::showSaveMenu (juce::Component* target, float minimumWidth)
{
    saveMenu->clear();

    // Each item carries its own action, so showMenu is given an empty result callback.
    auto addItem = [this] (int id, const juce::String& text, std::function<void()> action) {
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        item.action = std::move (action);
        saveMenu->addItem (std::move (item));
    };

    // A factory preset gets no overwrite item.
    if (! model.isFactoryPreset (model.getCurrentPresetFile()))
        addItem (overwriteItemId, "Overwrite current preset", [this] { confirmOverwrite(); });

    addItem (saveAsItemId, "Save as new preset...", [this] { showSaveDialog(); });

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (target != nullptr ? target : saveButton.get())
                             .withMinimumWidth ((int) minimumWidth);

    dialogs().showMenu (*this, *saveMenu, options, {});
}

void VornalisPresetMenuComponent::showLoadDialog()
{
    VDQ::showPresetLoadDialog (*this, model);
}

VDQ::AlertRequest VornalisPresetMenuComponent::makeQuestion (const juce::String& message) const
{
    VDQ::AlertRequest request;
    request.title = "Overwrite preset";
    request.message = message;
    request.opaque = false;
    // "No" gives 0 and "Yes" gives 1; the callers act only on 1.
    request.withButton ("No", 0).withButton ("Yes", 1);

    // The question is centred on the parent when there is one.
    if (auto* parent = getParentComponent())
        request.centreAround = parent;

    return request;
}

void VornalisPresetMenuComponent::confirmOverwrite()
{
    // The file is captured now, so overwritePreset can check that it is still current when the
    // answer comes.
    const auto current = model.getCurrentPresetFile();

    dialogs().showAlert (*this, makeQuestion ("Are you sure you want to overwrite current preset?"),
                         [this, current] (const VDQ::AlertAnswer& answer) {
                             if (answer.result == 1)
                                 overwritePreset (current);
                         });
}

void VornalisPresetMenuComponent::overwritePreset (const juce::File& file)
{
    // The question was about this preset; another one that became current meanwhile is not
    // overwritten, and a factory preset never is.
    if (! model.isCurrentPreset (file))
        return;

    if (model.isFactoryPreset (file))
    {
        dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, VDQ::savePresetTitle, "Factory presets cannot be overwritten.");
        return;
    }

    // The model clears the modified flag only for a write that succeeded; after a failure the
    // name stays in the modified font.
    if (model.overwriteCurrentPreset())
        setNameFont (presetNameFont);
    else
        dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, VDQ::savePresetTitle, VDQ::saveFailedMessage);
}

void VornalisPresetMenuComponent::confirmOverwriteExisting (std::function<void()> onYes)
{
    dialogs().showAlert (*this, makeQuestion ("Are you sure you want to overwrite existing preset?"),
                         [onYes = std::move (onYes)] (const VDQ::AlertAnswer& answer) {
                             // A null onYes makes "Yes" do nothing.
                             if (answer.result == 1 && onYes != nullptr)
                                 onYes();
                         });
}

void VornalisPresetMenuComponent::showSaveDialog()
{
    VDQ::AlertRequest request;
    request.title = "New preset";
    request.opaque = false;

    if (showBankSelector)
        request.withField (VDQ::makeBankField (model));

    if (showTypeAndGenre)
    {
        request.withField ({ VDQ::AlertField::Kind::comboBox, "type_combobox", "Type", allCategories, { allCategories }, true, nullptr })
            .withField ({ VDQ::AlertField::Kind::comboBox, "genre_combobox", "Genre", allCategories, { allCategories }, true, nullptr });
    }

    // "Save" answers 1 and is also bound to Return; "Cancel" answers 0.
    request.withField ({ VDQ::AlertField::Kind::textEditor, "preset_name", "New preset name:", "New Preset", {}, true, nullptr })
        .withButton ("Cancel", 0)
        .withButton ("Save", 1, { juce::KeyPress (juce::KeyPress::returnKey) });

    // The name is what a user types first; the service gives it the focus once the window has
    // settled, and only if the window is still open then.
    request.focusField = "preset_name";
    request.focusDelayMs = nameFocusDelayMs;

    if (auto* parent = getParentComponent())
        request.centreAround = parent;

    // The switches are read when the dialog opens: the answer is read with the fields it had.
    const auto withBank = showBankSelector;
    const auto withTypeAndGenre = showTypeAndGenre;

    dialogs().showAlert (*this, request, [this, withBank, withTypeAndGenre] (const VDQ::AlertAnswer& answer) {
        // Cancel, or any answer other than "Save", saves nothing.
        if (answer.result != 1)
            return;

        savePresetAs (withBank ? answer.getField ("bank_name") : juce::String(), answer.getField ("preset_name"),
                      withTypeAndGenre ? answer.getField ("type_combobox") : juce::String(),
                      withTypeAndGenre ? answer.getField ("genre_combobox") : juce::String());
    });
}

void VornalisPresetMenuComponent::savePresetAs (juce::String bankName, juce::String presetName, juce::String type, juce::String genre)
{
    // findSaveTarget gives either a problem to report or the file to write.
    const auto target = VDQ::findSaveTarget (model, bankName, presetName);

    if (target.problem.isNotEmpty())
    {
        dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, VDQ::savePresetTitle, target.problem);
        return;
    }

    std::map<juce::String, juce::String> attributes;

    if (showTypeAndGenre)
    {
        attributes["tag"] = type;
        attributes["genre"] = genre;
    }

    // When the file already exists, the user is asked first. The file and attributes are captured
    // by value because the answer comes later.
    if (target.file.existsAsFile())
        confirmOverwriteExisting ([this, file = target.file, attributes] { writePreset (file, attributes); });
    else
        writePreset (target.file, attributes);
}

void VornalisPresetMenuComponent::writePreset (const juce::File& file, const std::map<juce::String, juce::String>& rootAttributes)
{
    // A folder of the preset's name is never replaced, even an empty one.
    if (file.isDirectory() || ! model.savePreset (file, rootAttributes))
    {
        dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, VDQ::savePresetTitle, VDQ::saveFailedMessage);
        return;
    }

    // The saved file becomes the current preset.
    model.loadPreset (file, false);

    // Saved over the current preset, the file now holds the current state: not loaded again,
    // but no longer modified either.
    if (model.isCurrentPreset (file))
    {
        model.setCurrentPresetModified (false);
        setNameFont (presetNameFont);
    }

    // Rebuilt so that the new file appears in the menu and can be reached by stepping.
    rebuildMenu();
}
