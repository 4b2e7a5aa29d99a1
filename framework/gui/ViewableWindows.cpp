#include "ViewableWindows.h"

#if JUCE_LINUX || JUCE_BSD
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>
#endif

namespace VDQ
{

#if JUCE_LINUX || JUCE_BSD

/**
    A connection to the X server of its own, on which it follows the windows it is asked about.
    Its errors come back to it alone (as xcb does it: with the reply, or as an event), so a
    window that another client destroys meanwhile harms nobody. libxcb is loaded when the
    connection opens, as JUCE loads libX11: the module loads without it.
*/
class ViewableWindows::Connection
{
public:
    static std::unique_ptr<Connection> open (std::function<void()> onChange)
    {
        auto connection = std::unique_ptr<Connection> (new Connection (std::move (onChange)));
        return connection->server != nullptr ? std::move (connection) : nullptr;
    }

    ~Connection()
    {
        if (server == nullptr)
            return;

        stopReading();
        xcb.disconnect (server);
    }

    /** Follows the window from now on (until it is destroyed). mappedByJuce: JUCE has mapped
        the window or is about to (its requests may not have reached the server yet). */
    bool isViewable (xcb_window_t window, bool mappedByJuce)
    {
        if (const auto found = windows.find (window); found != windows.end())
            return found->second.isViewable();

        if (! reading)
            return true;

        windows[window] = {};
        selectAroundFollowedWindows();

        // From now on its own map and unmap events tell whether it is mapped.
        {
            const Freed<xcb_get_window_attributes_reply_t> attributes (
                xcb.getWindowAttributesReply (server, xcb.getWindowAttributes (server, window), nullptr));

            windows[window].mapped = mappedByJuce || ! attributes || attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        }

        readWhatLiesAround();

        if (! handleQueuedEvents())
            return true;

        // Others' changes came with their events; this one's first reading is no change.
        changed = false;

        const auto found = windows.find (window);
        return found == windows.end() || found->second.isViewable();
    }

private:
    /** The functions of libxcb that it uses. */
    struct Xcb
    {
        bool load()
        {
            if (! library.open ("libxcb.so.1"))
                return false;

            const auto bind = [this] (auto& function, const char* name) {
                function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (library.getFunction (name));
                return function != nullptr;
            };

            return bind (connect, "xcb_connect") && bind (hasError, "xcb_connection_has_error") && bind (disconnect, "xcb_disconnect")
                   && bind (getFileDescriptor, "xcb_get_file_descriptor") && bind (flush, "xcb_flush")
                   && bind (pollForEvent, "xcb_poll_for_event") && bind (pollForQueuedEvent, "xcb_poll_for_queued_event")
                   && bind (changeWindowAttributes, "xcb_change_window_attributes") && bind (queryTree, "xcb_query_tree")
                   && bind (queryTreeReply, "xcb_query_tree_reply") && bind (getWindowAttributes, "xcb_get_window_attributes")
                   && bind (getWindowAttributesReply, "xcb_get_window_attributes_reply");
        }

        juce::DynamicLibrary library;
        xcb_connection_t* (*connect) (const char*, int*) = nullptr;
        int (*hasError) (xcb_connection_t*) = nullptr;
        void (*disconnect) (xcb_connection_t*) = nullptr;
        int (*getFileDescriptor) (xcb_connection_t*) = nullptr;
        int (*flush) (xcb_connection_t*) = nullptr;
        xcb_generic_event_t* (*pollForEvent) (xcb_connection_t*) = nullptr;
        xcb_generic_event_t* (*pollForQueuedEvent) (xcb_connection_t*) = nullptr;
        xcb_void_cookie_t (*changeWindowAttributes) (xcb_connection_t*, xcb_window_t, uint32_t, const void*) = nullptr;
        xcb_query_tree_cookie_t (*queryTree) (xcb_connection_t*, xcb_window_t) = nullptr;
        xcb_query_tree_reply_t* (*queryTreeReply) (xcb_connection_t*, xcb_query_tree_cookie_t, xcb_generic_error_t**) = nullptr;
        xcb_get_window_attributes_cookie_t (*getWindowAttributes) (xcb_connection_t*, xcb_window_t) = nullptr;
        xcb_get_window_attributes_reply_t* (*getWindowAttributesReply) (xcb_connection_t*, xcb_get_window_attributes_cookie_t,
                                                                        xcb_generic_error_t**) = nullptr;
    };

    /** A reply or an event, which xcb hands over for the caller to free. */
    struct FreeWithC
    {
        void operator() (void* p) const { std::free (p); }
    };

    template <typename T>
    using Freed = std::unique_ptr<T, FreeWithC>;

    struct Followed
    {
        std::vector<xcb_window_t> around; // its parent, the parent's parent, ... below the root
        bool mapped = true;               // the window itself
        bool aroundViewable = true;       // its parent can be seen (or it has none but the root)

        bool isViewable() const noexcept { return mapped && aroundViewable; }
    };

    explicit Connection (std::function<void()> onChangeToCall)
        : onChange (std::move (onChangeToCall))
    {
        if (! xcb.load())
            return;

        server = xcb.connect (nullptr, nullptr);

        if (xcb.hasError (server) != 0)
        {
            xcb.disconnect (server);
            server = nullptr;
            return;
        }

        juce::LinuxEventLoop::registerFdCallback (xcb.getFileDescriptor (server), [this] (int) { handleEvents (false); });
        reading = true;
    }

    void stopReading()
    {
        if (std::exchange (reading, false))
            juce::LinuxEventLoop::unregisterFdCallback (xcb.getFileDescriptor (server));
    }

    /** What the events of one reading ask for. */
    struct Work
    {
        bool readStates = false, selectAgain = false;
    };

    Work take (const xcb_generic_event_t& event)
    {
        switch (event.response_type & 0x7f)
        {
            case XCB_MAP_NOTIFY:
                setMapped (reinterpret_cast<const xcb_map_notify_event_t&> (event).window, true);
                return { true, false };

            case XCB_UNMAP_NOTIFY:
                setMapped (reinterpret_cast<const xcb_unmap_notify_event_t&> (event).window, false);
                return { true, false };

            case XCB_REPARENT_NOTIFY:
                return { true, true };

            case XCB_DESTROY_NOTIFY:
            {
                const auto window = reinterpret_cast<const xcb_destroy_notify_event_t&> (event).window;
                windows.erase (window);
                selected.erase (window);
                return { true, true };
            }

            default: // moves and sizes, and the errors of windows that are gone
                return {};
        }
    }

    void setMapped (xcb_window_t window, bool mapped)
    {
        if (const auto found = windows.find (window); found != windows.end())
        {
            changed = changed || found->second.mapped != mapped;
            found->second.mapped = mapped;
        }
    }

    /** Reads the events the server sent; with queuedOnly, those that replies brought along.
        False when a listener ended the connection. */
    bool handleEvents (bool queuedOnly)
    {
        Work work;

        while (auto event = Freed<xcb_generic_event_t> (queuedOnly ? xcb.pollForQueuedEvent (server) : xcb.pollForEvent (server)))
        {
            const auto more = take (*event);
            work.readStates = work.readStates || more.readStates;
            work.selectAgain = work.selectAgain || more.selectAgain;
        }

        if (xcb.hasError (server) != 0 && reading)
        {
            // The server is gone: its descriptor would stay readable for ever. Nothing is
            // followed any more, and every window counts as one that can be seen.
            stopReading();
            windows.clear();
            onChange();
            return false;
        }

        if (! work.readStates)
            return true;

        if (work.selectAgain)
            selectAroundFollowedWindows();

        readWhatLiesAround();

        if (std::exchange (changed, false))
        {
            // A listener may end the last user of the connection.
            const juce::WeakReference<Connection> self (this);
            onChange();

            if (self == nullptr)
                return false;
        }

        // The replies may have brought events along, which the descriptor no longer shows.
        return handleQueuedEvents();
    }

    bool handleQueuedEvents() { return handleEvents (true); }

    /** The windows around each followed window, and their events, as they are now. */
    void selectAroundFollowedWindows()
    {
        std::set<xcb_window_t> wanted;

        for (auto& [window, followed] : windows)
        {
            followed.around.clear();
            wanted.insert (window);

            for (auto child = window;;)
            {
                const Freed<xcb_query_tree_reply_t> tree (xcb.queryTreeReply (server, xcb.queryTree (server, child), nullptr));

                if (! tree || tree->parent == XCB_NONE || tree->parent == tree->root)
                    break;

                followed.around.push_back (tree->parent);
                wanted.insert (tree->parent);
                child = tree->parent;
            }
        }

        const auto select = [this] (xcb_window_t window, uint32_t mask) { xcb.changeWindowAttributes (server, window, XCB_CW_EVENT_MASK, &mask); };

        for (const auto window : selected)
            if (wanted.count (window) == 0)
                select (window, XCB_EVENT_MASK_NO_EVENT);

        for (const auto window : wanted)
            if (selected.count (window) == 0)
                select (window, XCB_EVENT_MASK_STRUCTURE_NOTIFY);

        selected = std::move (wanted);
        xcb.flush (server);
    }

    /** Reads whether the parent of each followed window can be seen (it and every window
        around it mapped). Events selected before are sent for every change after the reading. */
    void readWhatLiesAround()
    {
        std::vector<std::pair<xcb_window_t, xcb_get_window_attributes_cookie_t>> asked;

        for (const auto& [window, followed] : windows)
            if (! followed.around.empty())
                asked.emplace_back (window, xcb.getWindowAttributes (server, followed.around.front()));

        for (auto& [window, followed] : windows)
            if (followed.around.empty())
                followed.aroundViewable = true;

        for (const auto& [window, cookie] : asked)
        {
            const Freed<xcb_get_window_attributes_reply_t> attributes (xcb.getWindowAttributesReply (server, cookie, nullptr));

            // A parent that is gone shows nothing and hides nothing.
            const auto viewable = ! attributes || attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            auto& followed = windows[window];
            changed = changed || followed.aroundViewable != viewable;
            followed.aroundViewable = viewable;
        }
    }

    Xcb xcb;
    xcb_connection_t* server = nullptr;
    std::function<void()> onChange;
    std::map<xcb_window_t, Followed> windows;
    std::set<xcb_window_t> selected;
    bool changed = false; // since the listeners were last told
    bool reading = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Connection)
};

#else

/** Elsewhere no window is followed: every one counts as one that can be seen. */
class ViewableWindows::Connection
{
public:
    static std::unique_ptr<Connection> open (std::function<void()>) { return nullptr; }
    bool isViewable (void*, bool) { return true; }
};

#endif

//==============================================================================
ViewableWindows::ViewableWindows() = default;

ViewableWindows::~ViewableWindows() = default;

bool ViewableWindows::isInHiddenWindow (const juce::Component& component)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return false;

    if (! connectionTried)
    {
        connectionTried = true;
        connection = Connection::open ([this] { listeners.call ([] (Listener& l) { l.viewableWindowsChanged(); }); });
    }

    if (connection == nullptr)
        return false;

    // JUCE maps the window of a visible component.
    const auto mappedByJuce = peer->getComponent().isVisible();

#if JUCE_LINUX || JUCE_BSD
    return ! connection->isViewable ((xcb_window_t) (juce::pointer_sized_uint) peer->getNativeHandle(), mappedByJuce);
#else
    return ! connection->isViewable (peer->getNativeHandle(), mappedByJuce);
#endif
}

void ViewableWindows::addListener (Listener* listener)
{
    listeners.add (listener);
}

void ViewableWindows::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

} // namespace VDQ
