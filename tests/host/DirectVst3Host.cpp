/*
 * Drives a built VST3 module the way a Linux host does, without JUCE's hosting in between.
 * Vst3Module loads and enters the binary and picks its audio component class; ModuleInstance
 * builds the component and edit controller from that factory, connects them and records their
 * callbacks in a RecordingComponentHandler. OpenEditor attaches the controller's view to an X
 * window of its own and hands the view the HostRunLoop through its frame. Handlers and timers run
 * only inside serveFor (which serveUntil calls) on the test's thread, so each simulated pointer,
 * button or key event sent through XTEST is followed by serving the loop. All X work shares one
 * display connection opened once per process, and the free functions snapshot top-level windows
 * and pixels to see what a click opened or changed.
 */
#include "DirectVst3Host.h"

#include "tools/vst3host/Vst3Host.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

#include <poll.h>

namespace brolk::test
{
namespace Vst = Steinberg::Vst;
namespace Linux = Steinberg::Linux;
using Steinberg::kInvalidArgument;
using Steinberg::kNoInterface;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::tresult;
using Steinberg::FUnknownPrivate::iidEqual;

namespace
{
// Answers a query for the given interface or for FUnknown with the object itself and no added
// reference; each class that uses it does not count references (its addRef and release return 1).
template <typename Interface>
tresult giveInterface (Interface* object, const Steinberg::TUID requested, void** result)
{
    if (iidEqual (requested, Interface::iid) || iidEqual (requested, Steinberg::FUnknown::iid))
    {
        *result = object;
        return kResultOk;
    }

    *result = nullptr;
    return kNoInterface;
}

/** The host's connection to the X server, open for as long as the process runs (a DAW keeps its
    own): when its last client goes, the X server resets itself, and a connection made
    meanwhile fails. */
Display* hostDisplay()
{
    // A function-local static, so the error handler is installed and the display opened once, on
    // first use, before any caller gets the pointer; XOpenDisplay with nullptr takes the server
    // from DISPLAY and gives nullptr when none answers.
    static Display* const display = [] {
        brolk::host::installHostXErrorHandler();
        return XOpenDisplay (nullptr);
    }();

    return display;
}

// Opened as the process starts, as a DAW opens its own before it loads any plug-in. The
// module's JUCE closes its own connection when the module's last instance goes (one made
// through JUCE's hosting, in an earlier test), and the server, left without a client, resets:
// a first connection made right then would fail.
const auto* const openedAtStart = hostDisplay();

// String128 holds zero-terminated UTF-16, so the text is read up to its terminator.
juce::String fromVst (const Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

/** The host's context: the SDK's example host application, under its own name or one given,
    that counts its references as COM asks (the SDK's class counts none, its release does
    nothing). The module's factory keeps the context it was given until it is given another or
    goes itself, and the factory outlives this host's use of the module wherever another host in
    the process holds it too (JUCE's hosting keeps every module it opened, with a reference to its
    factory, until JUCE shuts down). The context goes with the last reference. */
class HostContext final : public Vst::HostApplication
{
public:
    explicit HostContext (const juce::String& nameToGive) : name (nameToGive) {}

    tresult PLUGIN_API getName (Vst::String128 result) override
    {
        // An empty name falls back to the SDK's example host name.
        if (name.isEmpty())
            return HostApplication::getName (result);

        const auto utf16 = name.toUTF16();
        // At most 127 UTF-16 units are copied so the terminator still fits in the 128-unit buffer:
        // a 200-unit name gives 127 units and a 0 at index 127.
        const auto length = std::min<size_t> (utf16.length(), 127);
        std::copy (utf16.getAddress(), utf16.getAddress() + length, result);
        result[length] = 0;
        return kResultTrue;
    }

    // The count starts at 1 for the host's own reference; with the factory's added it is 2, the
    // factory's release brings it to 1, and the host's release in ~Vst3Module brings it to 0 and
    // deletes the context.
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }

    Steinberg::uint32 PLUGIN_API release() override
    {
        const auto left = --references;

        if (left == 0)
            delete this;

        return (Steinberg::uint32) left;
    }

private:
    const juce::String name;
    std::atomic<int> references { 1 }; // the host's own
};
} // namespace

//==============================================================================
tresult PLUGIN_API HostRunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    // A null handler is refused; the same handler may be registered for several descriptors, and
    // each pair is kept as its own registration.
    if (handler == nullptr)
        return kInvalidArgument;

    registrations.push_back ({ handler, fd });
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    if (handler == nullptr)
        return kInvalidArgument;

    // Removes every registration of the handler, whatever its descriptor, and succeeds even when
    // there was none.
    registrations.erase (std::remove_if (registrations.begin(), registrations.end(),
                                         [handler] (const Registration& r) { return r.handler == handler; }),
                         registrations.end());
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A zero interval is refused, since such a timer would be due on every pass of serveFor.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;

    const std::chrono::milliseconds interval { (std::chrono::milliseconds::rep) milliseconds };
    // The first call comes one interval after registering, not at once.
    timers.push_back ({ handler, interval, std::chrono::steady_clock::now() + interval });
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
    // Only the first timer of this handler is removed; an unknown or null handler gives
    // kInvalidArgument.
    const auto timer = std::find_if (timers.begin(), timers.end(), [handler] (const Timer& t) { return t.handler == handler; });

    if (timer == timers.end())
        return kInvalidArgument;

    timers.erase (timer);
    return kResultTrue;
}

// Matches handler and descriptor both, so a registration that an earlier handler of the same round
// removed is skipped rather than called.
bool HostRunLoop::isRegistered (const Registration& registration) const
{
    return std::any_of (registrations.begin(), registrations.end(), [&] (const Registration& r) {
        return r.handler == registration.handler && r.fd == registration.fd;
    });
}

void HostRunLoop::serveFor (int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);

    // Each pass sleeps in poll until a descriptor becomes readable, the earliest timer falls due
    // or the end comes, then serves the descriptors and the due timers.
    for (auto now = Clock::now(); now < end; now = Clock::now())
    {
        auto wake = end;

        for (const auto& timer : timers)
            wake = std::min (wake, timer.due);

        std::vector<pollfd> descriptors;

        // Several handlers may share one descriptor: it is polled once, and every handler on it is
        // called below.
        for (const auto& registration : registrations)
            if (std::none_of (descriptors.begin(), descriptors.end(), [&] (const pollfd& d) { return d.fd == registration.fd; }))
                descriptors.push_back ({ registration.fd, POLLIN, 0 });

        // Rounded up so poll does not wake just before a timer is due and spin: a timer due in 0.3
        // ms gives a timeout of 1 ms.
        const auto timeout = std::chrono::ceil<std::chrono::milliseconds> (wake - now).count();

        // An overdue timer makes the timeout negative, which is clamped to 0 so poll only checks;
        // with no descriptors poll simply sleeps. An error or a timeout skips the handlers and
        // only the timers are served.
        if (poll (descriptors.data(), (nfds_t) descriptors.size(), (int) std::max<decltype (timeout)> (0, timeout)) > 0)
        {
            ++wakeUps;

            // A handler may register and unregister handlers while it is called (the plug-in
            // registers all of its descriptors again whenever a view comes or goes).
            const auto served = registrations;

            // Hang-up and error wake the handlers as readability does, so a closed descriptor is
            // still passed to its handler.
            for (const auto& descriptor : descriptors)
                if ((descriptor.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    for (const auto& registration : served)
                        if (registration.fd == descriptor.fd && isRegistered (registration))
                            registration.handler->onFDIsSet (registration.fd);
        }

        serveDueTimers();
    }
}

bool HostRunLoop::serveUntil (const std::function<bool()>& condition, int mostMilliseconds)
{
    // The bound is counted in steps of 20 ms rather than read from a clock; each serveFor lasts
    // its full step, so served tracks the time spent.
    constexpr int step = 20;

    for (int served = 0; ! condition(); served += step)
    {
        // The condition is checked once more after the last step: with 3000 ms, it is checked 151
        // times over 150 steps; with 0 ms it is checked once and no serving happens.
        if (served >= mostMilliseconds)
            return false;

        serveFor (step);
    }

    return true;
}

void HostRunLoop::serveDueTimers()
{
    // One time is taken for the whole round, so a timer that a callback makes due later in the
    // round waits for the next round.
    const auto now = std::chrono::steady_clock::now();
    // Timers registered during a callback are not in the copy and are not served this round.
    const auto due = timers; // a timer may unregister itself, or others

    for (const auto& timer : due)
    {
        if (timer.due > now)
            continue;

        // The live entry is looked up again, since an earlier callback may have unregistered this
        // timer.
        const auto registered = std::find_if (timers.begin(), timers.end(), [&] (const Timer& t) { return t.handler == timer.handler; });

        if (registered == timers.end())
            continue;

        // Rescheduled before the call, because the callback may change the vector and invalidate
        // the iterator. The next due time counts from now, so a timer served 100 ms late fires
        // once, not once per missed interval.
        registered->due = now + registered->interval;
        timer.handler->onTimer();
    }
}

tresult PLUGIN_API HostRunLoop::queryInterface (const Steinberg::TUID requested, void** result)
{
    return giveInterface<Linux::IRunLoop> (this, requested, result);
}

//==============================================================================
tresult PLUGIN_API RecordingComponentHandler::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
    // Edits are recorded in call order; beginEdit and endEdit are not recorded.
    edits.push_back ({ id, value });
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent (Steinberg::int32 flags)
{
    // Read once so the record and the answer below agree, even if the flag changes meanwhile.
    const bool inside = insideSetComponentState;

    {
        const std::lock_guard<std::mutex> guard (lock);
        // The thread is recorded so a test can tell whether the call came off the host's thread.
        restarts.push_back ({ flags, inside, std::this_thread::get_id() });
    }

    // Inside setComponentState the host holds its lock: the call is refused (Ardour 7.3 waits
    // for the lock for good instead).
    return inside ? kResultFalse : kResultOk;
}

std::vector<RecordingComponentHandler::Restart> RecordingComponentHandler::getRestarts() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return restarts;
}

void RecordingComponentHandler::clearRestarts()
{
    const std::lock_guard<std::mutex> guard (lock);
    restarts.clear();
}

tresult PLUGIN_API RecordingComponentHandler::queryInterface (const Steinberg::TUID requested, void** result)
{
    return giveInterface<Vst::IComponentHandler> (this, requested, result);
}

//==============================================================================
Vst3Module::Vst3Module (const juce::String& hostName)
{
    // On any failure the constructor returns with factory still null, so isLoaded is false; the
    // destructor copes with each such partial state.
    if (! library.open (BROLK_VST3_BINARY))
        return;

    using ModuleEntry = bool (*) (void*);
    using GetFactory = Steinberg::IPluginFactory*(PLUGIN_API*) ();

    // ModuleExit is called later only when ModuleEntry both exists and returned true; without an
    // entry point the factory is never fetched.
    if (auto entry = reinterpret_cast<ModuleEntry> (library.getFunction ("ModuleEntry")))
        entered = entry (library.getNativeHandle());

    auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));

    if (! entered || getFactory == nullptr)
        return;

    auto* found = getFactory();

    if (found == nullptr)
        return;

    // The context is made only once a factory exists, and the factory is given it only through
    // IPluginFactory3; the reference that the query added is released at once.
    hostContext = new HostContext (hostName);

    Steinberg::IPluginFactory3* withContext = nullptr;

    if (found->queryInterface (Steinberg::IPluginFactory3::iid, (void**) &withContext) == kResultOk && withContext != nullptr)
    {
        withContext->setHostContext (hostContext);
        withContext->release();
    }

    // The first class whose category is the audio effect category becomes the component class, and
    // the factory's reference from GetPluginFactory is kept; with no such class it is released and
    // the module counts as not loaded.
    for (Steinberg::int32 i = 0; i < found->countClasses(); ++i)
    {
        Steinberg::PClassInfo info;

        if (found->getClassInfo (i, &info) == kResultOk && juce::String (info.category) == kVstAudioEffectClass)
        {
            std::copy (std::begin (info.cid), std::end (info.cid), std::begin (componentClass));
            factory = found;
            return;
        }
    }

    found->release();
}

Vst3Module::~Vst3Module()
{
    // The factory goes first and ModuleExit comes after it, once the module's objects are let go.
    if (factory != nullptr)
        factory->release();

    if (entered)
        if (auto exit = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit")))
            exit();

    // The host's own reference: the context goes once the module has let go of it too.
    if (hostContext != nullptr)
        hostContext->release();
}

//==============================================================================
ModuleInstance::ModuleInstance (Vst3Module& module)
{
    // A module that did not load leaves both pointers null and isReady false.
    if (! module.isLoaded())
        return;

    auto& factory = module.getFactory();

    if (factory.createInstance (module.getComponentClass(), Vst::IComponent::iid, (void**) &component) != kResultOk || component == nullptr)
        return;

    // If the controller cannot be made, the component is still kept and is terminated and released
    // by the destructor.
    component->initialize (module.getHostContext());

    Steinberg::TUID controllerClass;
    Vst::IEditController* created = nullptr;

    if (component->getControllerClassId (controllerClass) != kResultTrue
        || factory.createInstance (controllerClass, Vst::IEditController::iid, (void**) &created) != kResultOk
        || created == nullptr)
        return;

    controller = created;
    controller->initialize (module.getHostContext());

    // Each query adds a reference, released in the destructor; the two are connected only when
    // both sides answer.
    component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentConnection);
    controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerConnection);

    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->connect (controllerConnection);
        controllerConnection->connect (componentConnection);
    }

    // The controller starts from the component's state, then learns of its host.
    Steinberg::MemoryStream state;
    component->getState (&state);
    // getState leaves the stream at its end, so it is rewound before the controller reads it.
    state.seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&state);
    // The handler is set only after the state is read, so the controller cannot call the handler
    // during that first setComponentState.
    controller->setComponentHandler (&handler);
}

ModuleInstance::~ModuleInstance()
{
    // Teardown mirrors the construction: disconnect, release the connection points, clear the
    // controller's handler, then terminate and release the controller before the component.
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }

    for (auto* connection : { componentConnection, controllerConnection })
        if (connection != nullptr)
            connection->release();

    if (controller != nullptr)
    {
        controller->setComponentHandler (nullptr);
        controller->terminate();
        controller->release();
    }

    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

// Walks every parameter and gives the id of the first whose title matches exactly; it needs a
// ready instance, since it calls the controller.
Vst::ParamID ModuleInstance::findParameter (const juce::String& title) const
{
    for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) == kResultOk && fromVst (info.title) == title)
            return info.id;
    }

    return Vst::kNoParamId;
}

juce::MemoryBlock ModuleInstance::saveState() const
{
    Steinberg::MemoryStream state;
    component->getState (&state);
    // The bytes are copied into the block, so the stream may go when the function returns.
    return { state.getData(), (size_t) state.getSize() };
}

tresult ModuleInstance::loadState (const juce::MemoryBlock& state)
{
    // Two streams over the same bytes, so that each reader starts from the beginning; the setState
    // result is not given back, only the controller's.
    Steinberg::MemoryStream forComponent (const_cast<void*> (state.getData()), (Steinberg::TSize) state.getSize());
    component->setState (&forComponent);

    Steinberg::MemoryStream forController (const_cast<void*> (state.getData()), (Steinberg::TSize) state.getSize());
    // The flag spans only the controller's call, so restartComponent during it is recorded as
    // inside and refused.
    handler.insideSetComponentState = true;
    const auto result = controller->setComponentState (&forController);
    handler.insideSetComponentState = false;
    return result;
}

tresult ModuleInstance::synchroniseController()
{
    // The flag is left unset here, so a restart during this setComponentState is answered
    // kResultOk.
    Steinberg::MemoryStream state;
    component->getState (&state);
    state.seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    return controller->setComponentState (&state);
}

//==============================================================================
bool hasDisplay()
{
    // Only checks that DISPLAY is set, not that a server answers; XSession::isOpen tells that.
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

XSession::XSession()
    : display (hostDisplay())
{
    if (display != nullptr)
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // Every session shares the one process-wide connection; the extension's version and bases
        // are not used.
        hasTestExtension = XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) != 0;
    }
}

void XSession::movePointer (juce::Point<int> onScreen)
{
    // Screen -1 moves the pointer on the current screen, and CurrentTime sends the event with no
    // delay; XFlush sends it at once without waiting for a reply.
    XTestFakeMotionEvent (display, -1, onScreen.x, onScreen.y, CurrentTime);
    XFlush (display);
}

void XSession::setButton (bool down)
{
    // Button 1 is the left button.
    XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
    XFlush (display);
}

void XSession::setKey (const char* keySymbol, bool down)
{
    // The name is turned into a keysym, then into the key code of the current keyboard map.
    const auto code = XKeysymToKeycode (display, XStringToKeysym (keySymbol));
    XTestFakeKeyEvent (display, code, down ? True : False, CurrentTime);
    XFlush (display);
}

void XSession::type (const juce::String& text)
{
    for (const auto character : text)
    {
        // A space is sent by its keysym name; any other character is used as its own keysym name,
        // which matches Xlib's names for lower-case letters and digits.
        const auto symbol = character == ' ' ? juce::String ("space") : juce::String::charToString (character);
        setKey (symbol.toRawUTF8(), true);
        setKey (symbol.toRawUTF8(), false);
    }
}

unsigned long XSession::getInputFocus() const
{
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus (display, &focus, &revertTo);
    // May give None or PointerRoot rather than a real window.
    return focus;
}

void XSession::setInputFocus (unsigned long window)
{
    XSetInputFocus (display, window, RevertToParent, CurrentTime);
    // XSync waits until the server has handled the request, so the focus has moved when this
    // returns.
    XSync (display, False);
}

//==============================================================================
OpenEditor::OpenEditor (XSession& sessionToUse, ModuleInstance& instance, HostRunLoop& runLoopToGive, juce::Point<int> topLeft)
    : session (sessionToUse), runLoop (runLoopToGive), position (topLeft)
{
    // Every early return leaves attached false, so isOpen tells whether the editor opened.
    if (session.get() == nullptr)
        return; // no server: not open

    // The view comes with a reference, released in releaseView; a view that does not support X11
    // embedding is still kept until then.
    view = instance.getController().createView (Vst::ViewType::kEditor);

    if (view == nullptr || view->isPlatformTypeSupported (Steinberg::kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return;

    // Asked before the window is made, so the host window starts at the view's size.
    view->getSize (&size);

    // Placed exactly where asked, whatever window manager runs.
    auto* display = session.get();
    const auto screen = DefaultScreen (display);
    XSetWindowAttributes attributes {};
    // Override-redirect keeps the window manager from moving or decorating the window.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel (display, screen);
    window = XCreateWindow (display, RootWindow (display, screen), position.x, position.y,
                            (unsigned int) size.getWidth(), (unsigned int) size.getHeight(), 0, DefaultDepth (display, screen),
                            InputOutput, DefaultVisual (display, screen), CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow (display, window);
    // Synced so the window exists and is mapped on the server before the view is attached into it.
    XSync (display, False);

    // The frame is set before attaching, so the view can already ask for the run loop or a resize
    // while it attaches.
    view->setFrame (this);
    attached = view->attached (reinterpret_cast<void*> (window), Steinberg::kPlatformTypeX11EmbedWindowID) == kResultOk;
}

OpenEditor::~OpenEditor()
{
    releaseView();
}

void OpenEditor::removeView()
{
    // removed is called only for an attached view, and the flag is cleared, so a second call does
    // nothing.
    if (view != nullptr && attached)
        view->removed();

    attached = false;
}

void OpenEditor::releaseView()
{
    // The view is removed before its frame is cleared and it is released, and the host window is
    // destroyed last; each step checks its state, so the destructor's call after an explicit one
    // does nothing more.
    removeView();

    if (view != nullptr)
    {
        view->setFrame (nullptr);
        view->release();
        view = nullptr;
    }

    if (window != 0)
    {
        XDestroyWindow (session.get(), window);
        XSync (session.get(), False);
        window = 0;
    }
}

void OpenEditor::setMapped (bool shouldBeMapped)
{
    if (window == 0)
        return;

    if (shouldBeMapped)
        XMapWindow (session.get(), window);
    else
        XUnmapWindow (session.get(), window);

    XSync (session.get(), False);
}

unsigned long OpenEditor::getViewWindow() const
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;

    // The view's native window is taken to be the first child that XQueryTree lists, the
    // bottommost in stacking order; 0 when the host window has no children.
    if (window != 0 && XQueryTree (session.get(), window, &root, &parent, &children, &count) != 0 && children != nullptr)
    {
        found = count > 0 ? children[0] : 0;
        XFree (children);
    }

    return found;
}

void OpenEditor::setViewWindowMapped (bool shouldBeMapped)
{
    if (const auto viewWindow = getViewWindow())
    {
        if (shouldBeMapped)
            XMapWindow (session.get(), viewWindow);
        else
            XUnmapWindow (session.get(), viewWindow);

        XSync (session.get(), False);
    }
}

juce::Rectangle<int> OpenEditor::getViewSize() const
{
    Steinberg::ViewRect rect {};

    // Asks the view itself, whereas getScreenBounds gives the size last set on the host window.
    if (view == nullptr || view->getSize (&rect) != kResultOk)
        return {};

    return { rect.getWidth(), rect.getHeight() };
}

juce::Rectangle<int> OpenEditor::getScreenBounds() const
{
    // Built from the stored position and size, without asking the server.
    return { position.x, position.y, size.getWidth(), size.getHeight() };
}

std::vector<unsigned long> OpenEditor::capture (juce::Rectangle<int> area) const
{
    std::vector<unsigned long> pixels;
    // The area is in the host window's coordinates; a null image, such as one of an area outside
    // the window, gives an empty vector.
    auto* image = XGetImage (session.get(), window, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                             (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    if (image == nullptr)
        return pixels;

    // Pixels are stored row by row, so a pixel lies at y times the width plus x: a 2 by 2 area
    // gives (0,0), (1,0), (0,1), (1,1).
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            pixels.push_back (XGetPixel (image, x, y));

    XDestroyImage (image);
    return pixels;
}

tresult PLUGIN_API OpenEditor::resizeView (Steinberg::IPlugView* resized, Steinberg::ViewRect* newSize)
{
    // Only the view this editor holds may resize it.
    if (resized != view || newSize == nullptr)
        return kInvalidArgument;

    // The stored size changes first so getScreenBounds follows the resize; the host window is
    // resized and synced before the view hears of its new size through onSize.
    size = *newSize;
    XResizeWindow (session.get(), window, (unsigned int) size.getWidth(), (unsigned int) size.getHeight());
    XSync (session.get(), False);
    return view->onSize (newSize);
}

tresult PLUGIN_API OpenEditor::queryInterface (const Steinberg::TUID requested, void** result)
{
    // The run loop is handed out through the frame, as Linux hosts do.
    if (iidEqual (requested, Linux::IRunLoop::iid))
    {
        *result = &runLoop;
        // The run loop is given without an added reference, since its addRef and release count
        // nothing.
        return kResultOk;
    }

    return giveInterface<Steinberg::IPlugFrame> (this, requested, result);
}

//==============================================================================
juce::String describeWindows (XSession& session, const std::set<unsigned long>& windows)
{
    juce::StringArray described;

    // The windows are described in the set's order, by window id.
    for (auto window : windows)
        described.add (screenBounds (session, window).toString());

    return described.joinIntoString ("; ");
}

/** The pointer comes to the point from just above, rests, and the button goes down. */
static void pointAndPress (XSession& session, HostRunLoop& runLoop, juce::Point<int> onScreen)
{
    // The pointer starts two pixels above the point; with the rests between steps the press takes
    // 600 ms in all.
    session.movePointer (onScreen - juce::Point<int> (0, 2));
    runLoop.serveFor (150);
    session.movePointer (onScreen);
    runLoop.serveFor (300);
    session.setButton (true);
    runLoop.serveFor (150);
}

void click (XSession& session, HostRunLoop& runLoop, juce::Point<int> onScreen)
{
    pointAndPress (session, runLoop, onScreen);
    // The release is not followed by serving, so the caller serves the loop for what the click
    // causes.
    session.setButton (false);
}

//==============================================================================
void drag (XSession& session, HostRunLoop& runLoop, juce::Point<int> from, juce::Point<int> to)
{
    constexpr int steps = 10;

    session.movePointer (from);
    runLoop.serveFor (50);
    session.setButton (true);
    runLoop.serveFor (50);

    for (int step = 1; step <= steps; ++step)
    {
        // Integer steps towards the end point, the last exactly on it: from (0,0) to (15,0), step
        // 1 lands on (1,0) and step 10 on (15,0).
        session.movePointer (from + (to - from) * step / steps);
        runLoop.serveFor (20);
    }

    session.setButton (false);
    runLoop.serveFor (100);
}

std::set<unsigned long> shownTopLevelWindows (Display* display)
{
    std::set<unsigned long> shown;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    // On failure no windows are given.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return shown;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

        // IsViewable needs the window and all its ancestors mapped; a window gone before its
        // attributes are read is skipped.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            shown.insert (children[i]);
    }

    if (children != nullptr)
        XFree (children);

    return shown;
}

std::set<unsigned long> newWindows (Display* display, const std::set<unsigned long>& before)
{
    std::set<unsigned long> added;

    // Only windows added since the snapshot are given; windows that closed meanwhile are not
    // reported.
    for (auto window : shownTopLevelWindows (display))
        if (before.count (window) == 0)
            added.insert (window);

    return added;
}

juce::Rectangle<int> screenBounds (Display* display, unsigned long window)
{
    XWindowAttributes attributes {};
    // The attributes start zeroed, so a window that is gone gives an empty rectangle; x and y are
    // relative to the parent, which for a top-level window is the root.
    XGetWindowAttributes (display, window, &attributes);
    return { attributes.x, attributes.y, attributes.width, attributes.height };
}

unsigned long topLevelWindowOf (Display* display, unsigned long window)
{
    if (window == None || window == PointerRoot)
        return 0;

    for (;;)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        // A window that is gone makes the query fail and gives 0.
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        // The root itself has no top-level window and gives 0.
        if (window == root)
            return 0;

        if (parent == root)
            return window;

        window = parent;
    }
}

std::optional<std::string> clickInTurn (XSession& session, HostRunLoop& runLoop, const OpenEditor& editor,
                                        const std::vector<Click>& clicks, std::set<unsigned long>& shownBeforeLastClick)
{
    auto* display = session.get();
    // The first snapshot is taken before any click, so a first click into an opened window looks
    // for a window shown since the call began.
    shownBeforeLastClick = shownTopLevelWindows (display);

    for (const auto& click : clicks)
    {
        juce::Point<int> onScreen;

        if (click.isInOpenedWindow())
        {
            // An opened window is one added since the snapshot taken before the previous click;
            // exactly one must have appeared.
            const auto opened = newWindows (display, shownBeforeLastClick);

            if (opened.size() != 1)
                return "no one window to click into (" + std::to_string (opened.size()) + " opened)";

            // Proportions scale with the window: in a 200 by 100 window at (50,40), a click at
            // (0.5, 0.25) lands on (150,65).
            const auto area = screenBounds (display, *opened.begin());
            onScreen = area.getPosition()
                       + juce::Point<int> ((int) (click.inOpenedWindow.x * (float) area.getWidth()),
                                           (int) (click.inOpenedWindow.y * (float) area.getHeight()));
        }
        else
        {
            onScreen = editor.getScreenBounds().getPosition() + click.inView;
        }

        // Retaken just before each press, so the next click compares against the windows shown
        // before this one.
        shownBeforeLastClick = shownTopLevelWindows (display);
        pointAndPress (session, runLoop, onScreen);

        if (! click.dragBy.isOrigin())
        {
            constexpr int steps = 10;

            for (int step = 1; step <= steps; ++step)
            {
                // The drag moves in ten steps of 20 ms while the button stays down; the release
                // below ends it.
                session.movePointer (onScreen + click.dragBy * step / steps);
                runLoop.serveFor (20);
            }
        }

        session.setButton (false);
        // Serving ends as soon as any new window shows; a click that opens nothing costs the full
        // 3000 ms, and that outcome is not treated as a failure.
        runLoop.serveUntil ([&] { return ! newWindows (display, shownBeforeLastClick).empty(); }, 3000);
    }

    return std::nullopt;
}

size_t countChangedPixels (const std::vector<unsigned long>& before, const std::vector<unsigned long>& after)
{
    // Pictures of different sizes count as changed in every pixel of the larger one: 100 pixels
    // against an empty capture give 100.
    if (before.size() != after.size())
        return std::max (before.size(), after.size());

    size_t changed = 0;

    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            ++changed;

    return changed;
}

} // namespace brolk::test
