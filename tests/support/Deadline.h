#pragma once

#include <functional>

namespace brolk::test
{

/**
    Whether the work finishes within the time given, tried first in a child process: work that
    never ends (a read loop that does not advance) cannot be stopped, so it ends there with the
    child instead of hanging the suite. The child is a new run of the test binary that runs the
    calling test up to this call (gtest's "threadsafe" death tests), so the work meets what the
    test set up before it, on the same thread (the message thread where the test's is). When the
    child runs out of time it says so, and the call adds a failure and returns false; when it
    returns true the test does the work itself and checks what it did.

        ASSERT_TRUE (finishesWithin (1000, [&] { plugin->setStateInformation (data, size); }));
        plugin->setStateInformation (data, size);
*/
bool finishesWithin (int milliseconds, const std::function<void()>& work);

/** For the work of finishesWithin, in its child: limits the process's address space to what it
    has mapped now and the headroom given, as a machine with less memory would, so that an
    allocation larger than the headroom fails. (On Linux an allocation of gigabytes otherwise
    succeeds at once: its pages are only taken when they are touched.)

        ASSERT_TRUE (finishesWithin (1000, [&] { limitAddressSpace (1 << 30); load(); }));
*/
void limitAddressSpace (long long headroomBytes);

} // namespace brolk::test
