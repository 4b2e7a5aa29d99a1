#pragma once

#include <juce_core/juce_core.h>

namespace halvorand
{

/**
    Where the instrument's samples lie, in one place:

        <common data>/Samples           the root (VDQ::DataFolders decides <common data>)
        <common data>/Samples/Factory   the samples that come with the instrument
        <common data>/Samples/User      the samples a user imports

    Relative sample paths (the default sample's, those in presets) are relative to the
    factory folder.
*/
struct SampleFolders
{
    static constexpr const char* rootName = "Samples";
    static constexpr const char* factoryName = "Factory";
    static constexpr const char* userName = "User";

    /** The sample every new instrument starts with, below the factory folder. */
    static constexpr const char* defaultSample = "808s - Long/Vornalis - 808 Halves (C).wav";

    /** Any thread. */
    static juce::File getRoot();

    // clang-format off
    static juce::File getFactory (const juce::File& root)  { return root.getChildFile (factoryName); }
    static juce::File getUser (const juce::File& root)     { return root.getChildFile (userName); }
    // clang-format on
};

} // namespace halvorand
