#include "MessageQueue.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace brolk::test
{

bool runPendingMessages()
{
    // Messages are delivered in the order they were posted: once this one has run, so has
    // every message posted before it.
    auto delivered = std::make_shared<std::atomic<bool>> (false);

    if (! juce::MessageManager::callAsync ([delivered] { *delivered = true; }))
        return false;

    auto* messageManager = juce::MessageManager::getInstance();

    for (int attempt = 0; attempt < 500 && ! *delivered; ++attempt)
        messageManager->runDispatchLoopUntil (10);

    return *delivered;
}

} // namespace brolk::test
