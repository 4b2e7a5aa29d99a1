/*
 * Draws an attack-hold-decay-sustain-release envelope from five normalised values and lets four
 * child handles drag them. A drag writes the handle's x or y, copies all four handles back into
 * the five values, then re-lays the curve points and handle bounds through layoutHandles and
 * reports through onHandleDragged. setHandlesFromValues goes the other way and is ignored while
 * the owner's dragging flag is set. layoutHandles must run after any change of values, size or
 * time mapping, because paint and the handles' hit testing both read the curvePoints it fills. A
 * timer, started and stopped by the on-screen watcher, repaints handles whose hover highlight is
 * stale.
 */
#include "AHDSREnvelopeComponent_V2.h"

namespace halvorand::gui
{

namespace
{
ShadowLayer glowLayer (juce::Colour colour, int radius)
{
    return ShadowLayer { colour, radius, { 0, 0 }, 0, false };
}

LayeredShadow makeCurveGlow()
{
    const juce::Colour red (0xffff0000);
    return LayeredShadow { glowLayer (red, 24), glowLayer (red, 18), glowLayer (red, 12), glowLayer (red, 6) };
}

juce::PathStrokeType roundStroke()
{
    return juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// The glows are rendered from the outline of the same 2-pixel rounded stroke that draws the line,
// so they follow the line's shape rather than the area a path encloses.
juce::Path strokedOutline (const juce::Path& path)
{
    juce::Path outline;
    roundStroke().createStrokedPath (outline, path);
    return outline;
}
} // namespace

//==============================================================================
AHDSREnvelopeComponent_V2::Handle::Handle (AHDSREnvelopeComponent_V2& ownerToUse, int indexToUse)
    : index (indexToUse),
      glow { glowLayer (juce::Colour (0xbfff0000), 18), glowLayer (juce::Colour (0xbfff0000), 12), glowLayer (juce::Colour (0xbfff0000), 6) },
      owner (ownerToUse)
{
}

AHDSREnvelopeComponent_V2::Handle::~Handle() = default;

void AHDSREnvelopeComponent_V2::Handle::mouseDown (const juce::MouseEvent& e)
{
    if (! owner.isEnabled())
        return;

    // The pointer may run past the screen edges, so long drags keep producing deltas; the last
    // screen position is the base for the first delta.
    e.source.enableUnboundedMouseMovement (true);
    dragging = true;
    lastScreenX = e.getScreenX();
    lastScreenY = e.getScreenY();
}

void AHDSREnvelopeComponent_V2::Handle::mouseDrag (const juce::MouseEvent& e)
{
    if (! owner.isEnabled())
        return;

    // Screen pixels: the same hand movement sweeps the range at every GUI size. Moving up
    // raises y.
    const auto screenX = e.getScreenX(), screenY = e.getScreenY();
    // Each 250 screen pixels is the full range: 125 pixels right from x 0.2 gives 0.7. The base is
    // updated even when the value is clamped, so from x 0.9 a 50-pixel push right stops at 1.0,
    // and a 25-pixel move back gives 0.9 at once, with no dead zone.
    x = juce::jlimit (0.0f, 1.0f, (float) ((double) x + (screenX - lastScreenX) / pixelsPerRange));
    y = juce::jlimit (0.0f, 1.0f, (float) ((double) y + (lastScreenY - screenY) / pixelsPerRange));
    lastScreenX = screenX;
    lastScreenY = screenY;

    // All five values are copied from all handles, not only this one, because layoutHandles reads
    // the owner's values rather than the handles; handle 2 carries both decay and sustain.
    owner.attack = owner.getHandle (0).x;
    owner.hold = owner.getHandle (1).x;
    owner.decay = owner.getHandle (2).x;
    owner.sustain = owner.getHandle (2).y;
    owner.release = owner.getHandle (3).x;
    owner.layoutHandles();
    owner.repaint();
    // Set on every step, so setHandlesFromValues keeps ignoring parameter updates until mouseUp.
    owner.dragging = true;

    if (owner.onHandleDragged != nullptr)
        owner.onHandleDragged (true, index);
}

void AHDSREnvelopeComponent_V2::Handle::mouseUp (const juce::MouseEvent& e)
{
    if (! owner.isEnabled())
        return;

    // The cursor comes back inside the handle.
    e.source.enableUnboundedMouseMovement (false);
    // Cleared before the callback, so an owner reacting to the release can call
    // setHandlesFromValues and have it apply.
    owner.dragging = false;

    if (owner.onHandleDragged != nullptr)
        owner.onHandleDragged (false, index);

    dragging = false;
}

bool AHDSREnvelopeComponent_V2::Handle::hitTest (int localX, int localY)
{
    // The local point is moved into the owner's coordinates by this handle's position. In an
    // overlap only the handle that getHandleAt picks accepts the press, and the press falls
    // through the others.
    return owner.getHandleAt (getPosition().toFloat() + juce::Point<float> ((float) localX, (float) localY)) == this;
}

void AHDSREnvelopeComponent_V2::Handle::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto d = getDiameter (getWidth(), getHeight());

    juce::Path circle;
    circle.addEllipse (w * 0.5f - d * 0.5f, h * 0.5f - d * 0.5f, d, d);

    // Recorded at paint time so the timer can tell whether a repaint would change anything. With
    // the 30-pixel handle the circle is 13.5 pixels across.
    highlightDrawn = isMouseOverOrDragging();
    glow.render (g, strokedOutline (circle));
    g.setColour (highlightDrawn ? fillColour.brighter (0.4f) : fillColour);
    g.fillPath (circle);
}

//==============================================================================
AHDSREnvelopeComponent_V2::AHDSREnvelopeComponent_V2()
    : curveGlow (makeCurveGlow()),
      dotGlow (makeCurveGlow()),
      onScreen (*this, [this] (bool inWindow) {
          // Hover polling runs only while the editor is in a window; the destructor stops the
          // timer as well.
          if (inWindow)
              startTimer (hoverTimerMs);
          else
              stopTimer();
      })
{
    for (int i = 0; i < numHandles; ++i)
    {
        handles[(size_t) i] = std::make_unique<Handle> (*this, i);
        addAndMakeVisible (*handles[(size_t) i]);
    }
}

AHDSREnvelopeComponent_V2::~AHDSREnvelopeComponent_V2()
{
    stopTimer();
}

void AHDSREnvelopeComponent_V2::timerCallback()
{
    // The hover highlight follows the mouse. A handle whose drawing already shows the mouse's
    // state is left alone: its repaint would draw the editor's glowing curve beneath it again
    // for nothing, 20 times a second.
    for (auto& handle : handles)
        if (handle->isMouseOverOrDragging() != handle->highlightDrawn)
            handle->repaint();
}

void AHDSREnvelopeComponent_V2::setHandlesFromValues()
{
    if (dragging)
        return;

    handles[0]->x = attack;
    handles[1]->x = hold;
    handles[2]->x = decay;
    handles[2]->y = sustain;
    handles[3]->x = release;
    layoutHandles();
    repaint();
}

float AHDSREnvelopeComponent_V2::timeOf (float position) const
{
    // With no mapping every stage is 0 ms, so all four points sit at the left margin.
    return timeForPosition != nullptr ? timeForPosition (position) : 0.0f;
}

float AHDSREnvelopeComponent_V2::getDrawnSpanMs() const
{
    const auto length = timeOf (attack) + timeOf (hold) + timeOf (decay) + timeOf (release);
    // With the defaults the span is 3 x 1000 = 3000 ms. An envelope totalling 4500 ms widens it to
    // 4500 and compresses the drawing, so the release end stays inside.
    return juce::jmax ((float) segmentCount * segmentMs, length);
}

float AHDSREnvelopeComponent_V2::pixelsPerMs() const
{
    const auto span = getDrawnSpanMs();
    // A width of 620 gives (620 - 20) / 3000 = 0.2 pixels per ms; a zero span yields 0 instead of
    // dividing by zero.
    return span > 0.0f ? ((float) getWidth() - 2.0f * margin) / span : 0.0f;
}

AHDSREnvelopeComponent_V2::Handle* AHDSREnvelopeComponent_V2::getHandleAt (juce::Point<float> position)
{
    Handle* grabbed = nullptr;
    auto nearest = 0.0f;

    for (int i = 0; i < numHandles; ++i)
    {
        auto& handle = *handles[(size_t) i];

        if (! handle.isVisible() || ! handle.getBounds().toFloat().contains (position))
            continue;

        const auto point = curvePoints[(size_t) i];
        const auto distance = point.getDistanceSquaredFrom (position);

        // Handles on one point (a stage of no length between them): the later one lies to
        // the right, as it would with the stage longer.
        constexpr auto samePoint = 1.0e-4f;
        // Squared distances within 1e-4 count as equal. Handles are visited in index order, so
        // with a zero-length hold a press 3 pixels right of the shared point ends on handle 1,
        // while a press left of it keeps handle 0.
        const auto tie = grabbed != nullptr && std::abs (distance - nearest) <= samePoint;

        if (grabbed == nullptr || (! tie && distance < nearest) || (tie && position.x >= point.x))
        {
            grabbed = &handle;
            nearest = distance;
        }
    }

    return grabbed;
}

void AHDSREnvelopeComponent_V2::layoutHandles()
{
    const auto h = (float) getHeight();
    const auto perMs = pixelsPerMs();
    const auto toPixels = [this, perMs] (float position) { return timeOf (position) * perMs; };

    // Each point's x adds its stage time to the previous point's, so the stages are laid end to
    // end. At 0.2 pixels per ms and a 200-pixel height, a 500 ms attack puts the peak at x 110,
    // and sustain 0.25 puts the decay end at y 0.75 x 180 + 10 = 145.
    auto& [attackPeak, holdEnd, decayEnd, releaseEnd] = curvePoints;
    attackPeak = { toPixels (attack) + margin, margin };
    holdEnd = { toPixels (hold) + attackPeak.x, margin };
    decayEnd = { toPixels (decay) + holdEnd.x, (1.0f - sustain) * (h - 2.0f * margin) + margin };
    releaseEnd = { toPixels (release) + decayEnd.x, h - margin };

    constexpr auto half = (float) handleSize * 0.5f;

    for (int i = 0; i < numHandles; ++i)
    {
        const auto point = curvePoints[(size_t) i];
        // Handles are 30-pixel squares centred on their points, rounded to whole pixels.
        handles[(size_t) i]->setBounds (juce::roundToInt (point.x - half), juce::roundToInt (point.y - half), handleSize, handleSize);
    }
}

void AHDSREnvelopeComponent_V2::resized()
{
    layoutHandles();
}

juce::Path AHDSREnvelopeComponent_V2::makeCurvePath() const
{
    juce::Path curve;
    curve.startNewSubPath (margin, (float) getHeight() - margin);

    for (const auto& point : curvePoints)
        curve.lineTo (point);

    return curve;
}

void AHDSREnvelopeComponent_V2::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();

    if (showGrid)
    {
        // An eighth of a segment apart, on the same time scale as the curve.
        const auto stepMs = segmentMs / 8.0f;
        const auto lines = stepMs > 0.0f ? (int) std::floor (getDrawnSpanMs() / stepMs + 1.0e-3f) : 0;
        const auto step = stepMs * pixelsPerMs();
        const float dashes[] = { 2.0f, 2.0f };

        for (int i = 0; i <= lines; ++i)
        {
            const auto x = margin + (float) i * step;
            g.setColour (i % 8 == 0 ? curveColour : curveColour.withAlpha (0.3f));
            g.drawDashedLine ({ x, margin, x, h - margin }, dashes, 2, 2.0f);
        }
    }

    drawEnvelope (g);

    // The border is drawn after the envelope so it lies over the fill and glow.
    if (showBorder)
    {
        g.setColour (borderColour);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 8.0f, 1.0f);
    }
}

void AHDSREnvelopeComponent_V2::drawEnvelope (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    const auto& [attackPeak, holdEnd, decayEnd, releaseEnd] = curvePoints;

    juce::Path fill;
    // The fill starts and ends on the component's bottom edge, below the curve's bottom margin, so
    // there is no gap under the curve.
    fill.startNewSubPath (margin, h);
    fill.lineTo (attackPeak);
    fill.lineTo (holdEnd);
    fill.lineTo (decayEnd);
    fill.lineTo (releaseEnd.x, h);
    fill.closeSubPath();

    const juce::Colour red (0xffff0000);
    g.setGradientFill (juce::ColourGradient::vertical (red.withAlpha (0.2f), margin, red.withAlpha (0.04f), h));
    g.fillPath (fill);

    const auto curve = makeCurvePath();
    // The glow is rendered before the stroke so the line is drawn over it.
    curveGlow.render (g, strokedOutline (curve));
    g.setColour (curveColour);
    g.strokePath (curve, roundStroke());

    juce::Path dot;
    // A 10-pixel dot centred on the curve's start at the bottom-left margin corner.
    dot.addEllipse (margin - 5.0f, h - margin - 5.0f, 10.0f, 10.0f);
    dotGlow.render (g, strokedOutline (dot));
    g.setColour (curveColour);
    g.fillPath (dot);
}

} // namespace halvorand::gui
