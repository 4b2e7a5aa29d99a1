/*
 * Tests PendingParameterValues, built on a component with three slots and a callback that the
 * fixture uses to record each applied value and whether it ran on the message thread. A post on
 * the message thread applies at once. Posts from another thread wait and keep only the newest
 * value per slot until the timer or applyPending delivers them. Slots outside the table are
 * dropped.
 */
#include "editor/pages/PendingParameterValues.h"
#include "support/GuiTestSupport.h"
#include "support/MessageQueue.h"

#include <thread>
#include <vector>

// Values that reach a page on any thread, applied on the message thread.
using halvorand::gui::PendingParameterValues;

namespace
{
struct Applied
{
    int slot;
    float value;
    bool onMessageThread;

    // Exact float comparison is intended: values reach the callback unchanged from post.
    bool operator== (const Applied& other) const
    {
        return slot == other.slot && value == other.value && onMessageThread == other.onMessageThread;
    }
};

void PrintTo (const Applied& a, std::ostream* out)
{
    *out << "slot " << a.slot << " = " << a.value << (a.onMessageThread ? " (message thread)" : " (other thread)");
}

struct Pending : public ::testing::Test
{
    Pending()
        : pending (page, 3, [this] (int slot, float value) {
              applied.push_back ({ slot, value, juce::MessageManager::getInstance()->isThisTheMessageThread() });
          })
    {
    }

    // The join makes every post finish before the caller checks anything.
    void postFromAnotherThread (const std::vector<std::pair<int, float>>& values)
    {
        std::thread other ([&] {
            for (const auto& [slot, value] : values)
                pending.post (slot, value);
        });
        other.join();
    }

    juce::Component page; // on no desktop: its values are applied
    std::vector<Applied> applied;
    // Declared after page and applied so both are built before it and destroyed after it, because
    // its callback writes to applied.
    PendingParameterValues pending;
};
} // namespace

TEST_F (Pending, AValuePostedOnTheMessageThreadIsAppliedAtOnce)
{
    pending.post (1, 0.25f);

    EXPECT_EQ (applied, (std::vector<Applied> { { 1, 0.25f, true } }));
    EXPECT_FALSE (pending.isPending());
}

TEST_F (Pending, FromAnotherThreadOnlyTheNewestValueOfEachSlotArrivesOnTheMessageThread)
{
    // Slot 0 receives 1, 2 and 3, and slot 2 receives 5 and 6. Only 3 and 6 may arrive, in slot
    // order.
    postFromAnotherThread ({ { 0, 1.0f }, { 2, 5.0f }, { 0, 2.0f }, { 0, 3.0f }, { 2, 6.0f } });

    EXPECT_TRUE (applied.empty()) << "nothing is applied off the message thread";
    EXPECT_TRUE (pending.isPending());

    // The timer brings them over within a frame or two.
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([this] { return ! pending.isPending() && applied.size() >= 2; }, 2000));
    // Runs a few more timer intervals so that any late or repeated delivery would appear in
    // applied.
    brolk::test::runMessageLoopFor (3 * PendingParameterValues::intervalMs);

    EXPECT_EQ (applied, (std::vector<Applied> { { 0, 3.0f, true }, { 2, 6.0f, true } }));
}

TEST_F (Pending, AValueFromTheMessageThreadSupersedesAnOlderOneThatWaits)
{
    postFromAnotherThread ({ { 1, 7.0f } });
    // This post runs on the message thread, so 8 is applied at once. applyPending must then drop
    // the waiting 7.
    pending.post (1, 8.0f);
    pending.applyPending();

    EXPECT_EQ (applied, (std::vector<Applied> { { 1, 8.0f, true } })) << "the older value never arrives after the newer one";
}

TEST_F (Pending, SlotsOutsideTheTableAreIgnored)
{
    // -1 and 3 lie just outside slots 0 to 2. The 7 tests the other-thread path.
    pending.post (-1, 1.0f);
    pending.post (3, 1.0f);
    postFromAnotherThread ({ { 7, 1.0f } });
    pending.applyPending();

    EXPECT_TRUE (applied.empty());
    EXPECT_FALSE (pending.isPending());
}
