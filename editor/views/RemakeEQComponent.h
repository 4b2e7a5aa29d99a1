#pragma once

#include "framework/gui/LayeredShadow.h"
#include "framework/gui/OnScreenWatcher.h"
#include "framework/gui/VDQEQComponent.h"

#include <functional>

namespace halvorand::gui
{

/**
    The response view of the filter and noise pages: the framework's response display with the
    product's look. A dashed grid (the middle line and the quarters), the curve in pink with a red
    glow over a red wash that fades downwards, a 14-pixel ring as the node (filled while the mouse
    is over the view) and a thin rounded frame.

    The display's own timer acts only while the view is on screen (VDQ::isOnScreen), so a page
    that is hidden, or in the part of the window that the compact view leaves out, does no work.

    Message thread only.
*/
class RemakeEQComponent : public VDQEQComponent
{
public:
    RemakeEQComponent (juce::NormalisableRange<float> qRange, float dbRangeToShow, float pointsPerOctave, float minFrequency,
                       float maxFrequency);
    ~RemakeEQComponent() override;

    /** The display's own handling (it shows the node only while the mouse is inside), then the
        view's hover state for the node's look. */
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** The display's handling, then onMouseReleased: a drag's edits end there. */
    void mouseUp (const juce::MouseEvent&) override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    void drawHoverRing (juce::Graphics&, float x, float y) override;
    void drawBandNode (juce::Graphics&, float x, float y, int bandIndex) override;
    void drawResponseCurve (juce::Graphics&) override;

    void timerCallback() override;

    /** The outline of the node at a position: a circle of nodeDiameter. */
    static juce::Path nodeShape (float x, float y);

    /** The total curve as the view draws it: the display's drawn curve with every point kept
        within 30 pixels of the view (what lies further out is never seen, and a glow of it
        would only cost time). */
    juce::Path visibleCurve() const;

    /** The curve's wash: the visible curve, continued to the bottom-right and bottom-left
        corners of the view. */
    juce::Path curveWash() const;

    static constexpr float nodeDiameter = 14.0f;

    /** Called after every mouse release on the view. */
    std::function<void()> onMouseReleased;

    bool hovered = false;
    bool dimmed = false;
    bool glowOn = true;
    LayeredShadow nodeGlow, curveGlow;
    juce::Colour nodeColour { 0xffff8080 };

    static constexpr juce::uint32 gridColour = 0xff484a54;
    static constexpr juce::uint32 dimmedColour = 0xff41424c;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeEQComponent)
};

//==============================================================================
/**
    Holds a page's response view and keeps it current: every 25 ms it calls the tick function
    (the page's curve update), every 33 ms it repaints a view that has a change still to show.
    Both timers act only while the container is on screen, and run only while it lies in the
    window: they stop when its page is hidden or left out of the compact view, and start again
    (after a tick that shows what changed meanwhile) when it comes back.

    Message thread only.
*/
class RemakeEQContainer : public juce::Component,
                          public juce::MultiTimer
{
public:
    RemakeEQContainer();
    ~RemakeEQContainer() override;

    /** The page's update of its view's curve (empty: none). */
    std::function<void()> tick;

    static constexpr int repaintTimer = 0, tickTimer = 1;
    static constexpr int repaintIntervalMs = 33, tickIntervalMs = 25;

    /** What the timers do, for one timer id (nothing while the container is not on screen). */
    void timerCallback (int timerID) override;

private:
    VDQ::OnScreenWatcher onScreen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeEQContainer)
};

} // namespace halvorand::gui
