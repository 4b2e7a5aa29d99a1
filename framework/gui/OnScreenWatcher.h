#pragma once

#include "ViewableWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VDQ
{

/** True while a component lies where a window can show it: it and every one of its parents are
    visible, the topmost one is on the desktop, and some part of it lies inside every parent (a
    page scrolled out of its window's area, as the edit panel below the compact view, cannot be
    seen, although JUCE calls it showing). Whether the window itself can be seen is not asked
    here: JUCE tells no component when its window is minimised, or unmapped by a host, or lies
    in a window that is (OnScreenWatcher asks, through ViewableWindows). */
bool liesInWindow (const juce::Component&);

/** liesInWindow, in a window that is not minimised. */
bool isOnScreen (const juce::Component&);

/**
    Follows whether a component lies in a window that can be seen and tells its owner when that
    changes: when the component or one of its parents is shown or hidden, moved or resized,
    put into or taken out of a parent, or put on the desktop, and when the native window it lies
    in is hidden or shown again (a host may unmap it, or a window around it, and keep it).

    For a timer that has nothing to do while what it shows cannot be seen: its owner stops it
    when the component leaves the window and starts it again, with its period, when the
    component comes back, instead of waking the message thread for nothing.

    Message thread only. The component must outlive the watcher (a member of the component
    does).
*/
class OnScreenWatcher : private juce::ComponentListener,
                        private ViewableWindows::Listener
{
public:
    /** What the component must do to count as in the window. */
    enum class Rule
    {
        /** Lie in a window (liesInWindow) that can be seen. */
        liesInWindow,

        /** Only not lie in a window that cannot be seen: a component on no desktop, or hidden
            in its window, counts as in it. For what runs while it is built or hidden within
            its window and stops only while its whole window is hidden. */
        notInHiddenWindow
    };

    OnScreenWatcher (juce::Component& component, std::function<void (bool inWindow)> onChange, Rule rule = Rule::liesInWindow);
    ~OnScreenWatcher() override;

    /** What the watcher last found (under liesInWindow, false until the component first lies
        in a window). */
    bool isInWindow() const noexcept { return inWindow; }

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;
    void viewableWindowsChanged() override;

    void watchParents();
    void forgetParents();
    bool isInWindowNow();
    void update();

    juce::Component& component;
    juce::Array<juce::Component*> parents;
    std::function<void (bool)> onChange;
    const Rule rule;
    juce::SharedResourcePointer<ViewableWindows> windows;
    bool inWindow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnScreenWatcher)
};

} // namespace VDQ
