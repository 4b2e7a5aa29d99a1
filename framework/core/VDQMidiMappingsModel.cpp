#include "VDQMidiMappingsModel.h"
#include "VDQDataFolders.h"

namespace juce
{

VDQMidiMappingsModel::VDQMidiMappingsModel (String product, String maker)
    : productName (std::move (product)), makerName (std::move (maker))
{
}

File VDQMidiMappingsModel::getDefaultFile() const
{
    return VDQ::DataFolders::getUserFolder (makerName, productName).getChildFile ("MIDI").getChildFile ("Default.vdqmidi");
}

File VDQMidiMappingsModel::getCurrentFile() const
{
    return currentFile == File() ? getDefaultFile() : currentFile;
}

} // namespace juce
