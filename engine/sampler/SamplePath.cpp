#include "SamplePath.h"
#include "SampleFile.h"
#include "SampleFolders.h"

#include "framework/core/VDQFileChecks.h"

namespace
{
bool isOpenableAudioFile (const juce::File& file)
{
    if (file == juce::File() || ! file.hasFileExtension (halvorand::getSampleFileExtensions()))
        return false;

    // Devices and pipes exist and may carry any name: only a regular file is read.
    return VDQ::isRegularFile (file) && file.hasReadAccess();
}

/**
    Below folder by name, and still below it once every symbolic link is resolved. The samples
    folder and its Factory and User folders are the installer's and may themselves be links;
    what lies below them is checked against the deepest of them that the path names, since the
    User folder is writable by every local user, who could plant a link there that leads out.
*/
bool liesInside (const juce::File& file, const juce::File& folder, const juce::File& sampleRoot)
{
    if (folder == juce::File() || ! file.isAChildOf (folder))
        return false;

    return VDQ::resolvesInsideInstalled (file, folder, { sampleRoot.getChildFile ("Factory"), sampleRoot.getChildFile ("User") });
}

/** The file below folder that the text after marker names, when the path has that marker. */
juce::File reRooted (const juce::String& path, const juce::String& marker, const juce::File& folder, const juce::File& sampleRoot)
{
    if (! path.contains (marker))
        return {};

    const auto file = folder.getChildFile (path.fromFirstOccurrenceOf (marker, false, false));
    return liesInside (file, folder, sampleRoot) && isOpenableAudioFile (file) ? file : juce::File();
}
} // namespace

juce::File resolveSamplePath (const juce::String& rawPath, const juce::File& sampleRoot)
{
    const auto path = rawPath.replaceCharacter ('\\', '/').trim();

    if (path.isEmpty())
        return {};

    const auto factory = halvorand::SampleFolders::getFactory (sampleRoot);
    const auto user = halvorand::SampleFolders::getUser (sampleRoot);

    if (juce::File::isAbsolutePath (path))
    {
        if (const juce::File file (path); isOpenableAudioFile (file))
            return file;
    }
    else if (const auto file = factory.getChildFile (path); liesInside (file, sampleRoot, sampleRoot) && isOpenableAudioFile (file))
    {
        return file;
    }

    if (sampleRoot == juce::File())
        return {};

    // The samples folder's own sub-folders first: a user account or a pack folder that happens
    // to be called "User" or "Factory" further up the path must not win.
    using Folders = halvorand::SampleFolders;
    const auto below = [] (const char* name) { return juce::String (name) + "/"; };

    for (const auto& [marker, folder] : { std::pair { below (Folders::rootName) + below (Folders::factoryName), factory },
                                          std::pair { below (Folders::rootName) + below (Folders::userName), user },
                                          std::pair { below (Folders::factoryName), factory },
                                          std::pair { below (Folders::userName), user } })
        if (const auto file = reRooted (path, marker, folder, sampleRoot); file != juce::File())
            return file;

    return {};
}

juce::File namedSampleFile (const juce::String& rawPath, const juce::File& sampleRoot)
{
    const auto path = rawPath.replaceCharacter ('\\', '/').trim();

    if (path.isEmpty())
        return {};

    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path)
                                                        : halvorand::SampleFolders::getFactory (sampleRoot).getChildFile (path);

    if (! file.hasFileExtension (halvorand::getSampleFileExtensions()))
        return {};

    return juce::File::isAbsolutePath (path) || liesInside (file, sampleRoot, sampleRoot) ? file : juce::File();
}

juce::String getSamplePathRefusal (const juce::String& path, const juce::File& sampleRoot)
{
    const auto named = namedSampleFile (path, sampleRoot);

    if (named == juce::File())
        return juce::File::createFileWithoutCheckingPath (path.trim()).hasFileExtension (halvorand::getSampleFileExtensions())
                   ? "The sample lies outside the samples folder."
                   : "The sample cannot be read as audio.";

    if (! VDQ::isRegularFile (named))
        return named.exists() ? "The sample is not a regular file." : "The sample file does not exist.";

    return named.hasReadAccess() ? "The sample lies outside the samples folder." : "The sample cannot be read as audio.";
}
