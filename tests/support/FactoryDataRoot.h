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
    juce::File userSamples() const      { return samplesFolder().getChildFile ("User"); }
    // clang-format on

    /** The default sample's path as presets record it. */
    static constexpr const char* defaultSamplePath = "808s - Long/Vornalis - 808 Halves (C).wav";
};

} // namespace brolk::test
