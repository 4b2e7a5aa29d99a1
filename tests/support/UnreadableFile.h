#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace brolk::test
{

/**
    Makes a file one that this user may not read, as another user's private file in a shared
    folder is, until it is made readable again or this goes: its mode becomes 0, and the
    calling thread gives up, for as long, the capabilities with which root reads any file
    whatever its mode (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH), so that the system answers
    root's open with EACCES as it answers a user's. Capabilities belong to a thread: whatever
    should be refused must read on the thread that made this.

        UnreadableFile locked (file);

        if (! locked.isUnreadable())
            GTEST_SKIP() << UnreadableFile::whyReadable;
*/
class UnreadableFile
{
public:
    explicit UnreadableFile (const juce::File& file);
    ~UnreadableFile();

    /** Whether opening the file for reading fails now with EACCES. */
    bool isUnreadable() const;

    /** The file may be read again (its mode as it was); the thread's capabilities stay given up. */
    void makeReadable();

    static constexpr const char* whyReadable = "this process reads the file whatever its mode (and cannot give up the capabilities that let it)";

    UnreadableFile (const UnreadableFile&) = delete;
    UnreadableFile& operator= (const UnreadableFile&) = delete;

private:
    const juce::File file;
    const unsigned int mode;
    std::uint32_t effectiveBefore = 0;
    bool capabilitiesDropped = false;
};

} // namespace brolk::test
