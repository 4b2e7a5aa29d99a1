#pragma once

#include "framework/core/VDQDataFolders.h"

// Points the plug-in's data folders (VDQ_DATA_ROOT) at a fresh temporary folder for the
// lifetime of the object, so each test starts without presets or samples of another test.
namespace brolk::test
{

class ScopedDataRoot
{
public:
    ScopedDataRoot();
    ~ScopedDataRoot();

    /** <root>/common/Vornalis/Vornalis Brolk */
    juce::File commonFolder() const;
    // clang-format off
    juce::File presetsFolder() const   { return commonFolder().getChildFile ("Presets"); }
    juce::File samplesFolder() const   { return commonFolder().getChildFile ("Samples"); }
    // clang-format on

    /** Writes text to a file below the root, creating its folders. */
    static juce::File writeText (const juce::File& file, const juce::String& text);

private:
    juce::File root;
    juce::String previous;
    bool hadPrevious = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedDataRoot)
};

} // namespace brolk::test
