// The built module's editor in a window that the host hides without closing it, as Ardour does
// when the user closes a plug-in's window: it unmaps its own window around the editor's (or the
// editor's window itself) and keeps the view to show it again. A window that cannot be seen
// draws nothing until it is mapped again; then the editor is as it was, in the same window, at its
// size and on its page, and draws and animates again, however often it was hidden, in each of
// several instances. It needs an X display (run under xvfb-run -a).

#include "DirectVst3Host.h"
#include "support/TestNames.h"
#include "tools/vst3host/Vst3Host.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{
const juce::File bundle = juce::File (BROLK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

/** MIT-SHM's request that puts a shared image into a drawable. */
constexpr int shmPutImageRequest = 3;

/**
    Counts the images put into the windows of one X client, window by window (the module's JUCE
    draws its editor so: core PutImage, or MIT-SHM's ShmPutImage). The client is the one that
    made a given window, so the windows it makes later count too. It reads them through the X
    server's RECORD extension, on two connections of its own.
*/
class DrawingCounter
{
public:
    /** Images put into a window, by window. */
    using Counts = std::map<Window, int>;

    explicit DrawingCounter (Window ofTheClient)
        : control (XOpenDisplay (nullptr)),
          data (XOpenDisplay (nullptr))
    {
        int major = 0, minor = 0;

        if (control == nullptr || data == nullptr || ! XRecordQueryVersion (control, &major, &minor))
            return;

        int firstEvent = 0, firstError = 0;

        if (! XQueryExtension (control, "MIT-SHM", &shmOpcode, &firstEvent, &firstError))
            shmOpcode = -1;

        XRecordRange* ranges[2] = { XRecordAllocRange(), XRecordAllocRange() };
        ranges[0]->core_requests.first = ranges[0]->core_requests.last = X_PutImage;
        ranges[1]->ext_requests.ext_major.first = ranges[1]->ext_requests.ext_major.last = (unsigned char) juce::jmax (0, shmOpcode);
        ranges[1]->ext_requests.ext_minor.first = ranges[1]->ext_requests.ext_minor.last = shmPutImageRequest;

        XRecordClientSpec client = ofTheClient;
        context = XRecordCreateContext (control, 0, &client, 1, ranges, shmOpcode >= 0 ? 2 : 1);
        XFree (ranges[0]);
        XFree (ranges[1]);
        XSync (control, False);

        recording = context != 0 && XRecordEnableContextAsync (data, context, intercept, reinterpret_cast<XPointer> (this));
    }

    ~DrawingCounter()
    {
        if (context != 0)
        {
            XRecordDisableContext (control, context);
            XRecordFreeContext (control, context);
            XSync (control, False);
            XRecordProcessReplies (data);
        }

        for (auto* display : { data, control })
            if (display != nullptr)
                XCloseDisplay (display);
    }

    bool isRecording() const { return recording; }

    /** The images put since the last call, as far as the server has passed them on. */
    Counts take()
    {
        XSync (control, False);
        XRecordProcessReplies (data);
        return std::exchange (counts, {});
    }

    static int total (const Counts& counts)
    {
        int sum = 0;

        for (const auto& [window, images] : counts)
            sum += images;

        return sum;
    }

    static int into (const Counts& counts, Window window)
    {
        const auto found = counts.find (window);
        return found != counts.end() ? found->second : 0;
    }

    /** The window inside a window of the host's top-level window: the plug-in's (0 while
        there is none). */
    static Window findPluginWindow (Window hostWindow)
    {
        auto* display = XOpenDisplay (nullptr);
        Window found = 0;

        for (auto child : children (display, hostWindow))
            if (const auto inner = children (display, child); ! inner.empty())
                found = inner.back();

        XCloseDisplay (display);
        return found;
    }

private:
    static std::vector<Window> children (Display* display, Window window)
    {
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;

        if (XQueryTree (display, window, &root, &parent, &list, &count) != 0 && list != nullptr)
        {
            result.assign (list, list + count);
            XFree (list);
        }

        return result;
    }

    static void intercept (XPointer closure, XRecordInterceptData* recorded)
    {
        auto& self = *reinterpret_cast<DrawingCounter*> (closure);

        if (recorded->category == XRecordFromClient && recorded->data != nullptr && recorded->data_len >= 3)
        {
            const auto* request = recorded->data;

            // A request longer than the length field allows (BIG-REQUESTS) gives its length in
            // four more bytes, before the drawable.
            const auto bigRequest = request[2] == 0 && request[3] == 0;
            CARD32 drawable = 0;
            std::memcpy (&drawable, request + (bigRequest ? 8 : 4), sizeof (drawable));

            if (recorded->client_swapped)
                drawable = juce::ByteOrder::swap ((juce::uint32) drawable);

            const auto putsImage = request[0] == X_PutImage || (self.shmOpcode >= 0 && request[0] == self.shmOpcode && request[1] == shmPutImageRequest);

            if (putsImage)
                ++self.counts[drawable];
        }

        XRecordFreeData (recorded);
    }

    Display* control;
    Display* data;
    int shmOpcode = -1;
    XRecordContext context = 0;
    bool recording = false;
    Counts counts;
};

struct UnmappedWindow
{
    std::string name;
    bool hostsWindow; // else the plug-in's own window
};

void PrintTo (const UnmappedWindow& c, std::ostream* out)
{
    *out << c.name;
}

class Vst3HiddenEditor : public ::testing::TestWithParam<UnmappedWindow>
{};

void dispatchFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

TEST_P (Vst3HiddenEditor, DrawsNothingWhileTheHostKeepsItsWindowUnmappedAndDrawsAgainOnceItIsMapped)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    brolk::host::installHostXErrorHandler();

    juce::String error;
    auto instance = brolk::host::loadBundle (bundle, rate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->setRateAndBufferSizeDetails (rate, blockSize);
    instance->prepareToPlay (rate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    dispatchFor (1000); // the first paint, and the pictures made for the size

    const auto hostWindow = (Window) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
    const auto pluginWindow = DrawingCounter::findPluginWindow (hostWindow);
    ASSERT_NE (pluginWindow, 0u) << "the plug-in's window inside the host's";

    DrawingCounter drawing (pluginWindow);

    if (! drawing.isRecording())
        GTEST_SKIP() << "the X server offers no RECORD extension";

    const auto map = [&] (bool shouldBeMapped) {
        const auto window = GetParam().hostsWindow ? editor->getPeer()->getNativeHandle() : (void*) (juce::pointer_sized_uint) pluginWindow;
        brolk::host::mapWindow (window, shouldBeMapped);
    };

    // The speaker's rings move on while nothing plays.
    dispatchFor (1000);
    EXPECT_GT (DrawingCounter::into (drawing.take(), pluginWindow), 5) << "the open editor draws its animation";

    map (false);
    dispatchFor (300); // the module hears of it, and what it drew before is passed on
    drawing.take();
    dispatchFor (1500);
    EXPECT_EQ (DrawingCounter::total (drawing.take()), 0) << "drawn into a window that cannot be seen";

    map (true);
    dispatchFor (1000);
    const auto shownWindow = DrawingCounter::findPluginWindow (hostWindow);
    EXPECT_GT (DrawingCounter::into (drawing.take(), shownWindow), 5) << "the editor is still once the window is mapped again";

    editor.reset();
    dispatchFor (50);
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Unmapped, Vst3HiddenEditor,
                          ::testing::Values (UnmappedWindow { "TheHostsWindow", true }, UnmappedWindow { "ThePluginsWindow", false }),
                          brolk::test::RowName());

//==============================================================================
namespace
{
using namespace brolk::test;

/** The editors open at "Mini" (0.6, not the first size of a fresh installation), expanded:
    720 x 601 pixels. */
constexpr int miniSizeId = 1;
constexpr float miniScale = 0.6f;
const juce::Rectangle<int> miniExpanded { 720, 601 };

/** In design pixels of the expanded window: a point of the FILTER tab (the edit panel lies at
    y 695, its last tab's visible part at 226 to 303 in it), and the area of the pages beside
    the tabs. */
const juce::Point<float> filterTab { 120.0f, 695.0f + 272.0f };
const juce::Rectangle<float> pagesArea { 360.0f, 700.0f, 835.0f, 290.0f };

/** Where the editors open on the screen: the second overlaps the first's lower right corner
    (the first's pages are compared left of it). */
const juce::Point<int> editorPlaces[] = { { 0, 0 }, { 560, 420 } };

/** Off every editor. */
const juce::Point<int> awayFromTheEditors { 1270, 10 };

constexpr int hidings = 3;

struct ShownAgainCase
{
    std::string name;
    int instances;
    bool hostsWindow; // else the module's own window inside the host's is unmapped
};

void PrintTo (const ShownAgainCase& c, std::ostream* out)
{
    *out << c.name;
}

class Vst3HiddenEditorShownAgain : public ::testing::TestWithParam<ShownAgainCase>
{};

void openEditorsAtMini()
{
    const auto settings = juce::File (juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {}))
                              .getChildFile ("user/Vornalis/Vornalis Brolk/plugin.settings");
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText ("<settings><gui size=\"" + juce::String (miniSizeId) + "\" show_expanded_view=\"1\"/></settings>");
}

juce::Rectangle<int> inView (juce::Rectangle<float> design)
{
    return (design * miniScale).getSmallestIntegerContainer();
}

juce::Point<int> inView (juce::Point<float> design)
{
    return (design * miniScale).roundToInt();
}

/** The pixels of two pictures of one area that differ by more than the edges of a picture
    painted whole and one painted in parts do (a level or two in a channel). */
size_t countPixelsApart (const std::vector<unsigned long>& before, const std::vector<unsigned long>& after)
{
    if (before.size() != after.size())
        return std::max (before.size(), after.size());

    size_t apart = 0;

    for (size_t i = 0; i < before.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs ((int) ((before[i] >> shift) & 0xff) - (int) ((after[i] >> shift) & 0xff)) > 4)
            {
                ++apart;
                break;
            }

    return apart;
}

juce::Rectangle<int> windowSize (XSession& session, unsigned long window)
{
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (session.get(), window, &attributes) == 0)
        return {};

    return { attributes.width, attributes.height };
}
} // namespace

TEST_P (Vst3HiddenEditorShownAgain, DrawsAndAnimatesAgainAtItsSizeOnItsPageEachTime)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run the host tests under xvfb-run -a";

    XSession session;
    ASSERT_TRUE (session.isOpen()) << "the X server offers no XTEST extension";
    openEditorsAtMini();

    Vst3Module module;
    ASSERT_TRUE (module.isLoaded());
    HostRunLoop runLoop;

    struct Shown
    {
        std::unique_ptr<ModuleInstance> instance;
        std::unique_ptr<OpenEditor> editor;
        juce::Rectangle<int> size, comparedArea;
        std::vector<unsigned long> page;
        unsigned long window = 0;
    };

    std::vector<Shown> shown ((size_t) GetParam().instances);

    for (size_t i = 0; i < shown.size(); ++i)
    {
        shown[i].instance = std::make_unique<ModuleInstance> (module);
        ASSERT_TRUE (shown[i].instance->isReady());
        shown[i].editor = std::make_unique<OpenEditor> (session, *shown[i].instance, runLoop, editorPlaces[i]);
        ASSERT_TRUE (shown[i].editor->isOpen());
    }

    runLoop.serveFor (1000); // the first paint, and the pictures made for the size

    DrawingCounter drawing (shown.front().editor->getViewWindow());

    if (! drawing.isRecording())
        GTEST_SKIP() << "the X server offers no RECORD extension";

    // Each editor shows its FILTER page, as the user left it.
    for (size_t i = 0; i < shown.size(); ++i)
    {
        auto& editor = *shown[i].editor;
        shown[i].size = editor.getViewSize();
        shown[i].window = editor.getViewWindow();
        ASSERT_EQ (shown[i].size, miniExpanded) << "opened at \"Mini\", expanded";

        auto& area = shown[i].comparedArea;
        area = inView (pagesArea);

        if (i + 1 < shown.size())
            area.setRight (juce::jmin (area.getRight(), (editorPlaces[i + 1] - editorPlaces[i]).x));

        const auto samplePage = editor.capture (area);
        session.movePointer (editorPlaces[i] + inView (filterTab));
        runLoop.serveFor (50);
        session.setButton (true);
        runLoop.serveFor (50);
        session.setButton (false);
        session.movePointer (awayFromTheEditors);
        runLoop.serveFor (300);

        shown[i].page = editor.capture (area);
        ASSERT_GT (countChangedPixels (samplePage, shown[i].page), (size_t) area.getWidth() * 10) << "the FILTER tab shows its page";
    }

    const auto map = [&] (bool shouldBeMapped) {
        for (auto& s : shown)
            if (GetParam().hostsWindow)
                s.editor->setMapped (shouldBeMapped);
            else
                s.editor->setViewWindowMapped (shouldBeMapped);
    };

    for (int hiding = 1; hiding <= hidings; ++hiding)
    {
        SCOPED_TRACE ("hidden for the " + std::to_string (hiding) + ". time");

        map (false);

        // The module hears of it; what it drew before reaches the counter, which the server
        // passes on in its own time: until a tenth of a second brings nothing.
        for (int waited = 0;; waited += 100)
        {
            ASSERT_LT (waited, 3000) << "the editors do not stop drawing";
            runLoop.serveFor (100);

            if (DrawingCounter::total (drawing.take()) == 0)
                break;
        }

        runLoop.serveFor (700);
        EXPECT_EQ (DrawingCounter::total (drawing.take()), 0) << "drawn while hidden";

        map (true);
        runLoop.serveFor (500); // the whole window painted again
        drawing.take();
        runLoop.serveFor (1000);
        const auto drawn = drawing.take();

        for (size_t i = 0; i < shown.size(); ++i)
        {
            SCOPED_TRACE ("the editor of instance " + std::to_string (i + 1));
            auto& editor = *shown[i].editor;
            const auto viewWindow = editor.getViewWindow();
            ASSERT_NE (viewWindow, 0u) << "no window in the host's";

            // A host may hold it: GTK's socket (Ardour's plug-in windows) ends with the window in
            // it, and shows nothing more.
            EXPECT_EQ (viewWindow, shown[i].window) << "the module's window in the host's is another";

            EXPECT_EQ (editor.getViewSize(), shown[i].size) << "the view's size";
            EXPECT_EQ (windowSize (session, viewWindow), shown[i].size) << "the window's size";

            // The speaker's rings move on while nothing plays: some thirty pictures a second.
            EXPECT_GT (DrawingCounter::into (drawn, viewWindow), 10) << "the editor is still once it is shown again";

            EXPECT_EQ (countPixelsApart (shown[i].page, editor.capture (shown[i].comparedArea)), 0u) << "the FILTER page as it was";
        }
    }

    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        it->editor.reset();

    runLoop.serveFor (100);
}

INSTANTIATE_TEST_SUITE_P (Hidden, Vst3HiddenEditorShownAgain,
                          ::testing::Values (ShownAgainCase { "TheHostsWindowThreeTimes", 1, true },
                                             ShownAgainCase { "ThePluginsOwnWindowThreeTimes", 1, false },
                                             ShownAgainCase { "TheHostsWindowsOfTwoInstancesThreeTimes", 2, true }),
                          brolk::test::RowName());
