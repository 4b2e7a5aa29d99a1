#include "LiveModel.h"
#include "VDQDataFolders.h"

namespace juce
{

LiveModel::LiveModel (String defaultPreset, String product, String maker)
    : defaultPresetPath (std::move (defaultPreset)), productName (std::move (product)), makerName (std::move (maker))
{
}

File LiveModel::getDefaultFile() const
{
    return VDQ::DataFolders::getUserFolder (makerName, productName).getChildFile ("Live").getChildFile ("Default.vdqliveset");
}

File LiveModel::getCurrentFile() const
{
    return currentFile == File() ? getDefaultFile() : currentFile;
}

void LiveModel::loadFromFile (const File&) {}

void LiveModel::selectScene (int, int, bool) {}

} // namespace juce
