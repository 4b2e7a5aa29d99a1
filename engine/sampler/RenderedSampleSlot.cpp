#include "RenderedSampleSlot.h"

#include <algorithm>
#include <atomic>

namespace halvorand
{

RenderedSampleSlot::RenderedSampleSlot()
    : latest (std::make_shared<const RenderedSample>())
{
    keptAlive.push_back (latest);
    numKeptAlive = keptAlive.size();
}

RenderedSample::Ptr RenderedSampleSlot::current() const noexcept
{
    return std::atomic_load_explicit (&latest, std::memory_order_acquire);
}

void RenderedSampleSlot::publish (RenderedSample::Ptr rendering)
{
    jassert (rendering != nullptr);

    keptAlive.push_back (rendering);
    numKeptAlive = keptAlive.size();
    std::atomic_store_explicit (&latest, std::move (rendering), std::memory_order_release);
    releaseRetired();
}

void RenderedSampleSlot::releaseRetired()
{
    // Only the current one can still be handed out; a retired rendering whose sole owner is
    // this list has no reader and can get none.
    const auto now = current();

    keptAlive.erase (std::remove_if (keptAlive.begin(), keptAlive.end(),
                                     [&now] (const RenderedSample::Ptr& kept) {
                                         if (kept == now || kept.use_count() > 1)
                                             return false;

                                         std::atomic_thread_fence (std::memory_order_acquire);
                                         return true;
                                     }),
                     keptAlive.end());
    numKeptAlive = keptAlive.size();
}

} // namespace halvorand
