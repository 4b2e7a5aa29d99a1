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
    when no reader is inside a ScopedRead. Readers never free anything.

    Why releaseRetired loads the current pointer before the reader count: a reader increments
    the count, loads the pointer and may take it (leaving nullptr); the writer loads the
    pointer, then the count. All of these fall into one order (they are sequentially
    consistent), and writers are serialised, so between the writer's two loads only a reader's
    take can change the pointer, and only to nullptr.
    - A reader whose increment comes before the writer's count load is counted, and the writer
      frees nothing, unless its read has ended (it then holds nothing).
    - A reader whose increment comes after the writer's count load loads the pointer after the
      writer did. It finds the object the writer keeps, or nullptr: nothing it sees or takes
      can be freed.
    Loaded the other way round (count first), a reader could enter after the count load and
    take the object, and the writer's pointer load would then find nullptr and free the
    object just taken.

    Writers (publish, withdraw, releaseRetired) must not run at the same time as each other:
    the owner serialises them. The object must outlive every reader.

    Atomic is std::atomic; a test may give an atomic of its own that pauses at every operation,
    to step through the interleavings of a writer and a reader one by one.
*/
template <typename Type, template <typename> class Atomic = std::atomic>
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
        // The pointer first, then the count: see the class comment.
        auto* const now = current.load();

        if (readers.load() != 0)
            return;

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
    // Sequentially consistent throughout: the order of the writer's loads against a reader's
    // increment, load and take is what makes releaseRetired safe (see the class comment).
    mutable Atomic<Type*> current { nullptr };
    mutable Atomic<int> readers { 0 };
    std::vector<std::unique_ptr<Type>> kept;

    JUCE_DECLARE_NON_COPYABLE (AudioThreadHandOver)
};

} // namespace VDQ
