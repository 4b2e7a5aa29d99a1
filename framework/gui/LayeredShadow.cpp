#include "LayeredShadow.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
bool hasFraction (float scale) noexcept
{
    return ! juce::approximatelyEqual (scale - std::floor (scale), 0.0f);
}

bool isFinite (juce::Rectangle<float> r) noexcept
{
    return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth()) && std::isfinite (r.getHeight());
}
} // namespace

//==============================================================================
RenderedShadowLayer::RenderedShadowLayer (const ShadowLayer& layer)
    : colour (layer.colour), radius (layer.radius), offset (layer.offset), spread (layer.spread), inner (layer.inner)
{
}

void RenderedShadowLayer::updateScaledBounds (float s)
{
    scaledSpread = juce::roundToInt ((float) spread * s);
    scaledRadius = juce::roundToInt ((float) radius * s);
    scaledOffset = { (int) ((float) offset.x * s), (int) ((float) offset.y * s) };

    const auto margin = inner ? scaledRadius - scaledSpread : scaledRadius + scaledSpread;
    shadowBounds = { scaledPathBounds.getX() - margin, scaledPathBounds.getY() - margin,
                     juce::jmax (0, scaledPathBounds.getWidth() + 2 * margin),
                     juce::jmax (0, scaledPathBounds.getHeight() + 2 * margin) };

    // At a fractional scale the shape's edge pixels are partly covered: one more pixel on
    // every side keeps the blur from being cut there.
    if (hasFraction (s))
        shadowBounds = shadowBounds.expanded (1);
}

const juce::Image& RenderedShadowLayer::render (const juce::Path& pathAtOrigin, float s, bool stroked)
{
    scaledPathBounds = (pathAtOrigin.getBounds() * s).getSmallestIntegerContainer();
    updateScaledBounds (s);

    if (shadowBounds.isEmpty() || shadowBounds.getWidth() > maximumMaskSize || shadowBounds.getHeight() > maximumMaskSize)
    {
        mask = {};
        return mask;
    }

    auto shape = pathAtOrigin;

    if (! stroked && spread != 0)
    {
        // Grow (drop) or shrink (inner) the shape about its centre by the spread on every side.
        const auto d = (float) (inner ? -spread : spread);
        const auto b = shape.getBounds();
        shape.applyTransform (shape.getTransformToScaleToFit ({ b.getX() - d, b.getY() - d,
                                                                juce::jmax (0.0f, b.getWidth() + 2.0f * d),
                                                                juce::jmax (0.0f, b.getHeight() + 2.0f * d) },
                                                              true, juce::Justification::centred));
    }

    if (inner)
    {
        // Filling the shape with a frame around it under the even-odd rule paints the area
        // around the shape, the shape itself being the hole: that is what blurs inwards.
        shape.setUsingNonZeroWinding (false);
        shape.addRectangle (shape.getBounds().expanded ((float) scaledRadius));
    }

    juce::Image newMask (juce::Image::SingleChannel, shadowBounds.getWidth(), shadowBounds.getHeight(), true);

    {
        juce::Graphics g (newMask);
        g.addTransform (juce::AffineTransform::scale (s));
        g.setColour (juce::Colour (0xffffffff));
        g.fillPath (shape, juce::AffineTransform::translation ((float) -shadowBounds.getX() / s, (float) -shadowBounds.getY() / s));
    }

    stackBlurSingleChannel (newMask, scaledRadius);
    mask = newMask;
    return mask;
}

//==============================================================================
LayeredShadow::LayeredShadow()
    : LayeredShadow ({ ShadowLayer {} })
{
}

LayeredShadow::LayeredShadow (std::initializer_list<ShadowLayer> layerList)
{
    layers.reserve (layerList.size());

    for (const auto& layer : layerList)
        layers.emplace_back (layer);
}

void LayeredShadow::render (juce::Graphics& g, const juce::Path& shape)
{
    updateScale (g);
    setPath (shape);
    draw (g);
}

void LayeredShadow::updateScale (juce::Graphics& g)
{
    const auto newScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // JUCE's float comparison takes an infinite scale for equal to any other, so an unusable
    // scale is told apart first: it is stored, and nothing is drawn while it lasts.
    const auto usable = [] (float s) { return std::isfinite (s) && s > 0.0f; };

    if (usable (newScale) != usable (scale) || ! juce::approximatelyEqual (newScale, scale))
    {
        scale = newScale;
        needsRecalculate = true;
    }
}

void LayeredShadow::setPath (juce::Path shape)
{
    const auto bounds = shape.getBounds();
    shape.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()));

    if (! needsRecalculate && shape == pathAtOrigin)
    {
        position = bounds.getPosition();
        return;
    }

    pathAtOrigin = std::move (shape);
    scaledPath = pathAtOrigin;

    if (std::isfinite (scale))
        scaledPath.applyTransform (juce::AffineTransform::scale (scale));

    needsRecalculate = true;
    position = bounds.getPosition();
}

bool LayeredShadow::canDraw() const noexcept
{
    return std::isfinite (scale) && scale > 0.0f && ! pathAtOrigin.isEmpty() && isFinite (pathAtOrigin.getBounds())
           && std::isfinite (position.x) && std::isfinite (position.y);
}

void LayeredShadow::recalculate()
{
    if (canDraw())
        for (auto& layer : layers)
            layer.render (pathAtOrigin, scale, stroked);

    needsRecomposite = true;
    needsRecalculate = false;
}

void LayeredShadow::composite()
{
    juce::Rectangle<int> area;

    // A drop layer without a mask draws nothing and takes no room; an inner layer fills the
    // shape even where its mask does not reach.
    for (const auto& layer : layers)
        if (layer.inner || layer.getImage().isValid())
            area = area.getUnion (layer.inner ? layer.getScaledPathBounds() : layer.getPlacedBounds());

    needsRecomposite = false;

    // Nothing to show (an empty shape) or more than any screen could: the cache is dropped
    // rather than drawn elsewhere or allocated at an absurd size.
    if (area.isEmpty() || ! canDraw()
        || area.getWidth() > RenderedShadowLayer::maximumMaskSize || area.getHeight() > RenderedShadowLayer::maximumMaskSize)
    {
        compositeImage = {};
        return;
    }

    compositeOrigin = area.getPosition().toFloat();
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    const auto toComposite = -area.getPosition();

    for (const auto& layer : layers)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setColour (layer.colour);

        const auto placed = layer.getPlacedBounds() + toComposite;

        if (layer.inner)
        {
            g.reduceClipRegion (scaledPath, juce::AffineTransform::translation ((float) toComposite.x, (float) toComposite.y));

            // Where the mask does not reach the shape's edges, the inner shadow is solid.
            const auto pathArea = layer.getScaledPathBounds() + toComposite;
            const auto maskArea = layer.getImage().isValid() ? placed : juce::Rectangle<int>();

            if (maskArea.isEmpty())
            {
                g.fillRect (pathArea);
            }
            else
            {
                g.fillRect (pathArea.withBottom (juce::jmin (pathArea.getBottom(), maskArea.getY())));
                g.fillRect (pathArea.withRight (juce::jmin (pathArea.getRight(), maskArea.getX())));
                g.fillRect (pathArea.withTop (juce::jmax (pathArea.getY(), maskArea.getBottom())));
                g.fillRect (pathArea.withLeft (juce::jmax (pathArea.getX(), maskArea.getRight())));
            }
        }

        if (layer.getImage().isValid())
            g.drawImageAt (layer.getImage(), placed.getX(), placed.getY(), true);
    }

    compositeImage = image;
}

void LayeredShadow::draw (juce::Graphics& g)
{
    if (needsRecalculate)
        recalculate();

    if (needsRecomposite)
        composite();

    drawComposite (g);
}

void LayeredShadow::drawComposite (juce::Graphics& g)
{
    if (! compositeImage.isValid() || ! canDraw())
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.drawImageTransformed (compositeImage,
                            juce::AffineTransform::translation (compositeOrigin.x + scale * position.x,
                                                                compositeOrigin.y + scale * position.y)
                                .scaled (1.0f / scale));
}

//==============================================================================
void stackBlurSingleChannel (juce::Image& image, int radius)
{
    if (! image.isValid() || image.getFormat() != juce::Image::SingleChannel)
        return;

    const auto r = juce::jlimit (1, 254, radius);
    const auto queueLength = 2 * r + 1;
    const auto mul = 1.0f / (float) ((r + 1) * (r + 1));

    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);
    const auto w = bitmap.width;
    const auto h = bitmap.height;
    const auto n = (size_t) juce::jmax (w, h);

    std::vector<float> storage (((size_t) queueLength + 4) * n);
    std::vector<float*> queue ((size_t) queueLength);

    for (size_t i = 0; i < queue.size(); ++i)
        queue[i] = storage.data() + i * n;

    auto* stackSum = storage.data() + (size_t) queueLength * n;
    auto* sumIn = stackSum + n;
    auto* sumOut = sumIn + n;
    auto* temp = sumOut + n;

    // One pass runs along `length` positions; each position is a line of `lineLength` pixels
    // (a column for the horizontal pass, a row for the vertical one).
    auto pass = [&] (int length, int lineLength, auto pixelAt) {
        const auto count = lineLength;

        auto readLine = [&] (int position, float* destination) {
            for (int i = 0; i < count; ++i)
                destination[i] = (float) *pixelAt (position, i);
        };

        auto writeLine = [&] (int position, const float* source) {
            for (int i = 0; i < count; ++i)
                *pixelAt (position, i) = (juce::uint8) (int) source[i];
        };

        std::fill (storage.begin(), storage.end(), 0.0f);

        readLine (0, queue[0]);

        for (int i = 1; i <= r; ++i)
            juce::FloatVectorOperations::copy (queue[(size_t) i], queue[0], count);

        juce::FloatVectorOperations::multiply (sumOut, queue[0], (float) (r + 1), count);
        // 1 + 2 + ... + (r + 1): the weights of the first pixel replicated over the left half.
        const auto leftWeights = (r + 1) * (r + 2) / 2;
        juce::FloatVectorOperations::multiply (stackSum, queue[0], (float) leftWeights, count);

        for (int i = 1; i <= r; ++i)
        {
            auto* line = queue[(size_t) r + (size_t) i];
            readLine (juce::jmin (i, length - 1), line);
            juce::FloatVectorOperations::add (sumIn, line, count);
            juce::FloatVectorOperations::addWithMultiply (stackSum, line, (float) (r + 1 - i), count);
        }

        int k = 0;

        for (int position = 0; position < length; ++position)
        {
            juce::FloatVectorOperations::multiply (temp, stackSum, mul, count);
            writeLine (position, temp);

            juce::FloatVectorOperations::subtract (stackSum, sumOut, count);
            juce::FloatVectorOperations::subtract (sumOut, queue[(size_t) k], count);

            // Reads lie ahead of the line just written, but for the last one, whose result
            // is not used.
            readLine (juce::jmin (position + r + 1, length - 1), queue[(size_t) k]);
            juce::FloatVectorOperations::add (sumIn, queue[(size_t) k], count);

            k = (k + 1) % queueLength;
            juce::FloatVectorOperations::add (stackSum, sumIn, count);

            const auto* leaving = queue[(size_t) ((k + r) % queueLength)];
            juce::FloatVectorOperations::add (sumOut, leaving, count);
            juce::FloatVectorOperations::subtract (sumIn, leaving, count);
        }
    };

    pass (w, h, [&bitmap] (int x, int y) { return bitmap.getPixelPointer (x, y); });
    pass (h, w, [&bitmap] (int y, int x) { return bitmap.getPixelPointer (x, y); });
}
