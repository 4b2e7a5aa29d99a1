/*
 * Two components: a bar with previous and next arrows around an editable name label, and the
 * preset menu that owns the bar. The menu builds the popup menu of presets and commands and
 * carries out the commands through the shared dialog service. It rebuilds its list of preset items
 * (id and path) on each opening and each preset change, and menu answers, stepping and deletion
 * all look paths up in that list. Dialogs answer later through callbacks, so each callback checks
 * again that the preset it asked about is still the one to act on. An OnScreenWatcher keeps the
 * timer that shows the modified state running only while the component can be seen.
 */
#include "PresetMenuComponent.h"

#include "PresetFolderMenu.h"
#include "PresetOrdering.h"
#include "VDQDialogService.h"
#include "VDQFileOpener.h"
#include "framework/core/VDQFileChecks.h"

//==============================================================================
PresetSelectionComponent::PresetSelectionComponent()
{
    previousButton = std::make_unique<VDQArrowButton> ("previous", false, 0xffffffff, 0);
    // These fixed bounds hold only until resized lays the bar out with its grid.
    previousButton->setBounds (0, 0, 40, 56);
    previousButton->setClickingTogglesState (false);
    previousButton->addListener (this);
    previousButton->setLookAndFeel (&lookAndFeel);
    previousButton->setConnectedEdges (juce::Button::ConnectedOnRight);
    addAndMakeVisible (*previousButton);

    nameLabel.setFont (nameLabel.getFont().withHeight (32.0f));
    nameLabel.setBounds (40, 0, 390, 56);
    nameLabel.setText ("Default", juce::dontSendNotification);
    // Edited on a double click only, leaving a single click free to open the menu; losing focus
    // discards the edit.
    nameLabel.setEditable (false, true, true);
    nameLabel.addListener (this);
    // Listening to the label's children too, but mouseDown passes on only events whose component
    // is the label itself, so clicks inside the text editor during an edit are not passed on.
    nameLabel.addMouseListener (this, true);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::backgroundColourId,
                         juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    nameLabel.setColour (juce::Label::outlineColourId, juce::Colours::lightgrey.darker (0.4f));
    addAndMakeVisible (nameLabel);

    nextButton = std::make_unique<VDQArrowButton> ("next", true, 0xffffffff, 0);
    nextButton->setBounds (430, 0, 40, 56);
    nextButton->setClickingTogglesState (false);
    nextButton->addListener (this);
    nextButton->setLookAndFeel (&lookAndFeel);
    nextButton->setConnectedEdges (juce::Button::ConnectedOnLeft);
    addAndMakeVisible (*nextButton);
}

PresetSelectionComponent::~PresetSelectionComponent()
{
    nameLabel.removeMouseListener (this);
    nameLabel.removeListener (this);

    // Each button stops listening and stops pointing at the bar's look-and-feel before it is
    // destroyed.
    for (auto* button : { nextButton.get(), previousButton.get() })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }

    nextButton.reset();
    previousButton.reset();
}

void PresetSelectionComponent::setPresetName (const juce::String& name)
{
    // While settingName is set, labelTextChanged ignores the change the label reports for this
    // text, so a name set from outside never reaches onNameEdited.
    const juce::ScopedValueSetter<bool> setting (settingName, true);
    nameLabel.setText (name, juce::sendNotification);
    nameLabel.setTooltip (name);
}

void PresetSelectionComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &nameLabel && onNameMouseDown != nullptr)
        onNameMouseDown (e);
}

void PresetSelectionComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    // Each arrow is 10% of the width times arrowWidthScale: at 300 px wide and a scale of 1, 30 px
    // each, and the label takes the rest less two 1 px gaps.
    const auto arrowWidth = (int) ((float) getWidth() * 0.1f * arrowWidthScale);

    juce::Grid grid;
    grid.templateColumns = { Track (juce::Grid::Px (arrowWidth)), Track (juce::Grid::Fr (4)), Track (juce::Grid::Px (arrowWidth)) };
    grid.templateRows = { Track (juce::Grid::Fr (1)) };
    grid.columnGap = juce::Grid::Px (1);
    grid.rowGap = juce::Grid::Px (0);
    grid.items = { juce::GridItem (*previousButton), juce::GridItem (nameLabel), juce::GridItem (*nextButton) };
    grid.performLayout (getLocalBounds());

    // The font height follows the width: 20 px at 300 px wide, 30 px at 450.
    nameLabel.setFont (nameLabel.getFont().withHeight ((float) getWidth() * 20.0f / 300.0f));
}

void PresetSelectionComponent::buttonClicked (juce::Button* button)
{
    // A click with no handler set does nothing.
    if (button == previousButton.get() && onPreviousClicked != nullptr)
        onPreviousClicked();
    else if (button == nextButton.get() && onNextClicked != nullptr)
        onNextClicked();
}

void PresetSelectionComponent::labelTextChanged (juce::Label* label)
{
    // The label reports a change only for an edit confirmed with a changed text (Escape and a
    // focus loss discard it); names set from outside are not edits.
    if (label == &nameLabel && ! settingName && onNameEdited != nullptr)
        onNameEdited (nameLabel.getText());
}

//==============================================================================
PresetMenuComponent::PresetMenuComponent (juce::PreseteableProcessor* processorToUse, juce::PresetManagerModel& modelToUse)
    : model (modelToUse),
      processor (processorToUse),
      onScreen (*this, [this] (bool inWindow) { shownOrHidden (inWindow); })
{
    // The model reports preset changes through currentPresetChanged, possibly from another thread.
    model.addListener (this);

    menuLookAndFeel = std::make_unique<VDQ::PopupMenuLookAndFeel>();
    comboLookAndFeel = std::make_unique<VDQ::PopupMenuLookAndFeel>();
    dialogLookAndFeel = std::make_unique<VDQ::PopupMenuLookAndFeel>();
    selectionBar = std::make_unique<PresetSelectionComponent>();

    selectionBar->onPreviousClicked = [this] { selectPreviousPreset(); };
    selectionBar->onNextClicked = [this] { selectNextPreset(); };
    selectionBar->onNameMouseDown = [this] (const juce::MouseEvent& e) { handleNameMouseDown (e); };
    selectionBar->onNameEdited = [this] (juce::String name) { renameCurrentPreset (name); };
    addAndMakeVisible (*selectionBar);

    mainMenu = std::make_unique<juce::PopupMenu>();
    factoryMenu = std::make_unique<juce::PopupMenu>();
    collaboratorsMenu = std::make_unique<juce::PopupMenu>();
    communityMenu = std::make_unique<juce::PopupMenu>();
    userMenu = std::make_unique<juce::PopupMenu>();

    // Only the main menu gets the custom look-and-feel here, and only when useDefaultLookAndFeel
    // is false.
    if (! useDefaultLookAndFeel)
        mainMenu->setLookAndFeel (menuLookAndFeel.get());

    // The list is built once here, so stepping with the arrows works before the menu is first
    // opened.
    rebuildMenu();
    setDebugColour (juce::Colour (0xff5f9ea0));
    selectionBar->setPresetName (model.getCurrentPresetFile().getFileNameWithoutExtension());
    // Sets italic or plain at once rather than waiting for the first timer tick.
    updateModifiedState();
}

void PresetMenuComponent::shownOrHidden (bool inWindow)
{
    // While the component cannot be seen the timer is stopped. On return, the state is brought up
    // to date at once rather than after one period.
    if (! inWindow)
    {
        stopTimer();
        return;
    }

    updateModifiedState();
    startTimer (timerIntervalMs);
}

PresetMenuComponent::~PresetMenuComponent()
{
    model.removeListener (this);
    stopTimer();
    presetItems.clear();

    // The menus go before the look-and-feels, since the main menu may point at menuLookAndFeel.
    userMenu.reset();
    communityMenu.reset();
    collaboratorsMenu.reset();
    factoryMenu.reset();
    mainMenu.reset();
    selectionBar.reset();

    dialogLookAndFeel.reset();
    comboLookAndFeel.reset();
    menuLookAndFeel.reset();
}

//==============================================================================
bool PresetMenuComponent::isCommandId (int id) const noexcept
{
    // addPresetItem never hands out these ids to presets, and handleMainMenuResult uses this test
    // to stop after a command.
    return id == overwriteItemId || id == saveAsItemId || id == openFolderItemId || id == importItemId || id == exportItemId
           || id == resetItemId;
}

void PresetMenuComponent::rebuildMenu()
{
    // Ids restart at 1 on every rebuild, so an id means something only against the list it was
    // shown with (see showMainMenu).
    presetItems.clear();

    for (auto* menu : { mainMenu.get(), factoryMenu.get(), collaboratorsMenu.get(), communityMenu.get(), userMenu.get() })
        menu->clear();

    // Offered whatever the flags, always as the first item.
    mainMenu->addItem (resetItemId, "Reset All Parameters", true, false);
    mainMenu->addSeparator();

    if (showFileItems)
    {
        mainMenu->addItem (importItemId, "Import presets...");
        mainMenu->addItem (exportItemId, "Export current preset...");
        mainMenu->addItem (openFolderItemId, "Open preset folder");
        mainMenu->addSeparator();
    }

    if (showSaveItems)
    {
        // Enabled only for a modified preset that is not a factory preset.
        const auto canOverwrite = model.isCurrentPresetModified() && ! model.isFactoryPreset (model.getCurrentPresetFile());
        mainMenu->addItem (overwriteItemId, "Overwrite current preset", canOverwrite, false);
        mainMenu->addItem (saveAsItemId, "Save as new preset...");
        mainMenu->addSeparator();
    }

    const auto defaultPreset = model.getDefaultPresetFile();

    // The default preset comes first at the top level, so it takes the first id the list hands out
    // and is where stepping starts.
    if (defaultPreset.existsAsFile())
        addPresetItem (defaultPreset, *mainMenu);

    const auto presets = model.getPresetsFolder();
    const auto factory = presets.getChildFile ("Factory");
    const auto user = presets.getChildFile ("User");

    // All four folders are filled whether or not their sub-menus are shown below. Their presets
    // still get ids and are reached by stepping in this order: default, factory, collaborators,
    // community, user.
    addFolderToMenu (factory, *factoryMenu);
    addFolderToMenu (presets.getChildFile (model.getCollaboratorsFolderName()), *collaboratorsMenu);
    addFolderToMenu (presets.getChildFile ("VDQ Community"), *communityMenu);
    addFolderToMenu (user, *userMenu);

    const auto current = model.getCurrentPresetFile();

    // The factory and user sub-menus are ticked when the current preset lies below them; the
    // collaborators and community ones never are.
    if (showFactoryPresets)
        mainMenu->addSubMenu ("Factory Presets", *factoryMenu, true, nullptr, current.isAChildOf (factory));

    if (showCollaboratorPresets)
        mainMenu->addSubMenu ("VDQ Collaborators", *collaboratorsMenu, true, nullptr, false);

    if (showCommunityPresets)
        mainMenu->addSubMenu ("VDQ Community Presets", *communityMenu, true, nullptr, false);

    mainMenu->addSubMenu ("User Presets", *userMenu, true, nullptr, current.isAChildOf (user));
}

void PresetMenuComponent::addFolderToMenu (juce::File folder, juce::PopupMenu& menu)
{
    // The order is chosen per call from sortFoldersFirst, so a change of that flag takes effect at
    // the next rebuild.
    const auto sort = [this] (juce::Array<juce::File>& files) {
        if (sortFoldersFirst)
            sortPathsFoldersFirst (files, true);
        else
            sortPresetPaths (files);
    };

    // Each preset goes through addPresetItem, so its id and path join presetItems in the order the
    // menu shows them.
    addPresetFolderToMenu (folder, menu, model, sort, [this] (const juce::File& file, juce::PopupMenu& m) { addPresetItem (file, m); });
}

void PresetMenuComponent::addPresetItem (juce::File file, juce::PopupMenu& menu)
{
    // Ids follow the list (1, 2, ...) but skip the commands' ids, so that a long list never
    // turns a preset into a command.
    auto id = presetItems.isEmpty() ? 1 : presetItems.getLast().itemId + 1;

    // When the next id equals a command id it is moved past it, and the following preset continues
    // from the id this one got, so ids stay increasing along the list.
    while (isCommandId (id))
        ++id;

    // The path is kept as a string; every later lookup compares full path names.
    presetItems.add ({ id, file.getFullPathName() });

    // Ticked when the model names this file as the current preset.
    if (presetItemImage.isValid())
        menu.addItem (id, file.getFileNameWithoutExtension(), true, model.isCurrentPreset (file), presetItemImage);
    else
        menu.addItem (id, file.getFileNameWithoutExtension(), true, model.isCurrentPreset (file));
}

void PresetMenuComponent::showMainMenu()
{
    // Rebuilt before showing, so the ticks and the enabled state of the overwrite item match the
    // moment of opening.
    rebuildMenu();

    // The answer comes later: it is read against the list the user saw, even when a preset
    // change rebuilds the list meanwhile.
    const auto shown = presetItems;
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (minimumMenuWidth);

    // The copy is captured by value in the callback, so a rebuild before the answer does not
    // change what the result is matched against.
    VDQ::DialogService::getDefault().showMenu (*this, *mainMenu, options,
                                               [this, shown] (int result) { handleMainMenuResult (result, shown); });
}

void PresetMenuComponent::handleMainMenuResult (int result, const juce::Array<PresetMenuEntry>& itemsShown)
{
    // Zero means the menu was dismissed without a choice.
    if (result == 0)
        return;

    if (result == resetItemId)
    {
        // Reset loads the default preset with true as its second argument, as a preset picked from
        // the menu is loaded. Stepping, writing and the replacement after a delete pass false.
        model.loadPreset (model.getDefaultPresetFile(), true);
        return;
    }

    if (result == openFolderItemId)
        openPresetFolder();
    else if (result == overwriteItemId)
        confirmOverwriteCurrent();
    else if (result == saveAsItemId)
        showSaveAsDialog();
    else if (result == importItemId)
        showImportDialog();
    else if (result == exportItemId)
        showExportDialog();

    // After a command nothing else is done, even though no preset entry carries a command's id.
    if (isCommandId (result))
        return;

    for (const auto& entry : itemsShown)
    {
        // An id that no entry of the shown list carries loads nothing.
        if (entry.itemId == result)
        {
            model.loadPreset (juce::File (entry.path), true);
            return;
        }
    }
}

//==============================================================================
int PresetMenuComponent::findItemIndex (const juce::String& path) const
{
    return VDQ::findPresetEntryIndex (presetItems, path);
}

int PresetMenuComponent::findItemId (juce::String path) const
{
    const auto index = findItemIndex (path);
    // The id of the path in the current list, or -1 when the path is not in it.
    return index >= 0 ? presetItems.getReference (index).itemId : -1;
}

void PresetMenuComponent::stepPreset (int delta)
{
    // No wrap-around: at either end the step gives the current preset, which is not reloaded.
    const auto path = VDQ::getSteppedPresetPath (presetItems, model.getCurrentPresetFile().getFullPathName(), delta);

    // An empty path means there is nothing to load.
    if (path.isNotEmpty())
        model.loadPreset (juce::File (path), false);
}

void PresetMenuComponent::selectPreviousPreset()
{
    stepPreset (-1);
}

void PresetMenuComponent::selectNextPreset()
{
    stepPreset (1);
}

void PresetMenuComponent::handleNameMouseDown (const juce::MouseEvent& e)
{
    // A left click opens the main menu. A right click offers MIDI learn only when
    // enableMidiLearnMenu is set, and other buttons do nothing.
    if (e.mods.isLeftButtonDown())
    {
        showMainMenu();
        return;
    }

    if (e.mods.isRightButtonDown() && enableMidiLearnMenu)
    {
        const auto current = model.getCurrentPresetFile();

        // The mapping names the preset by the full path it has at the click. It is captured by
        // value in the menu callback, so a preset loaded before the answer does not change it.
        juce::VDQMidiMapping mapping;
        mapping.type = juce::VDQMidiMapping::presetType;
        mapping.signal = 0;
        mapping.data1 = current.getFullPathName();
        mapping.customValue = -1;
        mapping.number = -1;
        mapping.value = -1;
        mapping.isMomentary = false;

        showMidiLearnMenu ("Preset: " + current.getFileName(), mapping);
    }
}

void PresetMenuComponent::showMidiLearnMenu (juce::String title, juce::VDQMidiMapping mapping)
{
    // This id belongs to this small menu alone and is not compared with the main menu's ids.
    constexpr int midiLearnItemId = 1;

    juce::PopupMenu menu;

    if (! useDefaultLookAndFeel)
        menu.setLookAndFeel (menuLookAndFeel.get());

    menu.addSectionHeader (title);
    menu.addSeparator();
    menu.addItem (midiLearnItemId, "MIDI learn...");

    VDQ::DialogService::getDefault().showMenu (*this, menu, juce::PopupMenu::Options().withTargetComponent (this),
                                               [this, mapping] (int result) {
                                                   if (result == midiLearnItemId && onMidiLearn != nullptr)
                                                       onMidiLearn (mapping);
                                               });
}

//==============================================================================
void PresetMenuComponent::renameCurrentPreset (const juce::String& newName)
{
    const auto currentName = model.getCurrentPresetFile().getFileNameWithoutExtension();
    // An empty problem means the rename succeeded or the name was unchanged; any other text is
    // shown to the user.
    const auto problem = VDQ::renameCurrentPreset (model, newName);

    if (problem.isEmpty())
        return; // renamed (the model has told its listeners the new name) or unchanged

    // The label still shows the rejected name, so the old name is put back; setPresetName does not
    // call onNameEdited again.
    selectionBar->setPresetName (currentName);
    VDQ::DialogService::getDefault().showMessage (*this, juce::MessageBoxIconType::WarningIcon, "Rename preset", problem);
}

void PresetMenuComponent::openPresetFolder()
{
    VDQ::FileOpener::getDefault().reveal (model.getPresetsFolder());
}

void PresetMenuComponent::updateModifiedState()
{
    auto& label = selectionBar->nameLabel;
    const auto style = model.isCurrentPresetModified() ? juce::Font::italic : juce::Font::plain;

    // The font is replaced only when the style differs, so the timer's regular calls change
    // nothing while the state stays the same.
    if (label.getFont().getStyleFlags() != style)
        label.setFont (label.getFont().withStyle (style));
}

void PresetMenuComponent::currentPresetChanged (juce::String presetPath)
{
    // On the message thread the change is applied at once.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        applyPresetChange (presetPath);
        return;
    }

    // A load from another thread: the component is touched on the message thread only, and
    // only while it exists.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PresetMenuComponent> (this), presetPath] {
        // The SafePointer is null once the component is deleted, so a call that arrives late does
        // nothing; the path is copied into the call.
        if (safeThis != nullptr)
            safeThis->applyPresetChange (presetPath);
    });
}

void PresetMenuComponent::applyPresetChange (const juce::String& presetPath)
{
    selectionBar->setPresetName (juce::File (presetPath).getFileNameWithoutExtension());
    // Editing is set up again as in the bar's constructor, double click only and discarded on
    // focus loss.
    selectionBar->nameLabel.setEditable (false, true, true);
    // Rebuilt so the ticks and the stepping list follow the new current preset.
    rebuildMenu();
}

void PresetMenuComponent::timerCallback()
{
    // The modified state is polled, and only while the component can be seen (see shownOrHidden).
    updateModifiedState();
}

void PresetMenuComponent::setMenuColours (juce::Colour accent, juce::Colour background)
{
    selectionBar->lookAndFeel.setColour (juce::TextButton::buttonColourId, background);
    selectionBar->nameLabel.setColour (juce::Label::backgroundColourId, background);

    // The menu background is made partly transparent, at alpha 220 of 255.
    menuLookAndFeel->setColour (juce::PopupMenu::backgroundColourId, background.withAlpha ((juce::uint8) 0xdc));
    menuLookAndFeel->setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);

    comboLookAndFeel->setColour (juce::ComboBox::backgroundColourId, accent);
    comboLookAndFeel->setColour (juce::ComboBox::buttonColourId, accent);
    comboLookAndFeel->setColour (juce::PopupMenu::backgroundColourId, background);
    comboLookAndFeel->setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);

    dialogLookAndFeel->setColour (juce::AlertWindow::backgroundColourId, background);
    dialogLookAndFeel->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xffffffff));
    dialogLookAndFeel->setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
    dialogLookAndFeel->setColour (juce::TextEditor::backgroundColourId, accent);
    dialogLookAndFeel->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff969696));
    dialogLookAndFeel->setColour (juce::TextButton::buttonColourId, background);

    repaint();
}

void PresetMenuComponent::resized()
{
    // The menu font height is 5% of the width, e.g. 20 px at 400 px wide.
    menuLookAndFeel->menuFontHeight = (float) ((double) getWidth() * 0.05);

    using Track = juce::Grid::TrackInfo;
    const auto gap = (float) getWidth() * 0.012f;
    // The bar is inset by 0.7% of the width, truncated: at 400 px wide, 2.8 becomes 2 px on each
    // side.
    const auto inset = (int) ((double) getWidth() * 0.007);

    juce::Grid grid;
    grid.templateColumns = { Track (juce::Grid::Fr (4)) };
    grid.templateRows = { Track (juce::Grid::Fr (1)) };
    grid.columnGap = juce::Grid::Px (gap);
    grid.rowGap = juce::Grid::Px (gap);
    grid.items = { juce::GridItem (*selectionBar) };
    grid.performLayout (getLocalBounds().reduced (inset));
}

//==============================================================================
namespace
{
VDQ::DialogService& dialogs()
{
    return VDQ::DialogService::getDefault();
}

// Builds a No (result 0) and Yes (result 1) question; callers act only on 1. With returnMeansYes,
// the Return key answers Yes.
VDQ::AlertRequest question (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                            juce::LookAndFeel* look, bool returnMeansYes)
{
    VDQ::AlertRequest request;
    request.title = title;
    request.message = message;
    request.icon = icon;
    request.lookAndFeel = look;
    request.withButton ("No", 0);

    if (returnMeansYes)
        request.withButton ("Yes", 1, { juce::KeyPress (juce::KeyPress::returnKey) });
    else
        request.withButton ("Yes", 1);

    return request;
}

} // namespace

juce::LookAndFeel* PresetMenuComponent::dialogLook() const noexcept
{
    // Null under the default look, so the dialog service uses its own.
    return useDefaultLookAndFeel ? nullptr : dialogLookAndFeel.get();
}

juce::LookAndFeel* PresetMenuComponent::comboLook() const noexcept
{
    return useDefaultLookAndFeel ? nullptr : comboLookAndFeel.get();
}

void PresetMenuComponent::deleteCurrentPreset()
{
    const auto current = model.getCurrentPresetFile();

    // Checked before asking; deletePresetFile checks again once the answer comes.
    if (model.isFactoryPreset (current))
    {
        dialogs().showMessage (*this, juce::MessageBoxIconType::InfoIcon, "Delete preset", "You can't delete factory presets");
        return;
    }

    // The default preset is what a delete falls back to; it is never deleted itself.
    if (current == model.getDefaultPresetFile())
    {
        dialogs().showMessage (*this, juce::MessageBoxIconType::InfoIcon, "Delete preset", "You can't delete the default preset");
        return;
    }

    const auto request = question ("Delete preset", "Delete current preset?", juce::MessageBoxIconType::QuestionIcon, dialogLook(), false);

    // The preset is captured at the time of the question, so the answer applies to that file only.
    dialogs().showAlert (*this, request, [this, current] (const VDQ::AlertAnswer& answer) {
        if (answer.result == 1)
            deletePresetFile (current);
    });
}

juce::File PresetMenuComponent::findPresetToLoadInsteadOf (const juce::File& file) const
{
    const auto defaultPreset = model.getDefaultPresetFile();

    // The default preset is preferred whenever it is a valid preset other than the file being
    // deleted.
    if (defaultPreset != file && model.isValidPresetFile (defaultPreset))
        return defaultPreset;

    // Without a default preset, the nearest neighbour in the list: the next one, else the
    // one before.
    const auto index = findItemIndex (file.getFullPathName());

    // A file that is not in the list gets no replacement, so the delete is refused.
    if (index < 0)
        return {};

    // For index 2 in a list of five, the candidates come in the order 3, 1, 4, 0. Indexes outside
    // the list are skipped, and a stored path whose file is no longer a valid preset is passed
    // over.
    for (int distance = 1; distance < presetItems.size(); ++distance)
    {
        for (const auto candidateIndex : { index + distance, index - distance })
        {
            if (! juce::isPositiveAndBelow (candidateIndex, presetItems.size()))
                continue;

            const juce::File candidate (presetItems.getReference (candidateIndex).path);

            if (candidate != file && model.isValidPresetFile (candidate))
                return candidate;
        }
    }

    return {};
}

void PresetMenuComponent::deletePresetFile (const juce::File& file)
{
    // The question was about this preset: when another one has become current meanwhile, or
    // the file is no longer a preset that may be deleted, nothing is deleted.
    if (! model.isCurrentPreset (file) || model.isFactoryPreset (file) || ! model.isValidPresetFile (file)
        || file == model.getDefaultPresetFile())
        return;

    // The current preset must never name a missing file, so the preset that takes its place
    // is known before anything is deleted.
    const auto replacement = findPresetToLoadInsteadOf (file);

    // An empty File means no replacement was found.
    if (replacement == juce::File())
    {
        dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, "Delete preset",
                               "The preset was not deleted: there is no other preset to load in its place.");
        return;
    }

    // The file is deleted only once its replacement is known; if the delete fails, nothing is
    // loaded.
    if (! file.deleteFile())
    {
        dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, "Delete preset", "The preset could not be deleted.");
        return;
    }

    // The replacement is loaded first, then the list is rebuilt without the deleted file, then
    // listeners are told the list changed.
    model.loadPreset (replacement, false);
    rebuildMenu();
    model.notifyPresetListChanged();
}

void PresetMenuComponent::showLoadDialog()
{
    // The load dialog works on the model directly.
    VDQ::showPresetLoadDialog (*this, model);
}

void PresetMenuComponent::showExportDialog()
{
    const VDQ::FileChooserRequest request { "Export current preset", model.getPresetsFolder(), "*." + model.getFileExtension(),
                                            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                                | juce::FileBrowserComponent::warnAboutOverwriting,
                                            true };

    dialogs().chooseFiles (*this, request, [this] (const juce::Array<juce::File>& chosen) {
        // A name with nothing before its extension, such as only ".ext", is ignored like a cancel.
        if (chosen.isEmpty() || chosen.getFirst().getFileNameWithoutExtension().isEmpty())
            return;

        const auto file = chosen.getFirst();

        // Both paths go through writePresetFile, which also loads the written file as the current
        // preset.
        if (file.existsAsFile())
            confirmOverwriteExisting ([this, file] { writePresetFile (file); });
        else
            writePresetFile (file);
    });
}

void PresetMenuComponent::showImportDialog()
{
    const VDQ::FileChooserRequest request { "Import presets", model.getPresetsFolder(), "*." + model.getFileExtension(),
                                            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                                | juce::FileBrowserComponent::canSelectMultipleItems,
                                            true };

    dialogs().chooseFiles (*this, request, [this] (const juce::Array<juce::File>& chosen) {
        // A cancelled chooser gives an empty list and imports nothing.
        if (! chosen.isEmpty())
            importPresetFiles (chosen);
    });
}

void PresetMenuComponent::showImportFolderDialog()
{
    // clang-format off
    const VDQ::FileChooserRequest request { "Import presets", model.getPresetsFolder(), {},
                                            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                            true };
    // clang-format on

    dialogs().chooseFiles (*this, request, [this] (const juce::Array<juce::File>& chosen) {
        // Only the first choice is used, and it must be a folder.
        if (chosen.isEmpty() || ! chosen.getFirst().isDirectory())
            return;

        // Links that lead back up the tree are not followed, so the search always ends. The
        // extension may be written in any case, as the model reads it. The file system gives
        // no order; sorted, the same folder always imports the same way.
        juce::Array<juce::File> found;

        for (const auto& file : chosen.getFirst().findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles))
            if (file.hasFileExtension (model.getFileExtension()))
                found.add (file);

        // Sorting gives the bank dialog, and the copies, the same order each time for the same
        // folder.
        found.sort();

        if (! found.isEmpty())
            importPresetFiles (found);
    });
}

void PresetMenuComponent::importPresetFiles (juce::Array<juce::File> files)
{
    VDQ::AlertRequest request;
    request.title = "Import presets";
    request.withField (VDQ::makeBankField (model)).withButton ("Cancel", 0).withButton ("Import", 1);

    // The chosen files are copied into the callback and imported only on Import (1).
    dialogs().showAlert (*this, request, [this, files] (const VDQ::AlertAnswer& answer) {
        if (answer.result == 1)
            importInto (answer.getField ("bank_name"), files);
    });
}

void PresetMenuComponent::importInto (const juce::String& typedBankName, const juce::Array<juce::File>& files)
{
    // The bank name is trimmed before it is checked and used.
    const auto bankName = typedBankName.trim();

    if (const auto problem = VDQ::getBankNameProblem (bankName); problem.isNotEmpty())
    {
        dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, "Import presets", problem);
        return;
    }

    const auto bank = model.getUserBankFolder (bankName);

    // If the bank's folder is not a directory afterwards, the whole import stops before any file
    // is looked at.
    if (! bank.isDirectory())
    {
        dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, "Import presets", "The bank's folder could not be created.");
        return;
    }

    // Counts for the summary. Skipped means the target name was taken; refused means the file was
    // not a valid preset or the copy failed with no file or link at the target.
    int imported = 0, skipped = 0, refused = 0;

    for (const auto& file : files)
    {
        if (! model.isValidPresetFile (file))
        {
            ++refused;
            continue;
        }

        // When set, onImportFile does the import itself, and each call counts as imported without
        // a check.
        if (onImportFile != nullptr)
        {
            onImportFile (file, bank);
            ++imported;
            continue;
        }

        // Nothing in the bank is replaced: not another preset of the same name, nor a file
        // that is imported onto itself, nor a link that another user planted there (the bank
        // is shared), whether before this look or just before the copy: the copy itself
        // refuses a taken name.
        const auto target = bank.getChildFile (file.getFileName());

        if (VDQ::copyToNewFile (file, target))
            ++imported;
        else if (VDQ::existsOrIsALink (target))
            ++skipped;
        else
            ++refused;
    }

    // The menu is rebuilt even when nothing was imported; listeners are told only when something
    // was.
    rebuildMenu();

    if (imported > 0)
        model.notifyPresetListChanged();

    dialogs().showMessage (*this, juce::MessageBoxIconType::InfoIcon, "Import presets", VDQ::describeImportResult (imported, skipped, refused));
}

void PresetMenuComponent::showSaveAsDialog()
{
    VDQ::AlertRequest request;
    request.title = "New preset";
    request.lookAndFeel = dialogLook();
    // The preset name field starts as "New Preset", and Return confirms the save.
    request.withField (VDQ::makeBankField (model, comboLook()))
        .withField ({ VDQ::AlertField::Kind::textEditor, "preset_name", "Preset", "New Preset", {}, true, nullptr })
        .withButton ("Cancel", 0)
        .withButton ("Save", 1, { juce::KeyPress (juce::KeyPress::returnKey) });

    dialogs().showAlert (*this, request, [this] (const VDQ::AlertAnswer& answer) {
        if (answer.result == 1)
            savePresetAs (answer.getField ("bank_name"), answer.getField ("preset_name"));
    });
}

void PresetMenuComponent::savePresetAs (juce::String bankName, juce::String presetName)
{
    // findSaveTarget gives either a file to write or a problem to show, never both used.
    const auto target = VDQ::findSaveTarget (model, bankName, presetName);

    // A problem stops the save before any file is touched.
    if (target.problem.isNotEmpty())
    {
        dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, VDQ::savePresetTitle, target.problem);
        return;
    }

    // As for export, an existing file is overwritten only after the user confirms.
    if (target.file.existsAsFile())
        confirmOverwriteExisting ([this, file = target.file] { writePresetFile (file); });
    else
        writePresetFile (target.file);
}

void PresetMenuComponent::confirmOverwriteExisting (std::function<void()> onYes)
{
    const auto request = question ("New preset", "Overwrite existing preset?", juce::MessageBoxIconType::QuestionIcon, dialogLook(), false);

    // The action is moved into the callback and runs only on Yes.
    dialogs().showAlert (*this, request, [onYes = std::move (onYes)] (const VDQ::AlertAnswer& answer) {
        if (answer.result == 1 && onYes != nullptr)
            onYes();
    });
}

bool PresetMenuComponent::writePresetFile (juce::File file)
{
    auto written = false;

    // A folder is never replaced by a preset, even an empty one.
    if (auto xml = processor != nullptr ? processor->createPresetXml() : nullptr; xml != nullptr && ! file.isDirectory())
    {
        xml->removeAttribute ("type"); // a saved or exported preset is never a factory preset

        // The hook may change the XML before it is written.
        if (onPresetXmlCreated != nullptr)
            onPresetXmlCreated (xml.get());

        written = xml->writeTo (file);
    }

    // A null processor, no XML, a folder as target, or a failed write all end here without
    // touching the model.
    if (! written)
    {
        dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, VDQ::savePresetTitle, VDQ::saveFailedMessage);
        return false;
    }

    // The order matters: listeners are told, the menu is rebuilt so the new file has an id, and
    // only then is it loaded.
    model.notifyPresetListChanged();
    rebuildMenu();
    model.loadPreset (file, false);

    // Written over the current preset, the file now holds the current state: not loaded
    // again, but no longer modified either.
    if (model.isCurrentPreset (file))
        model.setCurrentPresetModified (false);

    return true;
}

void PresetMenuComponent::confirmOverwriteCurrent()
{
    const auto current = model.getCurrentPresetFile();
    // Only this question lets Return mean Yes, and it uses the default look rather than the dialog
    // look.
    const auto request = question ("Overwrite Preset", "Are you sure you want to overwrite current preset?", juce::MessageBoxIconType::NoIcon,
                                   nullptr, true);

    // The current preset is captured at the time of the question, and overwritePreset checks it
    // again.
    dialogs().showAlert (*this, request, [this, current] (const VDQ::AlertAnswer& answer) {
        if (answer.result == 1)
            overwritePreset (current);
    });
}

void PresetMenuComponent::overwritePreset (const juce::File& file)
{
    // The question was about this preset; another one that became current meanwhile is not
    // overwritten.
    if (! model.isCurrentPreset (file))
        return;

    if (model.isFactoryPreset (file))
    {
        dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, VDQ::savePresetTitle, "Factory presets cannot be overwritten.");
        return;
    }

    auto written = false;

    // Without overwriteInComponent the model writes the file. With it, this component writes the
    // processor's XML, but only into a file that is still a valid preset.
    if (! overwriteInComponent)
    {
        written = model.overwriteCurrentPreset();
    }
    else if (processor != nullptr && model.isValidPresetFile (file))
    {
        if (auto xml = processor->createPresetXml())
        {
            if (onPresetXmlCreated != nullptr)
                onPresetXmlCreated (xml.get());

            written = xml->writeTo (file);
        }

        // Only a successful write clears the modified mark on this path.
        if (written)
            model.setCurrentPresetModified (false);
    }

    // A failed write keeps the preset marked as modified: its changes are not in the file.
    if (! written)
        dialogs().showMessage (*this, juce::MessageBoxIconType::WarningIcon, VDQ::savePresetTitle, VDQ::saveFailedMessage);
}
