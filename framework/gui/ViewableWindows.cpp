#include "ViewableWindows.h"

#if JUCE_LINUX || JUCE_BSD
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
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

        // The windows around it, up to the root: one round trip a level.
        const auto chain = chainFrom (window);
        windows[window].around.assign (chain.empty() ? chain.end() : chain.begin() + 1, chain.end());
        selectAroundFollowedWindows();

        // From now on its own map and unmap events tell whether it is mapped.
        {
            const auto attributes = awaitReply (xcb.getWindowAttributesReply, xcb.getWindowAttributes (server, window));

            windows[window].mapped = mappedByJuce || ! attributes || attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        }

        readWhatLiesAround ({ window });

        if (! handleQueuedEvents())
            return true;

        // Others' changes came with their events; this one's first reading is no change.
        changed = false;

        const auto found = windows.find (window);
        return found == windows.end() || found->second.isViewable();
    }

    int getRepliesAwaited() const noexcept { return repliesAwaited; }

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

    /** Waits for the server's answer to a request: a round trip unless it came already. */
    template <typename Reply, typename Cookie>
    Freed<Reply> awaitReply (Reply* (*reply) (xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie)
    {
        ++repliesAwaited;
        return Freed<Reply> (reply (server, cookie, nullptr));
    }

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

        // JUCE's loop first gathers the callbacks of every ready descriptor and then calls them
        // one after the other: an earlier one (the host's window closing the last editor) may
        // end this connection before its own turn comes in the same round.
        juce::LinuxEventLoop::registerFdCallback (xcb.getFileDescriptor (server), [self = juce::WeakReference<Connection> (this)] (int) {
            if (auto* alive = self.get())
                alive->handleEvents (false);
        });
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
        bool windowsChanged = false;       // mapped, unmapped, moved or destroyed
        std::set<xcb_window_t> readAround; // followed windows whose parent's state may have changed
        bool selectAgain = false;
    };

    void take (const xcb_generic_event_t& event, Work& work)
    {
        const auto type = event.response_type & 0x7f;
        work.windowsChanged = work.windowsChanged || type == XCB_MAP_NOTIFY || type == XCB_UNMAP_NOTIFY || type == XCB_REPARENT_NOTIFY
                              || type == XCB_DESTROY_NOTIFY;

        switch (type)
        {
            case XCB_MAP_NOTIFY:
            {
                const auto window = reinterpret_cast<const xcb_map_notify_event_t&> (event).window;
                setMapped (window, true);
                addFollowedAround (window, work.readAround);
                return;
            }

            case XCB_UNMAP_NOTIFY:
            {
                const auto window = reinterpret_cast<const xcb_unmap_notify_event_t&> (event).window;
                setMapped (window, false);
                addFollowedAround (window, work.readAround);
                return;
            }

            case XCB_REPARENT_NOTIFY:
            {
                const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&> (event);
                moveChains (reparent.window, reparent.parent, work);
                return;
            }

            case XCB_DESTROY_NOTIFY:
            {
                const auto window = reinterpret_cast<const xcb_destroy_notify_event_t&> (event).window;
                windows.erase (window);
                selected.erase (window);

                // Its followed inner windows went before it; any left was moved meanwhile, and
                // what lies around it now is read again.
                std::set<xcb_window_t> around;
                addFollowedAround (window, around);

                for (const auto inner : around)
                {
                    const auto chain = chainFrom (inner);
                    windows[inner].around.assign (chain.empty() ? chain.end() : chain.begin() + 1, chain.end());
                }

                work.readAround.insert (around.begin(), around.end());
                work.selectAgain = true;
                return;
            }

            default: // moves and sizes, and the errors of windows that are gone
                return;
        }
    }

    /** Adds the followed windows that the window lies around. */
    void addFollowedAround (xcb_window_t window, std::set<xcb_window_t>& into) const
    {
        for (const auto& [followedWindow, followed] : windows)
            if (std::find (followed.around.begin(), followed.around.end(), window) != followed.around.end())
                into.insert (followedWindow);
    }

    /** A window (followed, or one around followed windows) was put into a new parent: above it,
        the chain of each window it carries is the new parent's, walked once. */
    void moveChains (xcb_window_t moved, xcb_window_t newParent, Work& work)
    {
        std::optional<std::vector<xcb_window_t>> newChain;

        for (auto& [window, followed] : windows)
        {
            auto& around = followed.around;
            auto kept = around.begin();

            if (window != moved)
            {
                const auto found = std::find (around.begin(), around.end(), moved);

                if (found == around.end())
                    continue;

                kept = found + 1;
            }

            if (! newChain.has_value())
                newChain = roots.count (newParent) != 0 ? std::vector<xcb_window_t>() : chainFrom (newParent);

            around.erase (kept, around.end());
            around.insert (around.end(), newChain->begin(), newChain->end());
            work.readAround.insert (window);
            work.selectAgain = true;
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
        const auto repliesBefore = repliesAwaited;
        Work work;

        while (auto event = Freed<xcb_generic_event_t> (queuedOnly ? xcb.pollForQueuedEvent (server) : xcb.pollForEvent (server)))
            take (*event, work);

        if (xcb.hasError (server) != 0 && reading)
        {
            // The server is gone: its descriptor would stay readable for ever. Nothing is
            // followed any more, and every window counts as one that can be seen.
            stopReading();
            windows.clear();
            onChange();
            return false;
        }

        if (! work.windowsChanged)
            return true;

        if (work.selectAgain)
            selectAroundFollowedWindows();

        readWhatLiesAround (work.readAround);

        if (std::exchange (changed, false))
        {
            // A listener may end the last user of the connection.
            const juce::WeakReference<Connection> self (this);
            onChange();

            if (self == nullptr)
                return false;
        }

        // The replies may have brought events along, which the descriptor no longer shows.
        return repliesAwaited == repliesBefore || handleQueuedEvents();
    }

    bool handleQueuedEvents() { return handleEvents (true); }

    /** The window and the windows around it, below the root (nothing for a root or a window
        that is gone): one round trip a level. */
    std::vector<xcb_window_t> chainFrom (xcb_window_t window)
    {
        std::vector<xcb_window_t> chain;

        for (auto child = window;;)
        {
            const auto tree = awaitReply (xcb.queryTreeReply, xcb.queryTree (server, child));

            if (! tree)
                break;

            roots.insert (tree->root);

            if (child == tree->root)
                break;

            chain.push_back (child);

            if (tree->parent == XCB_NONE || tree->parent == tree->root)
                break;

            child = tree->parent;
        }

        return chain;
    }

    /** Asks for the events of the followed windows and of the windows around them, and of no
        others. */
    void selectAroundFollowedWindows()
    {
        std::set<xcb_window_t> wanted;

        for (const auto& [window, followed] : windows)
        {
            wanted.insert (window);
            wanted.insert (followed.around.begin(), followed.around.end());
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

    /** Reads whether the parent of each of these followed windows can be seen (it and every
        window around it mapped), all in one round trip. Events selected before are sent for
        every change after the reading. */
    void readWhatLiesAround (const std::set<xcb_window_t>& followedWindows)
    {
        std::vector<std::pair<xcb_window_t, xcb_get_window_attributes_cookie_t>> asked;

        for (const auto window : followedWindows)
        {
            const auto found = windows.find (window);

            if (found == windows.end())
                continue;

            if (found->second.around.empty())
                setAroundViewable (found->second, true);
            else
                asked.emplace_back (window, xcb.getWindowAttributes (server, found->second.around.front()));
        }

        for (const auto& [window, cookie] : asked)
        {
            const auto attributes = awaitReply (xcb.getWindowAttributesReply, cookie);

            // A parent that is gone shows nothing and hides nothing.
            setAroundViewable (windows[window], ! attributes || attributes->map_state == XCB_MAP_STATE_VIEWABLE);
        }
    }

    void setAroundViewable (Followed& followed, bool viewable)
    {
        changed = changed || followed.aroundViewable != viewable;
        followed.aroundViewable = viewable;
    }

    Xcb xcb;
    xcb_connection_t* server = nullptr;
    std::function<void()> onChange;
    std::map<xcb_window_t, Followed> windows;
    std::set<xcb_window_t> selected;
    std::set<xcb_window_t> roots; // of the screens, as the server named them
    bool changed = false;         // since the listeners were last told
    bool reading = false;
    int repliesAwaited = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Connection)
};

#else

/** Elsewhere no window is followed: every one counts as one that can be seen. */
class ViewableWindows::Connection
{
public:
    static std::unique_ptr<Connection> open (std::function<void()>) { return nullptr; }
    bool isViewable (void*, bool) { return true; }
    int getRepliesAwaited() const noexcept { return 0; }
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

int ViewableWindows::getRepliesAwaited() const noexcept
{
    return connection != nullptr ? connection->getRepliesAwaited() : 0;
}

} // namespace VDQ
