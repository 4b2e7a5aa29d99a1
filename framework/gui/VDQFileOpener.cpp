#include "VDQFileOpener.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>

namespace VDQ
{

namespace
{
FileOpener* installedDefault = nullptr;
}

FileOpener& FileOpener::getDefault()
{
    if (installedDefault != nullptr)
        return *installedDefault;

    static SystemFileOpener system;
    return system;
}

FileOpener::ScopedDefault::ScopedDefault (FileOpener& opener)
    : previous (installedDefault)
{
    installedDefault = &opener;
}

FileOpener::ScopedDefault::~ScopedDefault()
{
    installedDefault = previous;
}

//==============================================================================
/** One file handed to the launcher: started and watched on a thread of its own, so that the
    message thread neither forks nor waits; the outcome is posted to the message thread. */
class SystemFileOpener::Launch : private juce::Thread
{
public:
    Launch (const juce::File& fileToOpen, std::function<void (bool)> outcome)
        : juce::Thread ("File opener"), file (fileToOpen), onOutcome (std::move (outcome))
    {
        startThread();
    }

    ~Launch() override { stopThread (2000); }

    bool hasEnded() const noexcept { return ended; }

private:
    void run() override
    {
        const auto opened = launch();

        if (! threadShouldExit())
            juce::MessageManager::callAsync ([callback = std::move (onOutcome), opened] {
                if (callback != nullptr)
                    callback (opened);
            });

        ended = true;
    }

    bool launch()
    {
#if JUCE_LINUX || JUCE_BSD
        juce::ChildProcess launcher;

        // Its output goes nowhere: nothing reads it, and a full pipe would stall it.
        if (! launcher.start (juce::StringArray { "xdg-open", file.getFullPathName() }, 0))
            return false;

        const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) launchWatchMs;

        while (launcher.isRunning())
        {
            if (threadShouldExit() || juce::Time::getMillisecondCounter() >= giveUp)
                return true;

            wait (20);
        }

        // A launcher that could not be run exits with 255; xdg-open itself with 1 to 4 when it
        // finds no program for the file or the program fails.
        return launcher.getExitCode() == 0;
#else
        return file.startAsProcess();
#endif
    }

    const juce::File file;
    std::function<void (bool)> onOutcome;
    std::atomic<bool> ended { false };
};

SystemFileOpener::SystemFileOpener() = default;
SystemFileOpener::~SystemFileOpener() = default;

void SystemFileOpener::open (const juce::File& file, std::function<void (bool opened)> onOutcome)
{
    launches.erase (std::remove_if (launches.begin(), launches.end(), [] (const auto& launch) { return launch->hasEnded(); }),
                    launches.end());

    launches.push_back (std::make_unique<Launch> (file, std::move (onOutcome)));
}

} // namespace VDQ
