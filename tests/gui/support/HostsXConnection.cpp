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
    auto* x = static_cast<Display*> (display);

    if (shouldBeMapped)
        XMapWindow (x, windowOf (component));
    else
        XUnmapWindow (x, windowOf (component));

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

} // namespace brolk::test
