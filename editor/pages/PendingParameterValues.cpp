#include "PendingParameterValues.h"

#include <algorithm>

namespace halvorand::gui
{

class PendingParameterValues::Poller : private juce::Timer
{
public:
    ~Poller() override { stopTimer(); }

    void add (PendingParameterValues& values)
    {
        sets.addIfNotAlreadyThere (&values);
        update();
    }

    void remove (PendingParameterValues& values)
    {
        sets.removeFirstMatchingValue (&values);
        update();
    }

    /** Runs while a set may be applied: one whose window can be seen. */
    void update()
    {
        if (std::none_of (sets.begin(), sets.end(), [] (const PendingParameterValues* values) { return values->shown; }))
            stopTimer();
        else if (! isTimerRunning())
            startTimer (intervalMs);
    }

private:
    void timerCallback() override
    {
        // By index: applying a value may build or remove a set.
        for (int i = 0; i < sets.size(); ++i)
            if (auto* values = sets.getUnchecked (i); values->shown)
                values->applyPending();
    }

    juce::Array<PendingParameterValues*> sets;
};

PendingParameterValues::PendingParameterValues (juce::Component& shownIn, int numSlotsToUse, std::function<void (int, float)> apply)
    : messageThread (juce::Thread::getCurrentThreadId()),
      numSlots (juce::jmax (0, numSlotsToUse)),
      slots (std::make_unique<Slot[]> ((size_t) numSlots)),
      applyValue (std::move (apply)),
      windowWatcher (
          shownIn,
          [this] (bool canBeSeen) {
              shown = canBeSeen;

              // What changed while the window was hidden shows as it comes back.
              if (shown)
                  applyPending();

              poller->update();
          },
          VDQ::OnScreenWatcher::Rule::notInHiddenWindow)
{
    shown = windowWatcher.isInWindow();
    poller->add (*this);
}

PendingParameterValues::~PendingParameterValues()
{
    poller->remove (*this);
}

void PendingParameterValues::post (int slot, float value) noexcept
{
    if (slot < 0 || slot >= numSlots)
        return;

    auto& s = slots[(size_t) slot];
    s.value.store (value);

    // Thread::getCurrentThreadId is a plain pthread_self: unlike the message manager's own
    // check, it takes no lock.
    if (juce::Thread::getCurrentThreadId() == messageThread)
    {
        // Whatever waited in this slot is older than this value.
        s.pending.store (false);

        if (applyValue != nullptr)
            applyValue (slot, value);

        return;
    }

    s.pending.store (true);
    anyPending.store (true);
}

void PendingParameterValues::applyPending()
{
    if (! anyPending.exchange (false))
        return;

    for (int i = 0; i < numSlots; ++i)
    {
        auto& s = slots[(size_t) i];

        // The flag is cleared before the value is read: a value posted meanwhile raises it
        // again and is applied on the next round.
        if (s.pending.exchange (false) && applyValue != nullptr)
            applyValue (i, s.value.load());
    }
}

} // namespace halvorand::gui
