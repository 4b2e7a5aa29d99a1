/*
 * Helpers that the preset menus share: they find and step between entries of a menu's preset list,
 * check the names typed into rename, save-as and bank boxes, and compose warning and report texts.
 * Each name check here goes through getFileNameProblem, so a refused name gets the same sentence
 * wherever it was typed. renameCurrentPreset and findSaveTarget trim the typed text first and then
 * ask the PresetManagerModel about files and folders. showPresetLoadDialog and makeBankField build
 * what the dialog service shows; the chooser's answer arrives later through a callback that loads
 * into the model.
 */
#include "PresetMenuSupport.h"

#include "PresetNameCheck.h"

namespace VDQ
{

const juce::String savePresetTitle ("Save preset");
const juce::String saveFailedMessage ("An error occured while saving your preset");
const juce::String firstBankName ("Bank 1");

int findPresetEntryIndex (const juce::Array<PresetMenuEntry>& items, const juce::String& path)
{
    // Walking backwards makes the first match the last entry with that path, so with duplicate
    // paths the later entry wins.
    for (int i = items.size(); --i >= 0;)
        if (items.getReference (i).path == path)
            return i;

    return -1;
}

juce::String getSteppedPresetPath (const juce::Array<PresetMenuEntry>& items, const juce::String& currentPath, int delta)
{
    const auto index = findPresetEntryIndex (items, currentPath);

    if (index < 0)
        return {};

    // Clamped, not wrapped: with 5 entries, index 4 and delta +1 give jlimit (0, 4, 5) = 4, so
    // stepping past either end returns the current path itself.
    return items.getReference (juce::jlimit (0, items.size() - 1, index + delta)).path;
}

juce::String renameCurrentPreset (juce::PresetManagerModel& model, const juce::String& typedName)
{
    const auto newName = typedName.trim();
    const auto current = model.getCurrentPresetFile();

    // The comparison uses the trimmed text, so typing " Bass " for a preset named "Bass" counts as
    // unchanged and touches no file.
    if (newName == current.getFileNameWithoutExtension())
        return {};

    if (model.isFactoryPreset (current))
        return "Factory presets cannot be renamed.";

    // The typed name is checked before the current file's existence, so a bad name is reported
    // even for a preset that has no file.
    if (const auto problem = getFileNameProblem (newName); problem.isNotEmpty())
        return problem;

    if (! current.existsAsFile())
        return "The current preset has no file that could be renamed.";

    // The sibling is built with the model's extension, so only a preset file of the same name and
    // extension blocks the rename.
    if (current.getSiblingFile (newName + "." + model.getFileExtension()).exists())
        return "A preset named \"" + newName + "\" already exists in this folder.";

    if (! model.renameCurrentPreset (newName))
        return "The preset could not be renamed.";

    return {};
}

juce::String getBankNameProblem (const juce::String& bankName)
{
    if (bankName.isEmpty())
        return {};

    const auto problem = getFileNameProblem (bankName);
    // The "Bank name: " prefix tells the user which of the dialog's fields was refused.
    return problem.isEmpty() ? juce::String() : "Bank name: " + problem;
}

SaveTarget findSaveTarget (const juce::PresetManagerModel& model, const juce::String& typedBankName, const juce::String& typedPresetName)
{
    const auto bankName = typedBankName.trim();
    const auto presetName = typedPresetName.trim();

    // The preset name is checked first, so when both names are bad only the preset name's problem
    // is reported.
    if (const auto problem = getFileNameProblem (presetName); problem.isNotEmpty())
        return { {}, "Preset name: " + problem };

    if (const auto problem = getBankNameProblem (bankName); problem.isNotEmpty())
        return { {}, problem };

    const auto file = model.getUserPresetFile (bankName, presetName);

    // A default File from the model counts as a refusal and gets a general reason.
    if (file == juce::File())
        return { {}, "The preset cannot be saved under this name." };

    return { file, {} };
}

juce::String describeImportResult (int imported, int skipped, int refused)
{
    // The imported count is always shown, even at 0; the other lines appear only when positive,
    // e.g. (2, 1, 0) gives "2 preset/s imported" plus one "1 skipped" line.
    auto text = juce::String (imported) + " preset/s imported";

    if (skipped > 0)
        text += "\n" + juce::String (skipped) + " skipped: a preset of that name is already in the bank";

    if (refused > 0)
        text += "\n" + juce::String (refused) + " failed: not a preset of this product, or the copy failed";

    return text;
}

void showPresetLoadDialog (juce::Component& owner, juce::PresetManagerModel& model)
{
    const FileChooserRequest request { "Load preset", model.getPresetsFolder(), "*." + model.getFileExtension(),
                                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, true };

    // The model is captured by reference, so the callback relies on it still existing when the
    // chooser answers.
    DialogService::getDefault().chooseFiles (owner, request, [&model] (const juce::Array<juce::File>& chosen) {
        // A cancelled chooser gives no file; the model loads nothing but a valid preset.
        model.loadPreset (chosen.isEmpty() ? juce::File() : chosen.getFirst(), false);
    });
}

AlertField makeBankField (const juce::PresetManagerModel& model, juce::LookAndFeel* look)
{
    AlertField field;
    field.kind = AlertField::Kind::comboBox;
    field.name = "bank_name";
    field.label = "Bank";
    field.items = model.getUserBankNames();
    // The first user bank is preselected; the box stays editable so a new bank name can be typed.
    field.text = field.items.isEmpty() ? firstBankName : field.items[0];
    field.editable = true;
    field.lookAndFeel = look;
    return field;
}

} // namespace VDQ
