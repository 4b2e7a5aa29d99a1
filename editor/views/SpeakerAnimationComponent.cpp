#include "SpeakerAnimationComponent.h"

#include <algorithm>
#include <cstring>
#include <limits>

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
    : glow { redGlowLayer (1), redGlowLayer (2), redGlowLayer (4), redGlowLayer (8), redGlowLayer (16), redGlowLayer (32), redGlowLayer (64) },
      windowWatcher (
          *this, [this] (bool shown) { windowShownOrHidden (shown); }, VDQ::OnScreenWatcher::Rule::notInHiddenWindow)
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
    const auto flashBefore = shownLevel > 0.0f ? shownConeRadius : 0.0f;
    float radiusBefore[6] = {};

    for (size_t i = 0; i < rings.size() && i < std::size (radiusBefore); ++i)
        radiusBefore[i] = rings[i].active ? rings[i].radius : 0.0f;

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

    for (auto& ring : rings)
    {
        if (! ring.active)
            continue;

        const auto t = span > 0.0f ? (ring.radius - ringStartRadius) / span : 1.0f;
        ring.radius += ringSpeedStart + (ringSpeedEnd - ringSpeedStart) * t;
        ring.alpha = span > 0.0f ? 1.0f - (ring.radius - ringStartRadius) / span : 0.0f;

        if (ring.radius > ringEndRadius)
            ring.active = false;
    }

    // What this tick moved: each ring's sweep (also the last one of a ring that ended, so that
    // it is wiped), and the flash's disc, as large as it was or is. They all lie in one band
    // around the centre, from the innermost sweep to the outermost.
    auto inner = std::numeric_limits<float>::max(), outer = 0.0f;

    for (size_t i = 0; i < rings.size(); ++i)
    {
        const auto before = i < std::size (radiusBefore) ? radiusBefore[i] : 0.0f;
        const auto now = rings[i].active ? rings[i].radius : 0.0f;

        if (before <= 0.0f && now <= 0.0f)
            continue;

        inner = juce::jmin (inner, (before > 0.0f && now > 0.0f ? juce::jmin (before, now) : juce::jmax (before, now)) - ringReach);
        outer = juce::jmax (outer, juce::jmax (before, now) + ringReach);
    }

    shownLevel = juce::jlimit (0.0f, 1.0f, level.load (std::memory_order_relaxed));
    shownConeRadius = coneRadius;
    const auto flashNow = shownLevel > 0.0f ? shownConeRadius : 0.0f;

    if (flashBefore > 0.0f || flashNow > 0.0f)
    {
        inner = 0.0f;
        outer = juce::jmax (outer, juce::jmax (flashBefore, flashNow) + 2.0f);
    }

    if (outer > 0.0f)
        repaintBand (inner, outer);
}

void SpeakerAnimationComponent::repaintBand (float innerRadius, float outerRadius)
{
    // The square around the outer circle, less the square inside the inner circle: four
    // rectangles. Every rectangle more would make each drawing operation of the frame clip
    // against it, which costs more than the few pixels it would spare.
    const auto centre = getLocalBounds().toFloat().getCentre();
    const auto outerSquare = juce::Rectangle<float> (2.0f * outerRadius, 2.0f * outerRadius).withCentre (centre);
    const auto hole = juce::jmax (0.0f, innerRadius) * juce::MathConstants<float>::sqrt2;

    if (hole < 2.0f)
    {
        repaint (outerSquare.getSmallestIntegerContainer());
        return;
    }

    const auto innerSquare = juce::Rectangle<float> (hole, hole).withCentre (centre).reduced (1.0f);
    juce::RectangleList<float> band (outerSquare);
    band.subtract (innerSquare);

    for (const auto& part : band)
        repaint (part.getSmallestIntegerContainer());
}

void SpeakerAnimationComponent::timerCallback()
{
    advance();
}

void SpeakerAnimationComponent::windowShownOrHidden (bool shown)
{
    if (! shown)
    {
        stopTimer();
        return;
    }

    // A note that starts now shows; one that is being triggered this very moment may be lost.
    noteTriggered.store (false, std::memory_order_relaxed);
    level.store (0.0f, std::memory_order_relaxed);
    startTimer (tickIntervalMs);
}

void SpeakerAnimationComponent::resized()
{
    const auto m = (float) juce::jmin (getWidth(), getHeight());
    ringStartRadius = 0.255f * m;
    ringEndRadius = 0.5f * m;
    coneRestRadius = 0.32f * m;
    coneMaxRadius = 0.45f * m;

    circlePicture.invalidate();
    frame = {};
    keptFrames.clear();
}

void SpeakerAnimationComponent::setPaintsWhatLiesBehind (bool shouldPaintIt)
{
    paintsWhatLiesBehind = shouldPaintIt;
    setOpaque (shouldPaintIt);
    frame = {};
    keptFrames.clear();
    repaint();
}

void SpeakerAnimationComponent::paintWhatLiesBehind (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    for (auto* sibling : parent->getChildren())
    {
        if (sibling == this)
            break;

        if (! sibling->isVisible() || ! sibling->getBoundsInParent().intersects (getBounds()))
            continue;

        // As the parent paints it: in the parent's coordinates, through the sibling's own
        // transform (the wordmarks have one), from its position.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (-getPosition());

        if (sibling->isTransformed())
            g.addTransform (sibling->getTransform());

        g.setOrigin (sibling->getPosition());

        if (g.reduceClipRegion (sibling->getLocalBounds()))
            sibling->paintEntireComponent (g, false);
    }
}

void SpeakerAnimationComponent::drawCircle (juce::Graphics& g)
{
    circlePicture.draw (g, getLocalBounds(), [this] (juce::Graphics& pictureGraphics) { paintCircle (pictureGraphics); });
}

void SpeakerAnimationComponent::paintCircle (juce::Graphics& g)
{
    const auto cx = (float) getWidth() * 0.5f;
    const auto cy = (float) getHeight() * 0.5f;

    juce::Path circle;
    circle.addEllipse (cx - ringStartRadius, cy - ringStartRadius, 2.0f * ringStartRadius, 2.0f * ringStartRadius);
    juce::Path stroked;
    roundStroke (5.0f).createStrokedPath (stroked, circle);
    glow.render (g, stroked);
    g.setColour (juce::Colour (0xffff8080));
    g.fillPath (stroked);
}

void SpeakerAnimationComponent::paintFlash (juce::Graphics& g)
{
    // A white disc at the note's level.
    if (shownLevel > 0.0f && shownConeRadius > 0.0f)
    {
        const auto centre = getLocalBounds().toFloat().getCentre();
        g.setColour (juce::Colours::white.withAlpha (shownLevel));
        g.fillEllipse (juce::Rectangle<float> (2.0f * shownConeRadius, 2.0f * shownConeRadius).withCentre (centre));
    }
}

void SpeakerAnimationComponent::paintRing (juce::Graphics& g, const Ring& ring)
{
    // A soft red halo under a thin line.
    const auto cx = (float) getWidth() * 0.5f;
    const auto cy = (float) getHeight() * 0.5f;

    juce::Path path;
    path.addEllipse (cx - ring.radius, cy - ring.radius, 2.0f * ring.radius, 2.0f * ring.radius);
    const auto alpha = juce::jlimit (0.0f, 1.0f, ring.alpha);

    g.setColour (juce::Colour (0xffff0000).withAlpha (alpha * 0.1f));

    for (auto thickness : { 4.0f, 6.0f, 8.0f, 10.0f })
        g.strokePath (path, roundStroke (thickness));

    g.setColour (ringColour.withAlpha (alpha));
    g.strokePath (path, roundStroke (2.0f));
}

const SpeakerAnimationComponent::RingPixels& SpeakerAnimationComponent::getRingPixels (const Ring& ring)
{
    const auto key = std::make_pair (ring.radius, ring.alpha);

    if (const auto found = ringPixels.find (key); found != ringPixels.end())
        return found->second;

    if (ringPixels.size() >= mostRingPixelSets)
        ringPixels.clear();

    // The ring alone, drawn in the frame's pixels where it lies, then read back as runs.
    RingPixels result;
    const auto reach = ring.radius + ringReach;
    const auto area = juce::Rectangle<float> (2.0f * reach, 2.0f * reach)
                          .withCentre (getLocalBounds().toFloat().getCentre())
                          .transformedBy (frameTransform)
                          .getSmallestIntegerContainer()
                          .getIntersection (frame.getBounds());

    if (! area.isEmpty())
    {
        juce::Image alone (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);

        {
            juce::Graphics g (alone);
            g.addTransform (frameTransform.translated ((float) -area.getX(), (float) -area.getY()));
            paintRing (g, ring);
        }

        const juce::Image::BitmapData source (alone, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            const auto* row = reinterpret_cast<const juce::PixelARGB*> (source.getLinePointer (y));

            for (int x = 0; x < area.getWidth();)
            {
                if (row[x].getAlpha() == 0)
                {
                    ++x;
                    continue;
                }

                const auto first = x;

                while (x < area.getWidth() && row[x].getAlpha() != 0)
                    ++x;

                result.runs.push_back ({ area.getX() + first, area.getY() + y, x - first, (int) result.pixels.size() });
                result.pixels.insert (result.pixels.end(), row + first, row + x);
            }
        }
    }

    return ringPixels.emplace (key, std::move (result)).first->second;
}

void SpeakerAnimationComponent::makeStillImages()
{
    // What stays as it is, in the frame's pixels: what lies behind the speaker, alone and with
    // the glowing circle on it.
    behind = juce::Image (frame.getFormat(), frame.getWidth(), frame.getHeight(), true);
    still = juce::Image (frame.getFormat(), frame.getWidth(), frame.getHeight(), true);

    for (auto* image : { &behind, &still })
    {
        juce::Graphics g (*image);
        g.addTransform (frameTransform);
        paintWhatLiesBehind (g);

        if (image == &still)
            drawCircle (g);
    }
}

SpeakerAnimationComponent::Arrangement SpeakerAnimationComponent::arrangementNow() const
{
    Arrangement arrangement;

    for (const auto& ring : rings)
        if (ring.active && ring.radius > 0.0f)
            arrangement.emplace_back (ring.radius, ring.alpha);

    // The innermost (newest) first, each older one over it, wherever a ring's slot lies in
    // the list.
    std::sort (arrangement.begin(), arrangement.end());
    return arrangement;
}

void SpeakerAnimationComponent::composeFrame()
{
    ++composedFrames;

    const auto flashShows = shownLevel > 0.0f && shownConeRadius > 0.0f;

    if (paintsWhatLiesBehind)
    {
        // A row by row copy: the still images lie on the frame's pixels.
        const auto& source = flashShows ? behind : still;
        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (frame, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < frame.getHeight(); ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (frame.getWidth() * to.pixelStride));
    }
    else
    {
        frame.clear (frame.getBounds());
    }

    if (flashShows || ! paintsWhatLiesBehind)
    {
        // A flash lies between what lies behind and the circle.
        juce::Graphics g (frame);
        g.addTransform (frameTransform);
        paintFlash (g);
        drawCircle (g);
    }

    const juce::Image::BitmapData target (frame, juce::Image::BitmapData::readWrite);

    if (frame.getFormat() == juce::Image::RGB)
        blendRings<juce::PixelRGB> (target);
    else
        blendRings<juce::PixelARGB> (target);
}

template <typename Pixel>
void SpeakerAnimationComponent::blendRings (const juce::Image::BitmapData& target)
{
    // The rings from the innermost out, each blended as JUCE blends an image.
    for (const auto& [radius, alpha] : arrangementNow())
    {
        const auto& ring = getRingPixels ({ true, radius, alpha });

        for (const auto& run : ring.runs)
        {
            auto* pixel = reinterpret_cast<Pixel*> (target.getPixelPointer (run.x, run.y));
            const auto* source = ring.pixels.data() + run.start;

            for (int i = 0; i < run.length; ++i)
                pixel[i].blend (source[i]);
        }
    }
}

void SpeakerAnimationComponent::paint (juce::Graphics& g)
{
    const auto transform = VDQ::getDeviceTransform (g);

    if (! transform.has_value() || ! VDQ::isUpright (*transform))
    {
        // A context that cannot take device pixels: everything drawn as it comes.
        if (paintsWhatLiesBehind)
            paintWhatLiesBehind (g);

        paintFlash (g);
        drawCircle (g);

        for (const auto& [radius, alpha] : arrangementNow())
            paintRing (g, { true, radius, alpha });

        return;
    }

    const auto device = getLocalBounds().toFloat().transformedBy (*transform).getSmallestIntegerContainer();

    if (device.isEmpty())
        return;

    const auto toFrame = transform->translated ((float) -device.getX(), (float) -device.getY());

    // Opaque over what lies behind, it is kept in the pixel format of what it is copied to, so
    // that the copy is one of rows rather than of pixels.
    const auto format = paintsWhatLiesBehind ? VDQ::getDeviceFormat (g) : juce::Image::ARGB;

    if (frame.getWidth() != device.getWidth() || frame.getHeight() != device.getHeight() || frame.getFormat() != format
        || ! VDQ::samePlacement (toFrame, frameTransform))
    {
        frame = juce::Image (format, device.getWidth(), device.getHeight(), true);
        frameTransform = toFrame;
        ringPixels.clear();
        keptFrames.clear();

        if (paintsWhatLiesBehind)
            makeStillImages();
    }

    // A frame without a flash over the still image depends on nothing but the rings.
    if (paintsWhatLiesBehind && ! (shownLevel > 0.0f && shownConeRadius > 0.0f))
    {
        auto arrangement = arrangementNow();

        if (const auto kept = keptFrames.find (arrangement); kept != keptFrames.end())
        {
            VDQ::copyOpaqueDevicePixels (g, kept->second, device.getPosition(), *transform);
            return;
        }

        if (keptFrames.size() >= mostKeptFrames)
            keptFrames.clear();

        composeFrame();
        keptFrames.emplace (std::move (arrangement), frame.createCopy());
    }
    else
    {
        composeFrame();
    }

    if (paintsWhatLiesBehind)
        VDQ::copyOpaqueDevicePixels (g, frame, device.getPosition(), *transform);
    else
        VDQ::copyDevicePixels (g, frame, device.getPosition(), *transform);
}

} // namespace halvorand
