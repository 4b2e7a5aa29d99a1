#pragma once

#include "framework/gui/OnScreenWatcher.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace halvorand::gui
{

/**
    Parameter values on their way from whichever thread changed them to a page on the message
    thread. A page's parameterChanged runs on the thread that made the change: the message
    thread for its own controls, the audio thread for host automation, a loading thread for
    presets and state. Only the message thread may move or repaint components.

    Each watched parameter has a slot that keeps its newest value. A value posted on the
    message thread (the thread that built this object) is applied at once; one posted on any
    other thread waits in its slot and is applied by a timer on the message thread within a
    frame. Posting takes no lock and allocates nothing, so the audio thread may post.

    Every set of pending values of the editor is looked at by one shared timer: each timer
    of its own would wake the message thread on its own. A set waits while the window of the
    component it belongs to cannot be seen (a host may unmap it and keep it) and is applied as
    soon as it can be seen again; the timer stops while no set may be applied.
*/
class PendingParameterValues
{
public:
    /** apply (slot, value) runs on the message thread, for each slot's newest value, while
        the window of shownIn can be seen. */
    PendingParameterValues (juce::Component& shownIn, int numSlots, std::function<void (int slot, float value)> apply);
    ~PendingParameterValues();

    /** Any thread, lock- and allocation-free. A slot out of range is ignored. */
    void post (int slot, float value) noexcept;

    /** Message thread: applies every value that waits (the timer calls it too). */
    void applyPending();

    /** A value waits for the message thread. */
    bool isPending() const noexcept { return anyPending.load(); }

    static constexpr int intervalMs = 30;

private:
    struct Slot
    {
        std::atomic<float> value { 0.0f };
        std::atomic<bool> pending { false };
    };

    /** The timer shared by every set of pending values that exists. */
    class Poller;

    const juce::Thread::ThreadID messageThread;
    const int numSlots;
    std::unique_ptr<Slot[]> slots;
    std::atomic<bool> anyPending { false };
    std::function<void (int, float)> applyValue;
    juce::SharedResourcePointer<Poller> poller;
    bool shown = true;
    VDQ::OnScreenWatcher windowWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PendingParameterValues)
};

} // namespace halvorand::gui
