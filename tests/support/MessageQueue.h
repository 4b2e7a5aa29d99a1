#pragma once

// Runs the message loop of the test process (whose main thread is the message thread) until
// every message posted before the call has been delivered.
namespace brolk::test
{

/** Returns false when the posted messages did not all arrive within a few seconds. */
bool runPendingMessages();

} // namespace brolk::test
