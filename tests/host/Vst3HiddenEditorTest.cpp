// The built module's editor in a window that the host hides without closing it, as Ardour does
// when the user closes a plug-in's window: it unmaps its own window around the editor's (or the
// editor's window itself) and keeps the view to show it again. A window that cannot be seen
// draws nothing until it is mapped again. It needs an X display (run under xvfb-run -a).

#include "support/TestNames.h"
#include "tools/vst3host/Vst3Host.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <cstring>

namespace
{
const juce::File bundle = juce::File (BROLK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

/** MIT-SHM's request that puts a shared image into a drawable. */
constexpr int shmPutImageRequest = 3;

/**
    Counts the images put into one X window, by any client (the module's JUCE draws its editor
    so: core PutImage, or MIT-SHM's ShmPutImage). It reads them through the X server's RECORD
    extension, on two connections of its own.
*/
class DrawingCounter
{
public:
    explicit DrawingCounter (Window windowToWatch)
        : window (windowToWatch),
          control (XOpenDisplay (nullptr)),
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

        XRecordClientSpec clients = XRecordAllClients;
        context = XRecordCreateContext (control, 0, &clients, 1, ranges, shmOpcode >= 0 ? 2 : 1);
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

    /** The images put into the window since the last call, as far as the server has passed
        them on. */
    int take()
    {
        XSync (control, False);
        XRecordProcessReplies (data);
        return std::exchange (count, 0);
    }

    /** The window inside a window of the host's top-level window: the plug-in's. */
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

            if (putsImage && drawable == self.window)
                ++self.count;
        }

        XRecordFreeData (recorded);
    }

    Window window;
    Display* control;
    Display* data;
    int shmOpcode = -1;
    XRecordContext context = 0;
    bool recording = false;
    int count = 0;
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

    const auto pluginWindow = DrawingCounter::findPluginWindow ((Window) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle());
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
    EXPECT_GT (drawing.take(), 5) << "the open editor draws its animation";

    map (false);
    dispatchFor (300); // the module hears of it, and what it drew before is passed on
    drawing.take();
    dispatchFor (1500);
    EXPECT_EQ (drawing.take(), 0) << "drawn into a window that cannot be seen";

    map (true);
    dispatchFor (1000);
    EXPECT_GT (drawing.take(), 5) << "the editor is still once the window is mapped again";

    editor.reset();
    dispatchFor (50);
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Unmapped, Vst3HiddenEditor,
                          ::testing::Values (UnmappedWindow { "TheHostsWindow", true }, UnmappedWindow { "ThePluginsWindow", false }),
                          brolk::test::RowName());
