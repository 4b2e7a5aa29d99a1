#include "RenderedSampleSlot.h"

#include <algorithm>
#include <atomic>

namespace halvorand
{

RenderedSampleSlot::RenderedSampleSlot()
{
    publish (std::make_shared<const RenderedSample>());
}

RenderedSample::Ptr RenderedSampleSlot::current() const noexcept
{
    // The holder stays alive while the read lasts; the copy made inside it keeps the
    // rendering alive afterwards.
    const VDQ::AudioThreadHandOver<const RenderedSample::Ptr>::ScopedRead read (latest);
    const auto* holder = read.get();
    jassert (holder != nullptr);
    return holder != nullptr ? *holder : RenderedSample::Ptr();
}

void RenderedSampleSlot::publish (RenderedSample::Ptr rendering)
{
    jassert (rendering != nullptr);

    // Everything that can throw comes before the hand-over makes the rendering current.
    auto holder = std::make_unique<const RenderedSample::Ptr> (rendering);
    keptAlive.push_back (std::move (rendering));
    numKeptAlive = keptAlive.size();
    latest.publish (std::move (holder));
    releaseRetired();
}

void RenderedSampleSlot::releaseRetired()
{
    // Holders of retired renderings go first, once no reader is inside one; a holder that a
    // reader may still be copying from keeps its rendering's count above one.
    latest.releaseRetired();

    // Only the current rendering can still be handed out; a retired one whose sole owner is
    // this list has no reader and can get none.
    const auto* now = latest.getPublished();

    keptAlive.erase (std::remove_if (keptAlive.begin(), keptAlive.end(),
                                     [now] (const RenderedSample::Ptr& kept) {
                                         if ((now != nullptr && kept == *now) || kept.use_count() > 1)
                                             return false;

                                         std::atomic_thread_fence (std::memory_order_acquire);
                                         return true;
                                     }),
                     keptAlive.end());
    numKeptAlive = keptAlive.size();
}

} // namespace halvorand
