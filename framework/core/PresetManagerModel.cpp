#include "PresetManagerModel.h"
#include "VDQDataFolders.h"

namespace juce
{

PresetManagerModel::PresetManagerModel (PreseteableProcessor& owner, String product, String maker)
    : productName (std::move (product)), makerName (std::move (maker)), processor (owner)
{
}

File PresetManagerModel::getPresetsFolder() const
{
    return VDQ::DataFolders::getCommonFolder (makerName, productName).getChildFile ("Presets");
}

File PresetManagerModel::getFactoryPresetsFolder() const { return getPresetsFolder().getChildFile ("Factory"); }
File PresetManagerModel::getUserFolder() const           { return getPresetsFolder().getChildFile ("User"); }

File PresetManagerModel::getDefaultPresetFile() const
{
    return getPresetsFolder().getChildFile (defaultPresetName + "." + fileExtension);
}

void PresetManagerModel::setCurrentPresetFile (const File& file)
{
    if (file.getFullPathName().isNotEmpty())
        currentPresetFile = file;
}

bool PresetManagerModel::isCurrentPreset (const File& file) const
{
    return file.getFullPathName() == currentPresetFile.getFullPathName();
}

bool PresetManagerModel::isValidPresetFile (const File& file) const
{
    if (! file.existsAsFile() || ! file.hasFileExtension (fileExtension))
        return false;

    const auto xml = XmlDocument::parse (file);
    return xml != nullptr && xml->getTagName() == processor.getPresetIdentifier();
}

void PresetManagerModel::loadPreset (const File& file, bool force)
{
    if (! isValidPresetFile (file))
        return;

    if (! force && isCurrentPreset (file) && ! isCurrentPresetModified())
        return;

    if (onPresetLoad)
        onPresetLoad (file);

    processor.loadPresetFromFile (file, false);
    currentPresetFile = file;
    listeners.call ([&file] (Listener& l) { l.currentPresetChanged (file.getFullPathName()); });
}

} // namespace juce
