#include "framework/core/VDQAudioThreadHandOver.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** Counts how many of its kind are alive; its two values always agree while it is alive. */
struct Tracked
{
    explicit Tracked (int v, std::atomic<int>& aliveCount) : value (v), check (-v), alive (aliveCount) { ++alive; }
    ~Tracked()
    {
        check = 12345; // a reader that saw a freed object would read an inconsistent pair
        --alive;
    }

    bool isIntact() const noexcept { return check == -value; }

    int value;
    int check;
    std::atomic<int>& alive;
};

using HandOver = VDQ::AudioThreadHandOver<Tracked>;
} // namespace

TEST (AudioThreadHandOver, AReaderSeesWhatWasLastPublished)
{
    std::atomic<int> alive { 0 };
    HandOver handOver;

    {
        HandOver::ScopedRead read (handOver);
        EXPECT_EQ (read.get(), nullptr);
    }

    handOver.publish (std::make_unique<Tracked> (1, alive));
    handOver.publish (std::make_unique<Tracked> (2, alive));

    HandOver::ScopedRead read (handOver);
    ASSERT_NE (read.get(), nullptr);
    EXPECT_EQ (read.get()->value, 2);
    EXPECT_EQ (alive.load(), 1); // the first was freed: nobody was reading
}

TEST (AudioThreadHandOver, AnObjectStaysAliveWhileAReaderHoldsItAndIsFreedOffTheReadersThreadLater)
{
    std::atomic<int> alive { 0 };
    HandOver handOver;
    handOver.publish (std::make_unique<Tracked> (1, alive));

    {
        HandOver::ScopedRead read (handOver);
        const auto* seen = read.get();

        handOver.publish (std::make_unique<Tracked> (2, alive));
        handOver.publish (std::make_unique<Tracked> (3, alive));

        EXPECT_EQ (alive.load(), 3);
        EXPECT_TRUE (seen->isIntact());
        EXPECT_EQ (seen->value, 1);
    }

    // Ending the read frees nothing; the writer's next release does.
    EXPECT_EQ (alive.load(), 3);
    handOver.releaseRetired();
    EXPECT_EQ (alive.load(), 1);
    EXPECT_EQ (handOver.getNumKept(), 1u);
}

TEST (AudioThreadHandOver, OnlyOneReaderTakesAnObjectAndItStaysValidUntilItsReadEnds)
{
    std::atomic<int> alive { 0 };
    HandOver handOver;
    handOver.publish (std::make_unique<Tracked> (7, alive));

    HandOver::ScopedRead first (handOver);
    HandOver::ScopedRead second (handOver);

    auto* taken = first.take();
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (second.take(), nullptr);
    EXPECT_EQ (handOver.getPublished(), nullptr);

    handOver.releaseRetired(); // readers are inside: nothing may go
    EXPECT_EQ (alive.load(), 1);
    EXPECT_TRUE (taken->isIntact());
}

TEST (AudioThreadHandOver, ATakeFailsWhenAWriterReplacedOrWithdrewTheObjectMeanwhile)
{
    std::atomic<int> alive { 0 };
    HandOver handOver;
    handOver.publish (std::make_unique<Tracked> (1, alive));

    {
        HandOver::ScopedRead read (handOver);
        handOver.publish (std::make_unique<Tracked> (2, alive));
        EXPECT_EQ (read.take(), nullptr);
        EXPECT_EQ (handOver.getPublished()->value, 2);
    }

    {
        HandOver::ScopedRead read (handOver);
        handOver.withdraw();
        EXPECT_EQ (read.take(), nullptr);
    }

    handOver.releaseRetired();
    EXPECT_EQ (alive.load(), 0);
}

TEST (AudioThreadHandOver, ReadingAndTakingAllocateNothing)
{
    std::atomic<int> alive { 0 };
    HandOver handOver;
    handOver.publish (std::make_unique<Tracked> (1, alive));

    brolk::test::AllocationCounter counter;
    {
        HandOver::ScopedRead read (handOver);
        EXPECT_EQ (read.get()->value, 1);
        EXPECT_NE (read.take(), nullptr);
    }
    EXPECT_EQ (counter.count(), 0u);
}

TEST (AudioThreadHandOver, AReaderThreadNeverSeesAFreedObjectWhileAWriterPublishesAndReleases)
{
    std::atomic<int> alive { 0 };
    HandOver handOver;
    handOver.publish (std::make_unique<Tracked> (0, alive));

    std::atomic<bool> stop { false };
    std::atomic<int> brokenReads { 0 };
    std::atomic<int> reads { 0 };

    std::thread reader ([&] {
        int last = -1;
        while (! stop)
        {
            HandOver::ScopedRead read (handOver);

            if (const auto* object = read.get())
            {
                if (! object->isIntact() || object->value < last)
                    ++brokenReads;

                last = object->value;
            }

            ++reads;
        }
    });

    for (int i = 1; i <= 20000; ++i)
    {
        handOver.publish (std::make_unique<Tracked> (i, alive));

        if (i % 64 == 0)
            std::this_thread::yield();
    }

    while (reads.load() < 1000)
        std::this_thread::yield();

    stop = true;
    reader.join();

    EXPECT_EQ (brokenReads.load(), 0);
    handOver.releaseRetired();
    EXPECT_EQ (alive.load(), 1);
    EXPECT_EQ (handOver.getPublished()->value, 20000);
}
