#include "Deadline.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brolk::test
{
namespace
{
/** The child ends without running its destructors: it removes the temporary folders that its
    test main and its test made (HOME's parent, the data folder) itself. */
void removeTheChildsFolders()
{
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);

    for (const auto& folder : { juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).getParentDirectory(),
                                juce::File (juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {})) })
        if (folder.isAChildOf (temporary))
            folder.deleteRecursively();
}

/** In the child: the work, and an exit that says whether it ended in time. */
[[noreturn]] void workAgainstTheClock (int milliseconds, const std::function<void()>& work)
{
    std::thread watchdog ([milliseconds] {
        std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
        std::fprintf (stderr, "Still at work after %d ms.\n", milliseconds);
        removeTheChildsFolders();
        std::_Exit (1);
    });
    watchdog.detach();

    work();
    removeTheChildsFolders();
    std::_Exit (0);
}
} // namespace

bool finishesWithin (int milliseconds, const std::function<void()>& work)
{
    // A new process rather than a fork: the test process has threads (JUCE's, the engine's)
    // that a forked child would lack, and a display connection it would share.
    const auto style = GTEST_FLAG_GET (death_test_style);
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    auto finished = false;
    const auto endedInTime = [&finished] (int status) { return finished = WIFEXITED (status) && WEXITSTATUS (status) == 0; };
    EXPECT_EXIT (workAgainstTheClock (milliseconds, work), endedInTime, "");

    GTEST_FLAG_SET (death_test_style, style);
    return finished;
}

void limitAddressSpace (long long headroomBytes)
{
    // The pages mapped now: the first field of /proc/self/statm.
    long long pages = 0;

    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%lld", &pages) != 1)
            pages = 0;

        std::fclose (statm);
    }

    struct rlimit bound
    {};
    bound.rlim_cur = bound.rlim_max = (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + (rlim_t) headroomBytes;

    if (pages <= 0 || ::setrlimit (RLIMIT_AS, &bound) != 0)
    {
        std::fprintf (stderr, "Cannot limit the address space.\n");
        std::_Exit (1);
    }
}

} // namespace brolk::test
