#pragma once

#include "ScopedDataRoot.h"

// A data folder with the committed factory presets and samples installed, as the install
// script leaves the machine's: a new processor starts with the factory preset and its 808.
namespace brolk::test
{

class FactoryDataRoot : public ScopedDataRoot
{
public:
    FactoryDataRoot();

    // clang-format off
    juce::File factoryPreset() const    { return presetsFolder().getChildFile ("Factory/808 - Halves.vornalis"); }
    juce::File factorySamples() const   { return samplesFolder().getChildFile ("Factory"); }
    juce::File userSamples() const      { return samplesFolder().getChildFile ("User"); }
    juce::File the808() const           { return factorySamples().getChildFile (defaultSamplePath); }
    // clang-format on

    /** A folder outside the sample folders, removed with the data folder. */
    juce::File elsewhere() const;

    /** The default sample's path as presets record it. */
    static constexpr const char* defaultSamplePath = "808s - Long/Vornalis - 808 Halves (C).wav";
};

} // namespace brolk::test
