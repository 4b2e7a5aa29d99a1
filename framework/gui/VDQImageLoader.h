#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The process-wide loader through which the framework's look-and-feels get their images:
    first from images registered in memory under a name, then from a file of that name in a
    folder the caller gives.

    getInstance() may be called from any thread (creation is guarded by a lock); everything
    else runs on the message thread.
*/
class VDQImageLoader : public juce::DeletedAtShutdown
{
public:
    VDQImageLoader();
    ~VDQImageLoader() override;

    JUCE_DECLARE_SINGLETON (VDQImageLoader, false)

    /** Registers an image file held in memory (for example embedded binary data) under a name.
        The memory is not copied: it must live as long as the loader. A second registration of
        the same name replaces the first. */
    void addImage (const juce::String& name, const void* data, size_t numBytes);

    /** The registered image of that name (decoded once, then served from JUCE's image cache),
        else the regular file of that name inside folderPath when the path is not empty, else a
        null image. */
    juce::Image getImage (const juce::String& name, const juce::String& folderPath);

private:
    struct Entry
    {
        juce::String name;
        const void* data = nullptr;
        size_t numBytes = 0;
    };

    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQImageLoader)
};
