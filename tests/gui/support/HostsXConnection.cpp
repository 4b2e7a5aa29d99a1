#include "HostsXConnection.h"
#include "GuiTestSupport.h"

// Last: Xlib's macros (None, Bool, Status) would meet the names of the headers above.
#include <X11/Xlib.h>

namespace brolk::test
{

namespace
{
Window windowOf (juce::Component& component)
{
    return (Window) (juce::pointer_sized_uint) component.getPeer()->getNativeHandle();
}
} // namespace

HostsXConnection::HostsXConnection()
    : display (XOpenDisplay (nullptr))
{
}

HostsXConnection::~HostsXConnection()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

void HostsXConnection::map (juce::Component& component, bool shouldBeMapped)
{
    map (component.getPeer()->getNativeHandle(), shouldBeMapped);
}

void HostsXConnection::map (void* window, bool shouldBeMapped)
{
    auto* x = static_cast<Display*> (display);

    if (shouldBeMapped)
        XMapWindow (x, (Window) (juce::pointer_sized_uint) window);
    else
        XUnmapWindow (x, (Window) (juce::pointer_sized_uint) window);

    XSync (x, False);
}

void HostsXConnection::reparent (juce::Component& component, juce::Component& newParent)
{
    auto* x = static_cast<Display*> (display);
    XReparentWindow (x, windowOf (component), windowOf (newParent), 0, 0);
    XSync (x, False);
}

bool HostsXConnection::waitUntilMapped (juce::Component& component)
{
    return runMessageLoopUntil (
        [&] {
            XWindowAttributes attributes {};
            return XGetWindowAttributes (static_cast<Display*> (display), windowOf (component), &attributes) != 0 && attributes.map_state != IsUnmapped;
        },
        2000);
}

void* HostsXConnection::makeWindow (juce::Rectangle<int> bounds)
{
    auto* x = static_cast<Display*> (display);
    const auto screen = DefaultScreen (x);
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    const auto window = XCreateWindow (x, RootWindow (x, screen), bounds.getX(), bounds.getY(), (unsigned int) bounds.getWidth(),
                                       (unsigned int) bounds.getHeight(), 0, DefaultDepth (x, screen), InputOutput,
                                       DefaultVisual (x, screen), CWOverrideRedirect, &attributes);
    XMapWindow (x, window);
    XSync (x, False);
    return (void*) (juce::pointer_sized_uint) window;
}

void HostsXConnection::destroyWindow (void* window)
{
    auto* x = static_cast<Display*> (display);
    XDestroyWindow (x, (Window) (juce::pointer_sized_uint) window);
    XSync (x, False);
}

void HostsXConnection::movePointer (juce::Point<int> onScreen)
{
    auto* x = static_cast<Display*> (display);
    XWarpPointer (x, 0, DefaultRootWindow (x), 0, 0, 0, 0, onScreen.x, onScreen.y);
    XSync (x, False);
}

} // namespace brolk::test
