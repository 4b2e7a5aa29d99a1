#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VDQ
{

/**
    Whether the native windows of components can be seen, and word when that changes.

    A host may hide a plug-in's editor without closing it: it unmaps its own window around the
    editor's, or the editor's window itself, and keeps the view to show it again. JUCE tells no
    component of either. On X11 a window can be seen while it and every window around it are
    mapped (its map state is IsViewable); the X server tells only the window that is unmapped,
    and only the clients that ask. So this asks on a connection of its own: for each window it
    is asked about, it follows the map, unmap and reparent events of that window and of every
    window around it, up to the root. An unmapped window thus costs nothing until the server
    sends an event.

    Where there is no X display (or no X library), every window counts as one that can be
    seen.

    Shared by all its users (juce::SharedResourcePointer); it opens its connection when first
    asked about a component on the desktop and closes it when its last user goes. Message
    thread only: the events are read on the message thread, from the event loop.
*/
class ViewableWindows
{
public:
    ViewableWindows();
    ~ViewableWindows();

    /** True while the component lies in a native window that cannot be seen: an unmapped
        window, or one inside an unmapped window. A component on no desktop lies in no window
        and is not in a hidden one. */
    bool isInHiddenWindow (const juce::Component&);

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A window that was asked about was hidden or shown again. */
        virtual void viewableWindowsChanged() = 0;
    };

    void addListener (Listener*);
    void removeListener (Listener*);

    /** How many answers of the X server it has waited for since its connection opened: what
        following the windows has cost the message thread, one round trip each (those asked
        together are answered together). */
    int getRepliesAwaited() const noexcept;

private:
    class Connection;

    std::unique_ptr<Connection> connection;
    bool connectionTried = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewableWindows)
};

} // namespace VDQ
