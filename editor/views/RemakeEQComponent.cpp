/*
 * Draws the response display with a dashed grid, a glowing curve over a red wash, and ring-shaped
 * nodes, and keeps the view current from a container. RemakeEQComponent overrides the display's
 * drawing hooks. drawResponseCurve builds visibleCurve, which keeps the drawn total curve within
 * 30 pixels of the view, then curveWash closes that same path to the bottom corners for the
 * gradient fill. hovered, dimmed and glowOn choose how nodes and curve look. RemakeEQContainer
 * runs two timers that its OnScreenWatcher starts and stops, and each timer callback does nothing
 * while the container is off screen.
 */
#include "RemakeEQComponent.h"

#include <cmath>

namespace halvorand::gui
{

namespace
{
LayeredShadow makeRedGlow()
{
    // Four soft red layers, the widest faintest in sum: a glow that reads at every size.
    const juce::Colour red { 0xbfff0000 };
    return LayeredShadow { { red, 24, {}, 0, false }, { red, 18, {}, 0, false }, { red, 12, {}, 0, false }, { red, 6, {}, 0, false } };
}

// The glow is rendered from the outline of a stroke, a band 3 pixels wide in both callers here,
// not from the path as given.
juce::Path strokedOutline (const juce::Path& path, float thickness)
{
    juce::Path outline;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, path);
    return outline;
}
} // namespace

//==============================================================================
RemakeEQComponent::RemakeEQComponent (juce::NormalisableRange<float> qRangeToUse, float dbRangeToShow, float pointsPerOctaveToUse,
                                      float minFrequency, float maxFrequency)
    : VDQEQComponent (qRangeToUse, dbRangeToShow, pointsPerOctaveToUse, minFrequency, maxFrequency),
      nodeGlow (makeRedGlow()),
      curveGlow (makeRedGlow())
{
}

RemakeEQComponent::~RemakeEQComponent() = default;

void RemakeEQComponent::mouseEnter (const juce::MouseEvent& e)
{
    VDQEQComponent::mouseEnter (e);
    hovered = true;
    repaint();
}

void RemakeEQComponent::mouseExit (const juce::MouseEvent& e)
{
    VDQEQComponent::mouseExit (e);
    hovered = false;
    repaint();
}

void RemakeEQComponent::mouseUp (const juce::MouseEvent& e)
{
    VDQEQComponent::mouseUp (e);

    if (onMouseReleased != nullptr)
        onMouseReleased();
}

// Skipping the base's timed work while off screen keeps a hidden page idle; work resumes on the
// first tick after it shows again.
void RemakeEQComponent::timerCallback()
{
    if (VDQ::isOnScreen (*this))
        VDQEQComponent::timerCallback();
}

void RemakeEQComponent::paint (juce::Graphics& g)
{
    // The grid: the 0 dB line and the quarters of the width, dashed, on whole pixels.
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const float dashes[] = { 2.0f, 2.0f };
    // A 1-pixel line centred on a half pixel covers one pixel row exactly. For example, height 121
    // gives 60.5, floor 60, then 60.5.
    const auto onPixel = [] (float position) { return std::floor (position) + 0.5f; };

    g.setColour (juce::Colour (gridColour));
    g.drawDashedLine ({ 0.0f, onPixel (height * 0.5f), width, onPixel (height * 0.5f) }, dashes, 2, 1.0f);

    for (const auto fraction : { 0.25f, 0.5f, 0.75f })
        g.drawDashedLine ({ onPixel (width * fraction), 0.0f, onPixel (width * fraction), height }, dashes, 2, 1.0f);

    // The base paints after the grid, so curve and nodes lie over it.
    VDQEQComponent::paint (g);
}

void RemakeEQComponent::paintOverChildren (juce::Graphics& g)
{
    // The frame on whole pixels, so that it stays one crisp line at the design size.
    g.setColour (juce::Colour (gridColour));
    // The 1.5 inset puts a 1-pixel line's centre on a half pixel, so the line covers pixels 1 to 2
    // from each edge.
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 8.0f, 1.0f);
}

void RemakeEQComponent::drawHoverRing (juce::Graphics&, float, float)
{
    // The node itself shows that it is held.
}

juce::Path RemakeEQComponent::nodeShape (float x, float y)
{
    juce::Path node;
    // The ellipse's corner is half the diameter (7 pixels) up and left, so the circle is centred
    // on (x, y).
    node.addEllipse (x - nodeDiameter * 0.5f, y - nodeDiameter * 0.5f, nodeDiameter, nodeDiameter);
    return node;
}

void RemakeEQComponent::drawBandNode (juce::Graphics& g, float x, float y, int)
{
    const auto node = nodeShape (x, y);

    // A dimmed node has no glow, only the dimmed colour.
    if (glowOn && ! dimmed)
        nodeGlow.render (g, strokedOutline (node, 3.0f));

    g.setColour (dimmed ? juce::Colour (dimmedColour) : nodeColour);

    // While the mouse is over the view the node is a filled disc; otherwise it is a 2-pixel ring.
    if (hovered)
        g.fillPath (node);
    else
        g.strokePath (node, juce::PathStrokeType (2.0f));
}

juce::Path RemakeEQComponent::visibleCurve() const
{
    const auto drawn = getDrawnTotalCurve();
    const auto top = -30.0f, bottom = (float) getHeight() + 30.0f;
    juce::Path visible;
    auto started = false;

    // Each point has its y clamped into the limits; the first point starts the path and each later
    // one extends it.
    const auto add = [&visible, &started, top, bottom] (juce::Point<float> point) {
        point.y = juce::jlimit (top, bottom, point.y);

        if (started)
            visible.lineTo (point);
        else
            visible.startNewSubPath (point);

        started = true;
    };

    // Segments are cut where they cross a limit, so that what lies inside keeps its slope;
    // beyond the limit the curve runs along it.
    for (juce::PathFlatteningIterator i (drawn); i.next();)
    {
        const juce::Point<float> start { i.x1, i.y1 }, end { i.x2, i.y2 };

        // Only the first segment's start is added: every later start equals the previous segment's
        // end, which is already in the path.
        if (! started)
            add (start);

        float crossings[2];
        auto numCrossings = 0;

        // The product is negative only when the ends lie strictly on opposite sides of a limit.
        // The fraction then locates the crossing: start y -50, end y 10 and top -30 give (−30 +
        // 50) / 60 = 1/3, at y -30.
        for (const auto limit : { top, bottom })
            if ((start.y - limit) * (end.y - limit) < 0.0f)
                crossings[numCrossings++] = (limit - start.y) / (end.y - start.y);

        // A segment crossing both limits must add its crossings in the order they lie along it. An
        // upward segment meets the bottom first, but the loop lists top first.
        if (numCrossings == 2 && crossings[1] < crossings[0])
            std::swap (crossings[0], crossings[1]);

        for (int c = 0; c < numCrossings; ++c)
            add (start + (end - start) * crossings[c]);

        add (end);
    }

    return visible;
}

juce::Path RemakeEQComponent::curveWash() const
{
    auto wash = visibleCurve();

    if (wash.isEmpty())
        return wash;

    // The path runs on from the curve's last point to the bottom-right corner, then the
    // bottom-left, and closing returns to its first point.
    wash.lineTo ((float) getWidth(), (float) getHeight());
    wash.lineTo (0.0f, (float) getHeight());
    wash.closeSubPath();
    return wash;
}

void RemakeEQComponent::drawResponseCurve (juce::Graphics& g)
{
    const auto curve = visibleCurve();

    if (curve.isEmpty())
        return;

    if (glowOn && ! dimmed)
        curveGlow.render (g, strokedOutline (curve, 3.0f));

    // A red wash under the curve, strongest at its top.
    const auto wash = curveWash();
    const auto washBounds = wash.getBounds();
    const auto red = juce::Colours::red;
    // The gradient runs from the wash's top (alpha 0x33) to its bottom (alpha 0x0a). std::max
    // keeps the two ends at least 1 pixel apart when the wash has no height.
    g.setGradientFill (juce::ColourGradient (red.withAlpha ((juce::uint8) 0x33), 0.0f, washBounds.getY(), red.withAlpha ((juce::uint8) 0x0a), 0.0f,
                                             std::max (washBounds.getBottom(), washBounds.getY() + 1.0f), false));
    g.fillPath (wash);

    // Stroked last, the line lies over both glow and wash.
    g.setColour (dimmed ? juce::Colour (dimmedColour) : nodeColour);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
RemakeEQContainer::RemakeEQContainer()
    : onScreen (*this, [this] (bool inWindow) {
          if (inWindow)
          {
              // What changed while the page was away is shown at once.
              if (tick != nullptr)
                  tick();

              // The tick runs before the timers start, so the view does not wait up to 25 ms to
              // show what changed.
              startTimer (repaintTimer, repaintIntervalMs);
              startTimer (tickTimer, tickIntervalMs);
          }
          else
          {
              stopTimer (repaintTimer);
              stopTimer (tickTimer);
          }
      })
{
}

RemakeEQContainer::~RemakeEQContainer()
{
    // Both timers are stopped here as well, so no callback can reach a half-destroyed container.
    stopTimer (repaintTimer);
    stopTimer (tickTimer);
}

void RemakeEQContainer::timerCallback (int timerID)
{
    // The timers can still fire while the container is in the window but not on screen; those
    // ticks do nothing.
    if (! VDQ::isOnScreen (*this))
        return;

    // The view repaints itself whenever its picture changes; this tick repaints only a view
    // that still has a change to show.
    if (timerID == repaintTimer)
    {
        // Only children that are response views are repainted, and only those reporting a change
        // not yet shown.
        for (auto* child : getChildren())
            if (auto* view = dynamic_cast<VDQEQComponent*> (child); view != nullptr && view->hasUnshownChange())
                view->repaint();
    }
    else if (timerID == tickTimer && tick != nullptr)
        tick();
}

} // namespace halvorand::gui
