#pragma once

#include <juce_core/juce_core.h>

namespace VDQ
{

/**
    How the GUI hands a file to the system: open it with the program the system associates
    with it, or show it (or a folder) in the system's file browser. The system's opener is the
    default; tests install one that records what would have been opened (ScopedDefault), so
    that nothing is launched.

    Message thread only.
*/
class FileOpener
{
public:
    virtual ~FileOpener() = default;

    /** Opens the file with its associated program; false when that could not be started. */
    virtual bool open (const juce::File& file) = 0;

    /** Shows the file or folder in the system's file browser. */
    virtual void reveal (const juce::File& fileOrFolder) = 0;

    /** The opener in use: the system's unless a ScopedDefault has replaced it. */
    static FileOpener& getDefault();

    /** Makes another opener the default for its lifetime. */
    class ScopedDefault
    {
    public:
        explicit ScopedDefault (FileOpener& opener);
        ~ScopedDefault();

    private:
        FileOpener* previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedDefault)
    };
};

/** juce::File::startAsProcess and juce::File::revealToUser. */
class SystemFileOpener : public FileOpener
{
public:
    // clang-format off
    bool open (const juce::File& file) override     { return file.startAsProcess(); }
    void reveal (const juce::File& fileOrFolder) override { fileOrFolder.revealToUser(); }
    // clang-format on
};

} // namespace VDQ
