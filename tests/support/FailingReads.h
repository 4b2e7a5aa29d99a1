#pragma once

#include <juce_core/juce_core.h>

namespace brolk::test
{

/**
    Makes the reads of one file fail from a byte on, as a bad sector or a network drive that
    drops does: while it exists, pread on any descriptor of that file (the same device and
    inode) delivers the bytes before that offset and fails with EIO at it. The test binary
    replaces pread to do it; a module that the binary loads reads through the replacement too
    when the binary exports it (see tests/CMakeLists.txt). One at a time.

        FailingReads failing (file, 4096);
        EXPECT_FALSE (readSampleFile (file, 48000.0, refusal).has_value());
*/
class FailingReads
{
public:
    FailingReads (const juce::File& file, juce::int64 fromByte);
    ~FailingReads();

    /** How many reads of the file have failed so far. */
    int failures() const noexcept;

    FailingReads (const FailingReads&) = delete;
    FailingReads& operator= (const FailingReads&) = delete;
};

} // namespace brolk::test
