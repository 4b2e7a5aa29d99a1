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

} // namespace brolk::test
