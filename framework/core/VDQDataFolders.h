#pragma once

#include <juce_core/juce_core.h>

namespace VDQ
{

/**
    The one place that decides where a plug-in of the framework keeps its data:

    - common:       <common application data>/<maker>/<product>   (presets, samples; shared by all users)
    - per-user:     <user application data>/<maker>/<product>     (settings, live sets, MIDI mappings)
    - applications: <global applications>                         (below it the installed manual)

    When the environment variable VDQ_DATA_ROOT names an absolute folder, all three move below
    it (<root>/common/<maker>/<product>, <root>/user/<maker>/<product> and <root>/programs).
    Tests use this so that nothing touches the machine's real folders.
*/
struct DataFolders
{
    static juce::File getCommonFolder (const juce::String& makerName, const juce::String& productName);
    static juce::File getUserFolder (const juce::String& makerName, const juce::String& productName);

    /** The global applications folder (JUCE's, /usr on Linux); empty when it cannot be found. */
    static juce::File getApplicationsFolder();

    /** The name of the environment variable that moves the folders. */
    static constexpr const char* rootVariable = "VDQ_DATA_ROOT";
};

} // namespace VDQ
