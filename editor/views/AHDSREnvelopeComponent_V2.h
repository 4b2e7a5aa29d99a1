#pragma once

#include "framework/gui/LayeredShadow.h"
#include "framework/gui/OnScreenWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace halvorand::gui
{

/**
    The drawn envelope of the envelopes page: attack up to the top edge, hold along it, decay
    down to the sustain level and release down to the bottom edge, with a glowing curve over a
    faint red fill and four round handles that the user drags.

    The five values (attack, hold, decay, sustain, release) are normalised parameter values
    (0 to 1). Horizontally each time is drawn as timeForPosition (value) milliseconds; the area
    inside a 10-pixel margin shows segmentCount segments of segmentMs each, or the envelope's
    whole length when that is longer, so that every point and handle stays inside the editor
    and can be grabbed (only the drawing's time scale changes; the values mean the same). The
    sustain level runs from the bottom margin (0) to the top margin (1).

    Where handles overlap, a press grabs the one whose point is nearest. Handles on the same
    point (a stage of no length between them) share it as they would lie apart: the left half
    grabs the earliest, the right half the latest, which a drag to the right pulls out.

    A drag moves its handle by 250 screen pixels per whole range whatever the GUI scale (the
    mouse is unbounded, the handle clamped to 0..1) and reports each step and the release
    through onHandleDragged. While a drag runs, setHandlesFromValues changes nothing, so that
    the owner's parameter updates do not fight the user.

    A 50 ms timer lets the handles' hover highlight follow the mouse; it runs only while the
    editor lies in a window (its page shown), where a mouse can be over it.

    Message thread only.
*/
class AHDSREnvelopeComponent_V2 : public juce::Component,
                                  private juce::Timer
{
public:
    /** A draggable point of the envelope. Handle 0 moves the attack, 1 the hold, 2 the decay
        (across) and the sustain (up and down), 3 the release. */
    class Handle : public juce::Component
    {
    public:
        Handle (AHDSREnvelopeComponent_V2& owner, int index);
        ~Handle() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        /** Only where this handle is the one that a press grabs (see getHandleAt). */
        bool hitTest (int localX, int localY) override;

        /** The diameter of the drawn circle in a handle of a size. */
        static float getDiameter (int width, int height) noexcept { return 0.45f * (float) juce::jmin (width, height); }

        /** Screen pixels that sweep the whole range. */
        static constexpr double pixelsPerRange = 250.0;

        float x = 0.0f, y = 0.0f;
        const int index;
        bool dragging = false;
        int lastScreenX = 0, lastScreenY = 0;
        juce::Colour fillColour { 0xffff0000 };
        LayeredShadow glow;

        /** Whether the last paint drew the hover highlight: the owner's timer repaints the
            handle only when the mouse no longer matches it. */
        bool highlightDrawn = false;

    private:
        AHDSREnvelopeComponent_V2& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Handle)
    };

    AHDSREnvelopeComponent_V2();
    ~AHDSREnvelopeComponent_V2() override;

    /** Moves the handles to the five values and redraws; does nothing while a drag runs. */
    void setHandlesFromValues();

    /** Places the curve's points and the handles for the present values and size. */
    void layoutHandles();

    /** The curve's four points: attack peak, hold end, decay end, release end. */
    const std::array<juce::Point<float>, 4>& getCurvePoints() const noexcept { return curvePoints; }

    /** The open path of the curve from the start dot through the four points. */
    juce::Path makeCurvePath() const;

    /** The milliseconds that the drawing area's width shows: segmentCount segments, or the
        envelope's whole length when that is longer. */
    float getDrawnSpanMs() const;

    /** The handle that a press at a point of the editor grabs: of the handles under it, the
        one whose point is nearest; of handles on one point, the earliest left of it and the
        latest from it rightwards. Null where no handle lies. */
    Handle* getHandleAt (juce::Point<float> position);

    Handle& getHandle (int index) { return *handles[(size_t) index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int numHandles = 4;
    static constexpr float margin = 10.0f;
    static constexpr int handleSize = 30;
    static constexpr int hoverTimerMs = 50;

    std::function<void (bool dragging, int handleIndex)> onHandleDragged;
    std::function<float (float)> timeForPosition;
    bool showGrid = false;
    bool showBorder = false;
    float segmentMs = 1000.0f;
    int segmentCount = 3;
    bool dragging = false;
    std::array<juce::Point<float>, 4> curvePoints {};
    juce::Colour borderColour { 0xff484a54 };
    juce::Colour curveColour { 0xffff0000 };
    float attack = 0.0f, hold = 0.0f, decay = 1.0f, sustain = 1.0f, release = 1.0f;

private:
    void timerCallback() override;
    void drawEnvelope (juce::Graphics&);
    float timeOf (float position) const;
    float pixelsPerMs() const;

    std::array<std::unique_ptr<Handle>, numHandles> handles;
    LayeredShadow curveGlow;
    LayeredShadow dotGlow;
    VDQ::OnScreenWatcher onScreen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AHDSREnvelopeComponent_V2)
};

} // namespace halvorand::gui
