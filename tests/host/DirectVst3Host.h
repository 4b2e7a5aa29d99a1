#pragma once

// A host of the built module's own VST3 objects, for what JUCE's hosting hides: the component
// handler that the edit controller calls back, and the run loop and the X window that a view
// is given. Editors open in X windows of the host's own and are served by one run loop of the
// host's own, on the test's thread, as a Linux DAW serves them on its UI thread. The mouse
// moves and presses through the X server's XTEST extension, as a user's does. It needs an X
// display (run under xvfb-run -a).

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace brolk::test
{

/** The host's run loop: serves the file descriptors and timers that views register, on the
    thread that calls serveFor (the host's UI thread). Every view gets this same one, as JUCE's
    own hosting gives every view its one run loop. */
class HostRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler*) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override;

    /** Calls the handlers of the descriptors that become readable, and the timers that fall
        due, for the given time. */
    void serveFor (int milliseconds);

    /** Serves until the condition holds, or at most for the given time (a bound that only
        catches a hang); true when the condition holds. */
    bool serveUntil (const std::function<bool()>& condition, int mostMilliseconds);

    /** How often serving woke from its sleep because a descriptor became readable (each such
        wake-up costs the host's UI thread a round of its loop, as a DAW's). */
    int getWakeUps() const noexcept { return wakeUps; }

    // The host owns it for longer than any view: references are not counted.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct Registration
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };

    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };

    bool isRegistered (const Registration&) const;
    void serveDueTimers();

    std::vector<Registration> registrations;
    std::vector<Timer> timers;
    int wakeUps = 0;
};

/** The component handler of one instance: records what the edit controller tells the host,
    and whether it did so while the host was inside the controller's setComponentState (where a
    host that holds a lock around loading a state, as Ardour 7.3 does, cannot take a call). A
    call may come on a thread other than the host's (that is a fault the tests look for), so
    the record of calls is kept under a lock. */
class RecordingComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    struct Edit
    {
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };

    struct Restart
    {
        Steinberg::int32 flags;
        bool insideSetComponentState;
        std::thread::id thread;
    };

    std::vector<Edit> edits;
    std::atomic<bool> insideSetComponentState { false };

    /** The restartComponent calls so far, on whichever thread they came. */
    std::vector<Restart> getRestarts() const;
    void clearRestarts();

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    mutable std::mutex lock;
    std::vector<Restart> restarts;
};

/** The built module, loaded and entered as a host does, with its plug-in factory. The host
    context names the host as its IHostApplication::getName gives it (the SDK's example host's
    name unless one is given: a host that a plug-in knows, Ardour, gives "Ardour"). */
class Vst3Module
{
public:
    explicit Vst3Module (const juce::String& hostName = {});
    ~Vst3Module();

    bool isLoaded() const { return factory != nullptr; }
    Steinberg::IPluginFactory& getFactory() const { return *factory; }
    Steinberg::FUnknown* getHostContext() const { return hostContext; }

    /** The class id of the module's audio component. */
    const Steinberg::TUID& getComponentClass() const { return componentClass; }

private:
    juce::DynamicLibrary library;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::FUnknown* hostContext = nullptr;
    Steinberg::TUID componentClass {};
    bool entered = false;
};

/** One instance as a host makes it: the component and its edit controller from the factory,
    both initialised and connected to each other, the controller told the component's state,
    and a recording component handler set. */
class ModuleInstance
{
public:
    explicit ModuleInstance (Vst3Module&);
    ~ModuleInstance();

    bool isReady() const { return controller != nullptr; }
    Steinberg::Vst::IComponent& getComponent() const { return *component; }
    Steinberg::Vst::IEditController& getController() const { return *controller; }

    /** The id of the parameter with this title; kNoParamId when there is none. */
    Steinberg::Vst::ParamID findParameter (const juce::String& title) const;

    /** The component's state, as a host saves it into its project or a preset. */
    juce::MemoryBlock saveState() const;

    /** What a host does to load a state: the component's setState, then the controller's
        setComponentState (the handler knows that it is inside that call). Gives what
        setComponentState returned. */
    Steinberg::tresult loadState (const juce::MemoryBlock&);

    /** What a host does to bring the controller to the component's state outside a load (Ardour
        does it as it makes an instance, its handler set): the component's getState, then the
        controller's setComponentState. No lock of the host's is held. */
    Steinberg::tresult synchroniseController();

    RecordingComponentHandler handler;

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
};

/** Whether an X server is there to open windows on (the host tests that need one skip
    themselves without it: run them under xvfb-run -a). */
bool hasDisplay();

/** The X server as a user meets it: the host's own connection (open for as long as the
    process runs, with an error handler that ignores errors as a DAW's does), windows, what they
    show, and the pointer moved and pressed through the XTEST extension. */
class XSession
{
public:
    XSession();

    /** False without a display or without the XTEST extension. */
    bool isOpen() const { return display != nullptr && hasTestExtension; }
    _XDisplay* get() const { return display; }

    void movePointer (juce::Point<int> onScreen);
    void setButton (bool down);

    /** Presses or releases a key, named as Xlib names its symbols ("a", "space", "Return",
        "Control_L"). */
    void setKey (const char* keySymbol, bool down);

    /** Types lower-case letters, digits and spaces as a user does, key by key. */
    void type (const juce::String& text);

    /** The window that has the X input focus (PointerRoot or None as Xlib gives them), and
        how to give it to a window, as a host does to its own. */
    unsigned long getInputFocus() const;
    void setInputFocus (unsigned long window);

private:
    _XDisplay* display = nullptr;
    bool hasTestExtension = false;
};

/** An editor opened as a host opens it: the controller's view attached to an X window of the
    host's own at a place on the screen, its frame handing out the host's run loop. Closing
    (destruction) does what a host does: removed, no frame, release, then the window goes. */
class OpenEditor final : public Steinberg::IPlugFrame
{
public:
    OpenEditor (XSession&, ModuleInstance&, HostRunLoop&, juce::Point<int> topLeft);
    ~OpenEditor();

    bool isOpen() const { return attached; }

    /** What a host does when it closes the window but keeps the view to show it again: the
        view is removed, not released. */
    void removeView();

    /** The view released after removeView, as a host does when it lets go of it at last; the
        window goes with it. */
    void releaseView();

    /** Maps or unmaps the host's window around the view, as a host that hides a plug-in's
        window without closing it (Ardour) does. */
    void setMapped (bool shouldBeMapped);

    /** The native window that the module made for the view inside the host's window, as the
        X server has it now (0 while there is none). */
    unsigned long getViewWindow() const;

    /** Maps or unmaps the module's own window inside the host's, as a host may hide the view. */
    void setViewWindowMapped (bool shouldBeMapped);

    /** The view's size as the view gives it (IPlugView::getSize). */
    juce::Rectangle<int> getViewSize() const;

    /** The view's place on the screen. */
    juce::Rectangle<int> getScreenBounds() const;

    /** The host's window that holds the view. */
    unsigned long getWindow() const noexcept { return window; }

    /** The pixels that the window shows in an area of the view. */
    std::vector<unsigned long> capture (juce::Rectangle<int> area) const;

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView*, Steinberg::ViewRect*) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    XSession& session;
    HostRunLoop& runLoop;
    Steinberg::IPlugView* view = nullptr;
    unsigned long window = 0;
    juce::Point<int> position;
    Steinberg::ViewRect size {};
    bool attached = false;
};

/** Where each of the windows lies, for a failure's message. */
juce::String describeWindows (XSession&, const std::set<unsigned long>& windows);

/** A click of the left button as a user makes it, the run loop served between the steps: the
    pointer comes to the point from just above (a menu highlights the item under the pointer on
    its own timer before a click takes it), rests, and the button goes down and up. */
void click (XSession&, HostRunLoop&, juce::Point<int> onScreen);

/** A mouse drag as a user makes it, the run loop served between the steps. */
void drag (XSession&, HostRunLoop&, juce::Point<int> fromOnScreen, juce::Point<int> toOnScreen);

/** The windows that the X server shows at the top level (mapped children of the root window),
    whoever made them: the module's JUCE puts each dialog, menu and alert into one. */
std::set<unsigned long> shownTopLevelWindows (_XDisplay*);

/** The shown top-level windows that are not among those given. */
std::set<unsigned long> newWindows (_XDisplay*, const std::set<unsigned long>& before);

/** A window's place on the screen (a top-level window's). */
juce::Rectangle<int> screenBounds (_XDisplay*, unsigned long window);

/** The top-level window that holds a window (itself when it is one); 0 for PointerRoot, None
    or a window that is gone. */
unsigned long topLevelWindowOf (_XDisplay*, unsigned long window);

inline std::set<unsigned long> shownTopLevelWindows (XSession& session) { return shownTopLevelWindows (session.get()); }
inline std::set<unsigned long> newWindows (XSession& session, const std::set<unsigned long>& before) { return newWindows (session.get(), before); }
inline juce::Rectangle<int> screenBounds (XSession& session, unsigned long window) { return screenBounds (session.get(), window); }

/** Where a user clicks: a point of the editor's view, or a place in the window that the click
    before opened (as proportions of its size, so that a menu's items are met at any scale).
    A click with a drag moves the pointer that far before it lets go. */
struct Click
{
    juce::Point<int> inView;
    juce::Point<float> inOpenedWindow { -1.0f, -1.0f };
    juce::Point<int> dragBy;

    bool isInOpenedWindow() const { return inOpenedWindow.x >= 0.0f; }
};

inline Click at (int x, int y) { return { { x, y }, { -1.0f, -1.0f }, {} }; }
inline Click inOpenedWindow (float x, float y) { return { {}, { x, y }, {} }; }
inline Click dragged (Click click, juce::Point<int> by)
{
    click.dragBy = by;
    return click;
}

/** Clicks one after another as a user does, the host's run loop served between them: the
    pointer rests over the place first (a menu highlights the item under the pointer on its own
    timer before a click takes it), and after each click the loop is served until a window
    opens or a moment has passed. shownBeforeLastClick ends as the windows shown before the
    last click. Gives what went wrong (a click into an opened window with none open), or
    nothing. */
std::optional<std::string> clickInTurn (XSession&, HostRunLoop&, const OpenEditor&, const std::vector<Click>&,
                                        std::set<unsigned long>& shownBeforeLastClick);

/** How many pixels differ between two pictures of the same area. */
size_t countChangedPixels (const std::vector<unsigned long>& before, const std::vector<unsigned long>& after);

} // namespace brolk::test
