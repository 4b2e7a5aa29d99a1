#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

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

    /** Opens the file with its associated program. The outcome comes on the message thread,
        later or at once: false when no program took the file (there is no launcher, or the
        launcher found no program for it). Whoever asked checks that it still exists. */
    virtual void open (const juce::File& file, std::function<void (bool opened)> onOutcome) = 0;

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

/**
    Opens files with xdg-open (found on the PATH), and learns its exit code on a thread of the
    opener's: JUCE's File::startAsProcess reports success as soon as it has forked a shell,
    whether or not xdg-open exists or finds a program. xdg-open may wait for the program it
    starts until the user closes it, so a launcher still running after launchWatchMs is taken
    to have opened the file, and is no longer watched. It runs in a shell that leaves at once,
    so that it is no child of the host's process: the system reaps it whenever it ends, and no
    thread waits for it (the module may be unloaded meanwhile). Shows files with
    juce::File::revealToUser.
*/
class SystemFileOpener : public FileOpener
{
public:
    /** watchMs: how long a launcher is watched (tests shorten it). */
    explicit SystemFileOpener (int watchMs = launchWatchMs);
    ~SystemFileOpener() override;

    void open (const juce::File& file, std::function<void (bool opened)> onOutcome) override;
    void reveal (const juce::File& fileOrFolder) override { fileOrFolder.revealToUser(); }

    static constexpr int launchWatchMs = 10000;

private:
    class Launch;

    const int watchMs;
    std::vector<std::unique_ptr<Launch>> launches;

    JUCE_DECLARE_NON_COPYABLE (SystemFileOpener)
};

} // namespace VDQ
