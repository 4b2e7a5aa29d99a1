/*
 * Turns a saved sample path into a file: absolute paths stay as they are, relative ones go below
 * Factory, and a missing path containing "Factory/" is re-rooted there.
 */
#include "SamplePath.h"

juce::File resolveSamplePath (const juce::String& path, const juce::File& sampleRoot)
{
    const auto factory = sampleRoot.getChildFile ("Factory");

    auto candidate = juce::File::isAbsolutePath (path) ? juce::File (path) : factory.getChildFile (path);

    if ((candidate.getFullPathName().isEmpty() || ! candidate.exists()) && path.contains ("Factory/"))
        candidate = factory.getChildFile (path.fromFirstOccurrenceOf ("Factory/", false, false));

    return candidate;
}
