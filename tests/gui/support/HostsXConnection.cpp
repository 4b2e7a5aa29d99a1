/*
 * Holds a second Xlib connection, opened on the default display, through which tests map, unmap,
 * reparent, create and destroy windows, move focus and the pointer, and fake key presses on the
 * windows JUCE draws. A component becomes an X window id through its peer's native handle. Each
 * request is followed by XSync, so the server has handled it when the call returns.
 */
#include "HostsXConnection.h"
#include "GuiTestSupport.h"

// Last: Xlib's macros (None, Bool, Status) would meet the names of the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace brolk::test
{

HostsXConnection::HostsXConnection()
    : display (XOpenDisplay (nullptr))
{
}

unsigned long HostsXConnection::windowOf (juce::Component& component)
{
    // The peer's native handle holds the X window id, so it is widened through a pointer-sized
    // integer rather than dereferenced.
    return (Window) (juce::pointer_sized_uint) component.getPeer()->getNativeHandle();
}

HostsXConnection::~HostsXConnection()
{
    // XOpenDisplay gives null when no server answers, and then there is nothing to close.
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

    // XSync flushes the buffer and waits for the server; False keeps events already queued.
    XSync (x, False);
}

void HostsXConnection::reparent (juce::Component& component, juce::Component& newParent)
{
    auto* x = static_cast<Display*> (display);
    // The window lands at 0,0 inside the new parent.
    XReparentWindow (x, windowOf (component), windowOf (newParent), 0, 0);
    XSync (x, False);
}

bool HostsXConnection::waitUntilMapped (juce::Component& component)
{
    return runMessageLoopUntil (
        [&] {
            XWindowAttributes attributes {};
            // A failed XGetWindowAttributes returns zero and counts as not mapped; IsUnviewable
            // also counts, so a mapped window under an unmapped parent passes.
            return XGetWindowAttributes (static_cast<Display*> (display), windowOf (component), &attributes) != 0 && attributes.map_state != IsUnmapped;
        },
        2000);
}

unsigned long HostsXConnection::createWindow (juce::Rectangle<int> onScreen)
{
    auto* x = static_cast<Display*> (display);
    const auto screen = DefaultScreen (x);

    // Placed exactly where asked, whatever window manager runs.
    XSetWindowAttributes attributes {};
    // Override-redirect keeps a window manager from moving or decorating the window.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel (x, screen);
    // The border width is zero, so the window's outer edge is exactly the requested rectangle.
    const auto window = XCreateWindow (x, RootWindow (x, screen), onScreen.getX(), onScreen.getY(), (unsigned int) onScreen.getWidth(),
                                       (unsigned int) onScreen.getHeight(), 0, DefaultDepth (x, screen), InputOutput,
                                       DefaultVisual (x, screen), CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow (x, window);
    XSync (x, False);
    return window;
}

unsigned long HostsXConnection::getInputFocus() const
{
    Window focus = None;
    int revertTo = 0;
    // Only the window is returned; the revert mode is dropped.
    XGetInputFocus (static_cast<Display*> (display), &focus, &revertTo);
    return focus;
}

void HostsXConnection::setInputFocus (unsigned long window)
{
    auto* x = static_cast<Display*> (display);
    // RevertToParent hands focus to the parent if this window becomes unviewable.
    XSetInputFocus (x, window, RevertToParent, CurrentTime);
    XSync (x, False);
}

bool HostsXConnection::pressKey (const char* keySymbol)
{
    auto* x = static_cast<Display*> (display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    // Without XTEST, nothing is sent and the caller learns it from the false result.
    if (! XTestQueryExtension (x, &eventBase, &errorBase, &major, &minor))
        return false;

    const auto code = XKeysymToKeycode (x, XStringToKeysym (keySymbol));
    // A press followed by a release at CurrentTime, so no key is left held down.
    XTestFakeKeyEvent (x, code, True, CurrentTime);
    XTestFakeKeyEvent (x, code, False, CurrentTime);
    XSync (x, False);
    return true;
}

void* HostsXConnection::makeWindow (juce::Rectangle<int> bounds)
{
    // The same id as createWindow, as the handle that map and destroyWindow take.
    return (void*) (juce::pointer_sized_uint) createWindow (bounds);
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
    // A source window of 0 (None) with a zero source rectangle puts no condition on where the
    // pointer starts; the root destination makes the point absolute screen coordinates.
    XWarpPointer (x, 0, DefaultRootWindow (x), 0, 0, 0, 0, onScreen.x, onScreen.y);
    XSync (x, False);
}

} // namespace brolk::test
