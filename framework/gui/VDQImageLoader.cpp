/*
 * Looks up images by name for the look-and-feels: memory registered with addImage comes first, and
 * each registration's bytes are decoded at most once while JUCE's image cache still holds them; a
 * folder file is tried only when no registration matches.
 */
#include "VDQImageLoader.h"

#include <filesystem>

JUCE_IMPLEMENT_SINGLETON (VDQImageLoader)

VDQImageLoader::VDQImageLoader() = default;

VDQImageLoader::~VDQImageLoader()
{
    clearSingletonInstance();
}

void VDQImageLoader::addImage (const juce::String& name, const void* data, size_t numBytes)
{
    // A linear search by name; a repeated name takes over the existing entry, so each name is held
    // at most once.
    for (auto& entry : entries)
    {
        if (entry.name == name)
        {
            entry.data = data;
            entry.numBytes = numBytes;
            return;
        }
    }

    entries.push_back ({ name, data, numBytes });
}

juce::Image VDQImageLoader::getImage (const juce::String& name, const juce::String& folderPath)
{
    for (const auto& entry : entries)
    {
        if (entry.name != name)
            continue;

        // The cache key is the registered memory's address, so re-registering a name with other
        // memory gets a fresh decode instead of the old image.
        const auto hash = (juce::int64) (juce::pointer_sized_int) entry.data;
        auto image = juce::ImageCache::getFromHashCode (hash);

        if (! image.isValid())
        {
            image = juce::ImageFileFormat::loadFrom (entry.data, entry.numBytes);

            if (image.isValid())
                juce::ImageCache::addImageToCache (image, hash);
        }

        return image;
    }

    // An empty name or folder would resolve to the folder itself or the working directory, so
    // neither is looked up.
    if (folderPath.isEmpty() || name.isEmpty())
        return {};

    const auto file = juce::File (folderPath).getChildFile (name);

    // A pipe or a device can carry any name; reading one would block the message thread.
    std::error_code error;
    // An error from the check, such as a missing file, also makes is_regular_file false and gives
    // a null image.
    if (! std::filesystem::is_regular_file (std::filesystem::path (file.getFullPathName().toStdString()), error))
        return {};

    return juce::ImageCache::getFromFile (file);
}
