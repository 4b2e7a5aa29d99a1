#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A host's own connection to the X server, through which a test does to JUCE's windows what a
// host does to the windows it holds a plug-in's editor in, out of JUCE's sight. Each request
// has reached the server when the call returns (JUCE's own requests wait in its buffer until
// its loop next flushes it).
namespace brolk::test
{

class HostsXConnection
{
public:
    HostsXConnection();
    ~HostsXConnection();

    /** False without an X display. */
    bool isOpen() const noexcept { return display != nullptr; }

    /** Maps or unmaps the component's native window: JUCE's components keep their visibility. */
    void map (juce::Component&, bool shouldBeMapped);
    void map (void* nativeWindow, bool shouldBeMapped);

    /** Puts the component's native window into another's, at its top left corner. */
    void reparent (juce::Component&, juce::Component& newParent);

    /** Runs JUCE's loop until the server has mapped the component's window (JUCE's requests
        leave with its next turn of the loop); false after two seconds. */
    bool waitUntilMapped (juce::Component&);

    /** A window of the host's own at a place on the screen, shown, as a host makes the window
        it holds a plug-in's editor in (destroyed with the connection). */
    unsigned long createWindow (juce::Rectangle<int> onScreen);

    /** The window that has the X input focus (Xlib's PointerRoot or None as they are), and
        how a host gives it to a window of its own. */
    unsigned long getInputFocus() const;
    void setInputFocus (unsigned long window);

    /** The component's native window. */
    static unsigned long windowOf (juce::Component&);

    /** A key pressed and released as a user does, through the X server's XTEST extension
        (named as Xlib names its symbols: "a", "period", "Return"); false without it. */
    bool pressKey (const char* keySymbol);

    /** Moves the X server's pointer to a point of the screen, as the user does (JUCE hears of
        it as of the user's moves: entering and leaving its windows). */
    void movePointer (juce::Point<int> onScreen);

    /** A mapped top-level window of the host's own, as a host holds a plug-in's window in; its
        native handle. */
    void* makeWindow (juce::Rectangle<int> bounds);
    void destroyWindow (void* window);

private:
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (HostsXConnection)
};

} // namespace brolk::test
