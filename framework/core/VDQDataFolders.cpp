/*
 * Finds the common, per-user and applications folders: each sits below the absolute root named by
 * the environment variable when one is set, else at JUCE's special locations, with maker and
 * product as two nested folders.
 */
#include "VDQDataFolders.h"

namespace VDQ
{
namespace
{
juce::File overrideRoot()
{
    // A relative or empty value is ignored, and the empty File returned makes callers use the
    // system locations.
    const auto root = juce::SystemStats::getEnvironmentVariable (DataFolders::rootVariable, {});

    if (root.isNotEmpty() && juce::File::isAbsolutePath (root))
        return juce::File (root);

    return {};
}

juce::File productFolder (const juce::File& base, const juce::String& makerName, const juce::String& productName)
{
    // An empty base stays empty instead of gaining child names.
    if (base == juce::File())
        return {};

    // createLegalFileName drops characters such as slashes, so a name cannot add or escape a
    // folder level.
    return base.getChildFile (juce::File::createLegalFileName (makerName))
        .getChildFile (juce::File::createLegalFileName (productName));
}
}

juce::File DataFolders::getCommonFolder (const juce::String& makerName, const juce::String& productName)
{
    const auto root = overrideRoot();
    const auto base = root != juce::File() ? root.getChildFile ("common")
                                           : juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    return productFolder (base, makerName, productName);
}

juce::File DataFolders::getUserFolder (const juce::String& makerName, const juce::String& productName)
{
    const auto root = overrideRoot();
    const auto base = root != juce::File() ? root.getChildFile ("user")
                                           : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return productFolder (base, makerName, productName);
}

juce::File DataFolders::getApplicationsFolder()
{
    const auto root = overrideRoot();
    return root != juce::File() ? root.getChildFile ("programs") : juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
}

} // namespace VDQ
