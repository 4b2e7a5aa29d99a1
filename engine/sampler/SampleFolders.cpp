/*
 * Finds the samples root folder inside the plugin's common data folder.
 */
#include "SampleFolders.h"

#include "framework/core/VDQDataFolders.h"

namespace halvorand
{

juce::File SampleFolders::getRoot()
{
    // The plugin's manufacturer and name select its common folder.
    return VDQ::DataFolders::getCommonFolder (JucePlugin_Manufacturer, JucePlugin_Name).getChildFile (rootName);
}

} // namespace halvorand
