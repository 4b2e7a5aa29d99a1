#include "PresetManagerModel.h"
#include "VDQDataFolders.h"
#include "VDQXmlReading.h"

namespace juce
{

PresetManagerModel::PresetManagerModel (PreseteableProcessor& owner, String product, String maker)
    : productName (std::move (product)), makerName (std::move (maker)), processor (owner)
{
}

//==============================================================================
File PresetManagerModel::getPresetsFolder() const
{
    return VDQ::DataFolders::getCommonFolder (makerName, productName).getChildFile ("Presets");
}

// clang-format off
File PresetManagerModel::getFactoryPresetsFolder() const { return getPresetsFolder().getChildFile ("Factory"); }
File PresetManagerModel::getUserFolder() const           { return getPresetsFolder().getChildFile ("User"); }
// clang-format on

File PresetManagerModel::getDefaultPresetFile() const
{
    return getPresetsFolder().getChildFile (defaultPresetName + "." + fileExtension);
}

StringArray PresetManagerModel::getUserBankNames() const
{
    StringArray names;

    for (const auto& folder : getUserFolder().findChildFiles (File::findDirectories, false, "*"))
        names.add (folder.getFileName());

    // The file system gives no order; menus and dialogs must not shuffle between runs.
    names.sortNatural();
    return names;
}

bool PresetManagerModel::isSafeFileName (const String& name)
{
    return name.isNotEmpty()
           && name != "." && name != ".."
           && ! File::isAbsolutePath (name) // on Linux this includes names beginning with '~'
           && File::createLegalFileName (name) == name;
}

File PresetManagerModel::getUserBankFolder (const String& bankName) const
{
    const auto userFolder = getUserFolder();

    if (bankName.isNotEmpty() && ! isSafeFileName (bankName))
        return {};

    const auto folder = bankName.isEmpty() ? userFolder : userFolder.getChildFile (bankName);

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

File PresetManagerModel::getUserPresetFile (const String& bankName, const String& presetName) const
{
    if (! isSafeFileName (presetName))
        return {};

    const auto bank = getUserBankFolder (bankName);

    if (bank == File())
        return {};

    return bank.getChildFile (presetName + "." + fileExtension);
}

//==============================================================================
void PresetManagerModel::setCurrentPresetFile (const File& file)
{
    if (file.getFullPathName().isNotEmpty())
        currentPresetFile = file;
}

bool PresetManagerModel::isCurrentPreset (const File& file) const
{
    return file.getFullPathName() == currentPresetFile.getFullPathName();
}

std::unique_ptr<XmlElement> PresetManagerModel::parseIfPresetFile (const File& file) const
{
    if (! file.existsAsFile() || ! file.hasFileExtension (fileExtension))
        return {};

    return VDQ::parseCompleteXml (file);
}

bool PresetManagerModel::isValidPresetFile (const File& file) const
{
    const auto xml = parseIfPresetFile (file);
    return xml != nullptr && xml->getTagName() == processor.getPresetIdentifier();
}

bool PresetManagerModel::isFactoryPreset (const File& file) const
{
    const auto xml = parseIfPresetFile (file);
    return xml != nullptr && xml->getNumAttributes() > 0 && xml->getAttributeValue (0) == "factory";
}

//==============================================================================
void PresetManagerModel::loadPreset (const File& file, bool force)
{
    if (! isValidPresetFile (file))
        return;

    if (onPresetLoad)
        onPresetLoad (file);

    if (isCurrentPreset (file) && ! force)
        return;

    // The file may have changed since it was checked; a load that fails leaves all as it was.
    if (! processor.loadPresetFromFile (file, false))
        return;

    notifyListeners (file.getFullPathName());

    currentPresetFile = file;
    modified = false;
}

bool PresetManagerModel::savePreset (const File& file, const std::map<String, String>& rootAttributes)
{
    if (! file.isAChildOf (getPresetsFolder()))
        return false;

    const auto xml = processor.createPresetXml();

    if (xml == nullptr)
        return false;

    xml->removeAttribute ("type");

    for (const auto& [name, value] : rootAttributes)
        xml->setAttribute (name, value);

    return xml->writeTo (file);
}

bool PresetManagerModel::overwriteCurrentPreset()
{
    // Only a preset is overwritten: whatever else the current file might name stays untouched.
    if (! isValidPresetFile (currentPresetFile))
        return false;

    const auto xml = processor.createPresetXml();

    if (xml == nullptr || ! xml->writeTo (currentPresetFile))
        return false;

    modified = false;
    return true;
}

bool PresetManagerModel::renameCurrentPreset (const String& newName)
{
    const auto current = currentPresetFile;

    if (! current.existsAsFile() || ! isSafeFileName (newName))
        return false;

    const auto folder = current.getParentDirectory();
    const auto target = folder.getChildFile (newName + "." + fileExtension);

    // moveFileTo would delete an existing target: another preset must never be lost to a rename.
    if (target.exists() || ! target.isAChildOf (folder) || ! current.moveFileTo (target))
        return false;

    // The file holds the preset as last saved; the live parameters may hold unsaved edits,
    // so only the recorded path changes.
    const auto wasModified = isCurrentPresetModified();
    processor.loadPresetFromFile (target, true);
    currentPresetFile = target;
    modified = wasModified;

    notifyListeners (target.getFullPathName());
    return true;
}

void PresetManagerModel::notifyListeners (const String& presetPath)
{
    // In the order the listeners were added (JUCE's own call runs backwards). A listener may
    // remove itself or another one while being told: only those still registered are called.
    const auto snapshot = listeners.getListeners();

    for (auto* listener : snapshot)
        if (listeners.contains (listener))
            listener->currentPresetChanged (presetPath);
}

} // namespace juce
