#include "VDQFileOpener.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <utility>

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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
    Launch (const juce::File& fileToOpen, int watchMsToUse, std::function<void (bool)> outcome)
        : juce::Thread ("File opener"), file (fileToOpen), watchMs (watchMsToUse), onOutcome (std::move (outcome))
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
        const auto report = startLauncher();

        if (report < 0)
            return false;

        // Its exit code, or nothing before the watch ends: a launcher that is still running
        // then waits for the program it started, which has the file open.
        const auto code = readExitCode (report);
        ::close (report);
        return ! code.has_value() || *code == "0";
#else
        return file.startAsProcess();
#endif
    }

#if JUCE_LINUX || JUCE_BSD
    /** Starts xdg-open in a shell that leaves at once: it is then no child of the host's
        process (a launcher that ends after it is no longer watched would otherwise stay in
        the host's process table as a zombie, one for each file opened, until the host quits),
        and the system takes care of it however long it runs, also after the module has gone.
        The launcher's exit code comes back through a pipe, whose reading end is returned; -1
        when nothing could be started. */
    int startLauncher() const
    {
        int report[2] {};

        if (::pipe2 (report, O_CLOEXEC) != 0)
            return -1;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, report[1], 3);

        // Its output goes nowhere: nothing reads it, and a full pipe would stall it.
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

        // The host's thread may block or ignore signals that the shell's wait relies on.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t none, defaults;
        sigemptyset (&none);
        sigemptyset (&defaults);
        sigaddset (&defaults, SIGCHLD);
        sigaddset (&defaults, SIGPIPE);
        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setsigdefault (&attributes, &defaults);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        // A shell that cannot run xdg-open (none on the PATH) reports 127. Neither xdg-open nor
        // the program it starts keeps the pipe open.
        auto path = file.getFullPathName().toStdString();
        std::string shell ("sh"), command ("-c"), script ("( xdg-open \"$1\" 3>&-; echo $? >&3 ) &");
        char* const arguments[] { shell.data(), command.data(), script.data(), shell.data(), path.data(), nullptr };
        pid_t started = 0;
        const auto spawned = ::posix_spawn (&started, "/bin/sh", &actions, &attributes, arguments, environ) == 0;

        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);
        ::close (report[1]);

        if (! spawned)
        {
            ::close (report[0]);
            return -1;
        }

        // The shell leaves as soon as the launcher runs in the background.
        while (::waitpid (started, nullptr, 0) < 0 && errno == EINTR)
        {
        }

        return report[0];
    }

    /** The exit code that the launcher's shell writes to report, as text; nothing when the
        watch ends first (or the opener goes). */
    std::optional<std::string> readExitCode (int report)
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) watchMs;
        std::string code;

        while (! threadShouldExit())
        {
            const auto now = juce::Time::getMillisecondCounter();

            if (now >= giveUp)
                return std::nullopt;

            // In short waits, so that an opener that goes (the module unloads) is not held up.
            pollfd readable { report, POLLIN, 0 };

            if (::poll (&readable, 1, (int) juce::jmin ((juce::uint32) 20, giveUp - now)) <= 0)
                continue;

            char chunk[16];
            const auto got = ::read (report, chunk, sizeof (chunk));

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                return juce::String (code).trim().toStdString();

            code.append (chunk, (size_t) got);
        }

        return std::nullopt;
    }
#endif

    const juce::File file;
    const int watchMs;
    std::function<void (bool)> onOutcome;
    std::atomic<bool> ended { false };
};

SystemFileOpener::SystemFileOpener (int watchMsToUse)
    : watchMs (watchMsToUse)
{
}

SystemFileOpener::~SystemFileOpener() = default;

void SystemFileOpener::open (const juce::File& file, std::function<void (bool opened)> onOutcome)
{
    launches.erase (std::remove_if (launches.begin(), launches.end(), [] (const auto& launch) { return launch->hasEnded(); }),
                    launches.end());

    launches.push_back (std::make_unique<Launch> (file, watchMs, std::move (onOutcome)));
}

} // namespace VDQ
