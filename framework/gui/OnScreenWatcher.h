#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VDQ
{

/** True while a component lies where a window can show it: it and every one of its parents are
    visible, the topmost one is on the desktop, and some part of it lies inside every parent (a
    page scrolled out of its window's area, as the edit panel below the compact view, cannot be
    seen, although JUCE calls it showing). A minimised window counts as one that shows: JUCE
    tells no component when its window is minimised or restored. */
bool liesInWindow (const juce::Component&);

/** liesInWindow, in a window that is not minimised. */
bool isOnScreen (const juce::Component&);

/**
    Follows whether a component lies in a window (liesInWindow) and tells its owner when that
    changes: when the component or one of its parents is shown or hidden, moved or resized,
    put into or taken out of a parent, or put on the desktop.

    For a timer that has nothing to do while what it shows cannot be seen: its owner stops it
    when the component leaves the window and starts it again, with its period, when the
    component comes back, instead of waking the message thread for nothing.

    Message thread only. The component must outlive the watcher (a member of the component
    does).
*/
class OnScreenWatcher : private juce::ComponentListener
{
public:
    OnScreenWatcher (juce::Component& component, std::function<void (bool inWindow)> onChange);
    ~OnScreenWatcher() override;

    /** What the watcher last found (false until the component first lies in a window). */
    bool isInWindow() const noexcept { return inWindow; }

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    void watchParents();
    void forgetParents();
    void update();

    juce::Component& component;
    juce::Array<juce::Component*> parents;
    std::function<void (bool)> onChange;
    bool inWindow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnScreenWatcher)
};

} // namespace VDQ
