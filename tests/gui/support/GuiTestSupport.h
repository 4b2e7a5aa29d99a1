#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

// Helpers of the GUI tests: painting into images, reading pixels back, pumping the message
// loop, and telling whether an X display is there for the tests that need one.
namespace brolk::test
{

/** True when JUCE can reach an X display (the tests run under xvfb-run -a). */
bool hasDisplay();

/** A transparent ARGB image of a size with a graphics context at a scale on it: paint into
    `graphics` in logical coordinates, read the pixels of `image` in device pixels. */
struct Canvas
{
    Canvas (int logicalWidth, int logicalHeight, float scale = 1.0f, juce::Colour background = juce::Colour (0x00000000));

    juce::Colour at (int deviceX, int deviceY) const { return image.getPixelAt (deviceX, deviceY); }
    juce::Colour atLogical (float x, float y) const;

    juce::Image image;
    float scale;
    std::unique_ptr<juce::Graphics> graphics;
};

/** Paints a component (and its children) into an image at a scale. */
juce::Image snapshot (juce::Component& component, float scale = 1.0f);

/** The number of pixels in an area that satisfy a test. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test);

/** Colours within a tolerance per channel (alpha included). */
bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 8);

/** A visibly red-dominated pixel: what a red glow leaves on a transparent or dark ground. */
bool isReddish (juce::Colour colour);

/** Any pixel that is not fully transparent. */
bool isPainted (juce::Colour colour);

/**
    Records what a component is asked to repaint, itself or, through it, its children (in its
    own coordinates), and paints as usual. Give it to the component with
    setCachedComponentImage (which repaints once: clear() after); the component owns it.
*/
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& owner);

    /** Attaches a new recorder to the component and returns it, cleared. */
    static RepaintRecorder& attachTo (juce::Component& component);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>&) override;
    void releaseResources() override {}

    void clear() { areas.clear(); }

    /** The union of what was asked for since the last clear(), and its size in pixels. */
    juce::RectangleList<int> areas;
    int getArea() const;

private:
    juce::Component& owner;
};

/** Names the rows of a TEST_P table after their `name` field. */
struct CaseName
{
    template <typename Param>
    std::string operator() (const ::testing::TestParamInfo<Param>& row) const
    {
        return row.param.name;
    }
};

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs);

/** Runs the message loop for a while. */
void runMessageLoopFor (int milliseconds);

/** The widgets of JUCE's in a component tree that run a timer of their own, one line each:
    a text editor's caret (a juce::CaretComponent blinks on its timer for as long as it exists,
    whether its editor has the focus or can be seen or not), and a progress bar whose own
    visibility is set (a juce::ProgressBar animates while it is, whether or not its parents or
    its window show it). JUCE keeps both timers private, so they are found by what runs them. */
juce::StringArray findWidgetTimers (juce::Component& root);

/** The widgets of JUCE's in a component tree that listen to every mouse move on the desktop
    for as long as they exist, one line each: text editors and tooltip windows. While any
    exists, JUCE's desktop asks the X server for the pointer's position on a timer of its own,
    ten times a second and fifty while the pointer moves, whatever the widget's window shows. */
juce::StringArray findDesktopMouseWatchers (juce::Component& root);

/** With BROLK_GUI_TEST_IMAGES naming a folder, writes the image there as <name>.png, so that
    a failing pixel test can be looked at. */
void keepImageIfAsked (const juce::Image& image, const juce::String& name);

/** A PNG file in memory with the image's pixels. */
juce::MemoryBlock encodePng (const juce::Image& image);

} // namespace brolk::test

// clang-format off
/** Skips a test that needs an X server when there is none (its reason is printed). */
#define BROLK_REQUIRE_DISPLAY()                                                                   \
    if (! brolk::test::hasDisplay())                                                              \
        GTEST_SKIP() << "needs an X display: run the GUI tests under xvfb-run -a"
// clang-format on
