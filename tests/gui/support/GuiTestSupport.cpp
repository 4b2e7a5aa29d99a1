/*
 * Helpers for GUI tests that paint components into images, read and count pixels, pump the JUCE
 * message loop, and write images to PNG. The file also lists the JUCE widgets in a tree that run
 * timers of their own or watch the desktop mouse. At startup it registers a gtest global
 * environment that installs an X error handler which ignores every error. hasDisplay is the gate
 * the display-needing tests check first. RepaintRecorder plugs into a component as its cached
 * image and gathers the areas it is asked to repaint.
 */
#include "GuiTestSupport.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include <dlfcn.h>

namespace
{
/** JUCE sets an X error handler only in standalone applications: in a plug-in that is the
    host's job, and this test binary is the host. Without a window manager Xvfb answers some of
    JUCE's requests with harmless errors (BadAtom), which Xlib's own handler would turn into an
    exit of the whole process. */
struct HarmlessXErrors : public ::testing::Environment
{
    // The handler types use void* so no X headers are needed. If the library or symbol cannot be
    // found, nothing is installed.
    void SetUp() override
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (xlib, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
    }
};

// Registered during static initialisation, so the handler is in place before any test; gtest takes
// ownership of the environment.
[[maybe_unused]] auto* const harmlessXErrors = ::testing::AddGlobalTestEnvironment (new HarmlessXErrors());
} // namespace

namespace brolk::test
{

bool hasDisplay()
{
    const auto* display = std::getenv ("DISPLAY");

    // An unset or empty DISPLAY answers false without touching JUCE's Desktop.
    if (display == nullptr || *display == 0)
        return false;

    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // A display must also be found with a non-empty area.
    return primary != nullptr && ! primary->totalArea.isEmpty();
}

// Device size is the logical size times the scale, rounded: 100×50 at 1.5 gives 150×75.
Canvas::Canvas (int logicalWidth, int logicalHeight, float scaleToUse, juce::Colour background)
    : image (juce::Image::ARGB, juce::roundToInt ((float) logicalWidth * scaleToUse), juce::roundToInt ((float) logicalHeight * scaleToUse), true),
      scale (scaleToUse),
      graphics (std::make_unique<juce::Graphics> (image))
{
    graphics->fillAll (background);
    graphics->addTransform (juce::AffineTransform::scale (scale));
}

// Logical coordinates scale and then floor. At 1.5, (10.4, 3.9) reads device pixel (15, 5).
juce::Colour Canvas::atLogical (float x, float y) const
{
    return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
}

juce::Image snapshot (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    // Only the part of the area inside the image is scanned, so an area wholly outside counts 0.
    const auto clipped = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++count;

    return count;
}

bool isNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // Each of the four channels must differ by at most the tolerance. With a tolerance of 8, red
    // 100 against 108 passes and against 109 fails.
    return std::abs ((int) actual.getAlpha() - (int) expected.getAlpha()) <= tolerance
           && std::abs ((int) actual.getRed() - (int) expected.getRed()) <= tolerance
           && std::abs ((int) actual.getGreen() - (int) expected.getGreen()) <= tolerance
           && std::abs ((int) actual.getBlue() - (int) expected.getBlue()) <= tolerance;
}

bool isReddish (juce::Colour colour)
{
    // Red must beat both green and blue by more than 8. A pixel of (40, 31, 20) with alpha 255
    // passes, but raising green to 32 fails.
    return colour.getAlpha() > 8 && colour.getRed() > colour.getGreen() + 8 && colour.getRed() > colour.getBlue() + 8;
}

bool isPainted (juce::Colour colour)
{
    return colour.getAlpha() != 0;
}

RepaintRecorder::RepaintRecorder (juce::Component& ownerToWatch)
    : owner (ownerToWatch)
{
}

RepaintRecorder& RepaintRecorder::attachTo (juce::Component& component)
{
    auto* recorder = new RepaintRecorder (component);
    // The component takes ownership of the recorder. Attaching it triggers a repaint, which is why
    // the areas are cleared before returning.
    component.setCachedComponentImage (recorder);
    recorder->clear();
    return *recorder;
}

void RepaintRecorder::paint (juce::Graphics& g)
{
    owner.paintEntireComponent (g, false);
}

bool RepaintRecorder::invalidateAll()
{
    areas.add (owner.getLocalBounds());
    return true;
}

bool RepaintRecorder::invalidate (const juce::Rectangle<int>& area)
{
    // Requests are clipped to the owner's bounds so that getArea counts only pixels of the
    // component.
    areas.add (area.getIntersection (owner.getLocalBounds()));
    return true;
}

int RepaintRecorder::getArea() const
{
    int area = 0;

    // The rectangles are summed as they are stored; RectangleList keeps them from overlapping, so
    // the total is the area of their union.
    for (const auto& r : areas)
        area += r.getWidth() * r.getHeight();

    return area;
}

bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    // The condition is checked before each 5 ms slice of the loop. Once the deadline passes it is
    // checked one last time, so one that came true in the final slice still counts. A timeout of 0
    // checks it at once and runs no slice.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

namespace
{
juce::String typeNameOf (const juce::Component* component)
{
    if (component == nullptr)
        return "nothing";

    int status = 0;
    // The demangled name is allocated with malloc, so it is freed with std::free. If demangling
    // fails, the raw typeid name is used instead.
    std::unique_ptr<char, decltype (&std::free)> name (abi::__cxa_demangle (typeid (*component).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name != nullptr ? juce::String (name.get()) : juce::String (typeid (*component).name());
}

void collectWidgetTimers (juce::Component& component, juce::StringArray& found)
{
    if (dynamic_cast<juce::CaretComponent*> (&component) != nullptr)
    {
        auto* editor = component.findParentComponentOfClass<juce::TextEditor>();
        // The caret is reported under the editor's parent, which names the component that holds
        // the editor.
        found.add ("the caret of a text editor in " + typeNameOf (editor != nullptr ? editor->getParentComponent() : nullptr));
    }
    else if (dynamic_cast<juce::ProgressBar*> (&component) != nullptr && component.isVisible())
    {
        found.add ("a progress bar in " + typeNameOf (component.getParentComponent()));
    }

    // The tree is walked depth first, so lines come out in child order.
    for (auto* child : component.getChildren())
        collectWidgetTimers (*child, found);
}
} // namespace

juce::StringArray findWidgetTimers (juce::Component& root)
{
    juce::StringArray found;
    collectWidgetTimers (root, found);
    return found;
}

namespace
{
void collectDesktopMouseWatchers (juce::Component& component, juce::StringArray& found)
{
    if (dynamic_cast<juce::TextEditor*> (&component) != nullptr)
        found.add ("a text editor in " + typeNameOf (component.getParentComponent()));
    else if (dynamic_cast<juce::TooltipWindow*> (&component) != nullptr)
        found.add ("a tooltip window in " + typeNameOf (component.getParentComponent()));

    for (auto* child : component.getChildren())
        collectDesktopMouseWatchers (*child, found);
}
} // namespace

juce::StringArray findDesktopMouseWatchers (juce::Component& root)
{
    juce::StringArray found;
    collectDesktopMouseWatchers (root, found);
    return found;
}

void keepImageIfAsked (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("BROLK_GUI_TEST_IMAGES", {});

    // Nothing is written when the variable is unset, empty or a relative path.
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return;

    // The name is made into a legal file name, and the folder is created when missing.
    const auto file = juce::File (folder).getChildFile (juce::File::createLegalFileName (name) + ".png");
    file.getParentDirectory().createDirectory();
    const auto png = encodePng (image);
    file.replaceWithData (png.getData(), png.getSize());
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

} // namespace brolk::test
