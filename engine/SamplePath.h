#pragma once

#include <juce_core/juce_core.h>

/**
    The file a sample path from a preset, the host state or the editor names: absolute paths
    stand as they are, relative ones lie below <sampleRoot>/Factory, and a path saved on
    another machine is re-rooted into this machine's factory folder after "Factory/".
*/
juce::File resolveSamplePath (const juce::String& path, const juce::File& sampleRoot);
