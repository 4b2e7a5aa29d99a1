#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace VDQ
{

/**
    Hands immutable objects from the threads that make them to the audio thread.

    A writer publishes a new object; readers (the audio thread) look at the current one inside
    a ScopedRead, which costs two atomic counter steps and one atomic load: no lock, no
    allocation, no reference count. A reader may also take the current object, leaving none
    published, so that exactly one reader acts on it.

    Nothing is freed while any reader might still see it: the hand-over keeps every object it
    published, and releaseRetired frees the ones that are no longer current only at a moment
    when no reader is inside a ScopedRead. Any reader that enters later loads the current
    pointer, so it can never reach a freed object. Readers therefore never free anything.

    Writers (publish, withdraw, releaseRetired) must not run at the same time as each other:
    the owner serialises them. The object must outlive every reader.
*/
template <typename Type>
class AudioThreadHandOver
{
public:
    AudioThreadHandOver() = default;

    ~AudioThreadHandOver()
    {
        jassert (readers.load() == 0);
    }

    /** Makes next the current object (nullptr withdraws the current one) and frees what it can.
        When keeping next alive cannot be allocated, it throws and publishes nothing. */
    void publish (std::unique_ptr<Type> next)
    {
        if (next == nullptr)
        {
            withdraw();
            return;
        }

        auto* const object = next.get();
        kept.push_back (std::move (next));
        current.store (object);
        releaseRetired();
    }

    /** Leaves nothing published. */
    void withdraw()
    {
        current.store (nullptr);
        releaseRetired();
    }

    /** Frees the objects that are no longer current, unless a reader is inside a ScopedRead
        (they then stay until a later call). */
    void releaseRetired()
    {
        if (readers.load() != 0)
            return;

        auto* const now = current.load();
        kept.erase (std::remove_if (kept.begin(), kept.end(),
                                    [now] (const std::unique_ptr<Type>& object) { return object.get() != now; }),
                    kept.end());
    }

    /** The number of objects kept alive, the current one included. */
    size_t getNumKept() const noexcept { return kept.size(); }

    /** What a writer last published and no reader has taken (nullptr when none). Writers only. */
    Type* getPublished() const noexcept { return current.load(); }

    /** A reader's view. Audio thread: lock- and allocation-free. */
    class ScopedRead
    {
    public:
        explicit ScopedRead (const AudioThreadHandOver& handOver) noexcept
            : owner (handOver)
        {
            owner.readers.fetch_add (1);
            object = owner.current.load();
        }

        ~ScopedRead() noexcept
        {
            owner.readers.fetch_sub (1);
        }

        /** The object current when the read began (nullptr when none); valid until the read ends. */
        Type* get() const noexcept { return object; }

        /** Takes the current object when it is still the one this read saw: returns it (valid
            until the read ends) and leaves nothing published. Returns nullptr when there was
            none, or when a writer or another reader got there first. */
        Type* take() noexcept
        {
            auto* expected = object;
            return expected != nullptr && owner.current.compare_exchange_strong (expected, nullptr) ? object : nullptr;
        }

        ScopedRead (const ScopedRead&) = delete;
        ScopedRead& operator= (const ScopedRead&) = delete;

    private:
        const AudioThreadHandOver& owner;
        Type* object = nullptr;
    };

private:
    // Sequentially consistent throughout: a writer's store of the new pointer and its later load
    // of the reader count, against a reader's increment and its load of the pointer, are what
    // make releaseRetired safe.
    mutable std::atomic<Type*> current { nullptr };
    mutable std::atomic<int> readers { 0 };
    std::vector<std::unique_ptr<Type>> kept;

    JUCE_DECLARE_NON_COPYABLE (AudioThreadHandOver)
};

} // namespace VDQ
