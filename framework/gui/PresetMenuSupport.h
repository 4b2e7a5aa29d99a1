#pragma once

#include "VDQDialogService.h"
#include "framework/core/PresetManagerModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One preset of a menu: its item id and the full path of its file. */
struct PresetMenuEntry
{
    int itemId = 0;
    juce::String path;
};

/**
    What the framework's preset menus share: the step to a neighbouring preset, the checks of
    the names typed into their dialogs, and the texts of their warnings.

    Message thread only (the functions that touch files run where the dialogs run).
*/
namespace VDQ
{

/** The title and text of the warning after a preset could not be written. */
extern const juce::String savePresetTitle;
extern const juce::String saveFailedMessage;

/** The text a bank box starts with when there are no banks yet. */
extern const juce::String firstBankName;

/** The index of the last entry whose path is exactly path; -1 when none. */
int findPresetEntryIndex (const juce::Array<PresetMenuEntry>& items, const juce::String& path);

/**
    The path of the entry delta places away from the last entry whose path is exactly
    currentPath, clamped to the list (no wrap-around: at either end it is the current preset's
    own path again). Empty when the current preset is not in the list or the list is empty.
*/
juce::String getSteppedPresetPath (const juce::Array<PresetMenuEntry>& items, const juce::String& currentPath, int delta);

/**
    Gives the current preset a name typed by the user (without the blanks around it, as every
    name typed into a preset dialog). An unchanged name does nothing; a
    factory preset, a name that cannot be one entry of a folder, a preset without a file and
    an existing target are refused. Returns why the name was refused, or an empty text when
    the preset was renamed (the model has told its listeners) or the name was unchanged.
*/
juce::String renameCurrentPreset (juce::PresetManagerModel& model, const juce::String& newName);

/** Where a preset saved under a bank and a name goes, or why it cannot go anywhere. */
struct SaveTarget
{
    juce::File file;
    juce::String problem;
};

/**
    The file that "save as" with a typed bank and preset name writes: inside the bank's folder
    (the user folder for an empty bank name), which is created when missing. Both names are
    taken without the blanks around them. Names that cannot be one entry of a folder (an empty
    preset name among them) give no file and the reason, and create nothing.
*/
SaveTarget findSaveTarget (const juce::PresetManagerModel& model, const juce::String& bankName, const juce::String& presetName);

/** Why a typed bank name cannot be used, as a sentence that names the field; empty when it can
    (an empty bank name means the user folder itself). */
juce::String getBankNameProblem (const juce::String& bankName);

/** The text that reports an import: how many presets were imported, and (only when there were
    any) how many were skipped because the bank has a preset of that name and how many failed
    (not a preset of this product, or the copy failed), one line each. */
juce::String describeImportResult (int imported, int skipped, int refused);

/**
    The "Load preset" chooser of a preset menu, opened by owner in the presets folder: the
    chosen file is loaded when it is a valid preset (a cancelled chooser loads nothing). The
    answer comes only while owner exists.
*/
void showPresetLoadDialog (juce::Component& owner, juce::PresetManagerModel& model);

/**
    The editable "Bank" box of the save and import dialogs: the user banks, the first of them
    chosen, or firstBankName when there are none. A look that is not null is lent to the box.
*/
AlertField makeBankField (const juce::PresetManagerModel& model, juce::LookAndFeel* look = nullptr);

} // namespace VDQ
