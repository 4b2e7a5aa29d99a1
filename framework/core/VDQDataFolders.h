#pragma once

#include <juce_core/juce_core.h>

namespace VDQ
{

/**
    The one place that decides where a plug-in of the framework keeps its data:

    - common:   <common application data>/<maker>/<product>   (presets, samples; shared by all users)
    - per-user: <user application data>/<maker>/<product>     (settings, live sets, MIDI mappings)

    When the environment variable VDQ_DATA_ROOT names an absolute folder, both move below it
    (<root>/common/<maker>/<product> and <root>/user/<maker>/<product>). Tests use this so that
    nothing touches the machine's real data folders.
*/
struct DataFolders
{
    static juce::File getCommonFolder (const juce::String& makerName, const juce::String& productName);
    static juce::File getUserFolder (const juce::String& makerName, const juce::String& productName);

    /** The name of the environment variable that moves both folders. */
    static constexpr const char* rootVariable = "VDQ_DATA_ROOT";
};

} // namespace VDQ
