/*
 * Decides whether a component can be seen and tells an owner when that answer changes.
 * liesInWindow walks from the component up to its topmost parent, carrying the component's area
 * into each parent's coordinates and clipping it there. The watcher listens to the component, to
 * every parent in its chain and to the shared ViewableWindows. Each of their events calls update,
 * which works the answer out again and calls onChange only when it differs from the last one. The
 * chain of parents is listened to afresh whenever the hierarchy changes, and the constructor
 * stores the first answer without calling onChange.
 */
#include "OnScreenWatcher.h"

namespace VDQ
{

bool liesInWindow (const juce::Component& component)
{
    auto area = component.getLocalBounds();
    const auto* child = &component;

    for (;;)
    {
        if (! child->isVisible())
            return false;

        const auto* parent = child->getParentComponent();

        // The topmost component counts only when it is on the desktop, and a component of zero
        // size never counts.
        if (parent == nullptr)
            return child->isOnDesktop() && ! area.isEmpty();

        // For example, a 100 x 50 child at y = 300 in a 400 x 200 parent gives (0, 300, 100, 50)
        // clipped to (0, 0, 400, 200), which is empty, so the child lies outside its window.
        area = parent->getLocalArea (child, area).getIntersection (parent->getLocalBounds());

        if (area.isEmpty())
            return false;

        child = parent;
    }
}

bool isOnScreen (const juce::Component& component)
{
    return component.isShowing() && liesInWindow (component);
}

//==============================================================================
OnScreenWatcher::OnScreenWatcher (juce::Component& componentToWatch, std::function<void (bool)> onChangeToCall, Rule ruleToFollow)
    : component (componentToWatch),
      onChange (std::move (onChangeToCall)),
      rule (ruleToFollow)
{
    component.addComponentListener (this);
    windows->addListener (this);
    watchParents();
    // The first answer is stored without calling onChange, so the owner reads it through
    // isInWindow rather than being told.
    inWindow = isInWindowNow();
}

OnScreenWatcher::~OnScreenWatcher()
{
    forgetParents();
    windows->removeListener (this);
    component.removeComponentListener (this);
}

void OnScreenWatcher::watchParents()
{
    for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        parent->addComponentListener (this);
        parents.add (parent);
    }
}

void OnScreenWatcher::forgetParents()
{
    for (auto* parent : parents)
        parent->removeComponentListener (this);

    parents.clear();
}

bool OnScreenWatcher::isInWindowNow()
{
    // Under notInHiddenWindow the component's own visibility and place are never looked at; only
    // the window it lies in decides.
    if (rule == Rule::liesInWindow && ! liesInWindow (component))
        return false;

    return ! windows->isInHiddenWindow (component);
}

void OnScreenWatcher::update()
{
    const auto now = isInWindowNow();

    // Events that leave the answer as it was, such as a move within the window, call nothing.
    if (now == inWindow)
        return;

    inWindow = now;

    if (onChange != nullptr)
        onChange (now);
}

void OnScreenWatcher::componentMovedOrResized (juce::Component&, bool, bool)
{
    update();
}

void OnScreenWatcher::componentVisibilityChanged (juce::Component&)
{
    update();
}

void OnScreenWatcher::componentParentHierarchyChanged (juce::Component&)
{
    // Another chain of parents, or the topmost one put on the desktop.
    forgetParents();
    // The old parents are unhooked first, so parents no longer above the component stop calling
    // the watcher.
    watchParents();
    update();
}

void OnScreenWatcher::viewableWindowsChanged()
{
    update();
}

void OnScreenWatcher::componentBeingDeleted (juce::Component& deleted)
{
    // The watched component itself is not unhooked here: it outlives the watcher, whose destructor
    // removes the listener. A deleted parent is dropped from the list, so forgetParents never
    // touches it.
    if (&deleted != &component)
    {
        deleted.removeComponentListener (this);
        parents.removeFirstMatchingValue (&deleted);
    }
}

} // namespace VDQ
