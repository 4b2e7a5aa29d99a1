#include "SpeakerAnimationComponent.h"

namespace halvorand
{

namespace
{
ShadowLayer redGlowLayer (int radius)
{
    return ShadowLayer { juce::Colour (0xbfff0000), radius, { 0, 0 }, 0, false };
}

juce::PathStrokeType roundStroke (float thickness)
{
    return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}
} // namespace

SpeakerAnimationComponent::SpeakerAnimationComponent()
    : glow { redGlowLayer (1), redGlowLayer (2), redGlowLayer (4), redGlowLayer (8), redGlowLayer (16), redGlowLayer (32), redGlowLayer (64) }
{
    startTimer (tickIntervalMs);
}

SpeakerAnimationComponent::~SpeakerAnimationComponent()
{
    stopTimer();
}

void SpeakerAnimationComponent::trigger() noexcept
{
    // The level first: the timer reads the flag first, so it never sees a note without its level.
    level.store (1.0f, std::memory_order_relaxed);
    noteTriggered.store (true, std::memory_order_release);
}

void SpeakerAnimationComponent::advance()
{
    if (noteTriggered.load (std::memory_order_acquire))
    {
        auto current = level.load (std::memory_order_relaxed);
        auto next = juce::jmax (0.0f, current - levelDecay);

        // A note that arrives meanwhile keeps its full level.
        if (! level.compare_exchange_strong (current, next, std::memory_order_relaxed))
            next = current;

        coneRadius = juce::jmin (coneMaxRadius, coneRadius + coneStep);

        if (next <= 0.0f && coneRadius >= coneMaxRadius)
        {
            noteTriggered.store (false, std::memory_order_relaxed);

            if (level.load (std::memory_order_relaxed) > 0.0f)
                noteTriggered.store (true, std::memory_order_relaxed);
        }
    }
    else
    {
        // The level is already 0 here, unless a note is being triggered this very moment: that
        // one is left to show on the next tick.
        coneRadius = coneRestRadius;
    }

    if (++tickCount >= ringInterval)
    {
        for (auto& ring : rings)
        {
            if (! ring.active)
            {
                ring = { true, ringStartRadius, 1.0f };
                break;
            }
        }

        tickCount = 0;
    }

    const auto span = ringEndRadius - ringStartRadius;
    auto anyActive = false;

    for (auto& ring : rings)
    {
        if (! ring.active)
            continue;

        anyActive = true;
        const auto t = span > 0.0f ? (ring.radius - ringStartRadius) / span : 1.0f;
        ring.radius += ringSpeedStart + (ringSpeedEnd - ringSpeedStart) * t;
        ring.alpha = span > 0.0f ? 1.0f - (ring.radius - ringStartRadius) / span : 0.0f;

        if (ring.radius > ringEndRadius)
            ring.active = false;
    }

    if (anyActive)
        repaint();
}

void SpeakerAnimationComponent::timerCallback()
{
    advance();
}

void SpeakerAnimationComponent::resized()
{
    const auto m = (float) juce::jmin (getWidth(), getHeight());
    ringStartRadius = 0.255f * m;
    ringEndRadius = 0.5f * m;
    coneRestRadius = 0.32f * m;
    coneMaxRadius = 0.45f * m;
}

void SpeakerAnimationComponent::paint (juce::Graphics& g)
{
    const auto cx = (float) getWidth() * 0.5f;
    const auto cy = (float) getHeight() * 0.5f;

    // The flash: a white disc at the note's level.
    const auto flash = level.load (std::memory_order_relaxed);

    if (flash > 0.0f && coneRadius > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (juce::jmin (1.0f, flash)));
        g.fillEllipse (cx - coneRadius, cy - coneRadius, 2.0f * coneRadius, 2.0f * coneRadius);
    }

    // The circle, glowing.
    juce::Path circle;
    circle.addEllipse (cx - ringStartRadius, cy - ringStartRadius, 2.0f * ringStartRadius, 2.0f * ringStartRadius);
    juce::Path stroked;
    roundStroke (5.0f).createStrokedPath (stroked, circle);
    glow.render (g, stroked);
    g.setColour (juce::Colour (0xffff8080));
    g.fillPath (stroked);

    // The rings, outermost last in the list drawn first: a soft red halo under a thin line.
    for (auto it = rings.rbegin(); it != rings.rend(); ++it)
    {
        if (! it->active || it->radius <= 0.0f)
            continue;

        juce::Path ring;
        ring.addEllipse (cx - it->radius, cy - it->radius, 2.0f * it->radius, 2.0f * it->radius);
        const auto alpha = juce::jlimit (0.0f, 1.0f, it->alpha);

        g.setColour (juce::Colour (0xffff0000).withAlpha (alpha * 0.1f));

        for (auto thickness : { 4.0f, 6.0f, 8.0f, 10.0f })
            g.strokePath (ring, roundStroke (thickness));

        g.setColour (ringColour.withAlpha (alpha));
        g.strokePath (ring, roundStroke (2.0f));
    }
}

} // namespace halvorand
