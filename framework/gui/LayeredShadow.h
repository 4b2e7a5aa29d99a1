#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <vector>

/** One layer of a shadow or glow, in logical (component) pixels. */
struct ShadowLayer
{
    juce::Colour colour { 0xff000000 };
    int radius = 0;
    juce::Point<int> offset;
    int spread = 0;
    bool inner = false;
};

/**
    One layer as a LayeredShadow holds it: the layer's values and its blurred mask, made at the
    display's pixel scale.
*/
class RenderedShadowLayer
{
public:
    explicit RenderedShadowLayer (const ShadowLayer& layer);

    /** Renders and blurs this layer's mask of the shape (whose bounds start at the origin) at a
        pixel scale. A layer whose area is empty, or larger than maximumMaskSize in either
        direction, gets no mask and draws nothing. */
    const juce::Image& render (const juce::Path& pathAtOrigin, float scale, bool stroked);

    /** The scaled radius, spread and offset, and where the mask lies. */
    void updateScaledBounds (float scale);

    // clang-format off
    const juce::Image& getImage() const noexcept                { return mask; }
    juce::Rectangle<int> getScaledPathBounds() const noexcept   { return scaledPathBounds; }
    juce::Rectangle<int> getShadowBounds() const noexcept       { return shadowBounds; }
    juce::Rectangle<int> getPlacedBounds() const noexcept       { return shadowBounds + scaledOffset; }
    int getScaledRadius() const noexcept                        { return scaledRadius; }
    int getScaledSpread() const noexcept                        { return scaledSpread; }
    juce::Point<int> getScaledOffset() const noexcept           { return scaledOffset; }
    // clang-format on

    /** Masks beyond this many device pixels in either direction are not made: no shadow of a
        plug-in window needs one, and a runaway shape must not allocate gigabytes. */
    static constexpr int maximumMaskSize = 4096;

    juce::Colour colour;
    int radius = 0;
    juce::Point<int> offset;
    int spread = 0;
    bool inner = false;

private:
    juce::Image mask;
    juce::Rectangle<int> shadowBounds;
    juce::Rectangle<int> scaledPathBounds;
    int scaledRadius = 0;
    int scaledSpread = 0;
    juce::Point<int> scaledOffset;
};

//==============================================================================
/**
    Soft shadows and glows for any shape: a list of layers, each a blurred single-channel mask
    of the shape tinted with its colour, drop layers around and under the shape and inner layers
    inside it.

    The layers are rendered at the display's pixel scale and composited into one cached image,
    which every paint draws for as long as the shape, its winding rule and the pixel scale stay
    the same: a shape that only moves is drawn from the cache. An empty shape, or a graphics
    context whose pixel scale is zero or not finite, draws nothing.

    Owners keep one as a member, build it from a list of layers and call render() from paint
    with the shape of the moment. Message thread only.
*/
class LayeredShadow
{
public:
    /** One black drop layer of radius 0: the shape itself, blurred by one pixel. */
    LayeredShadow();
    LayeredShadow (std::initializer_list<ShadowLayer> layerList);

    LayeredShadow (LayeredShadow&&) = default;
    LayeredShadow& operator= (LayeredShadow&&) = default;

    /** The one call from paint: takes the context's pixel scale and the shape, then draws. */
    void render (juce::Graphics& g, const juce::Path& shape);

    /** Takes the physical pixel scale of the context; a change renders every mask again. */
    void updateScale (juce::Graphics& g);

    /** Takes a shape. The same shape (same elements and winding rule) at another place only
        moves the cached drawing; any other shape renders every mask again. */
    void setPath (juce::Path shape);

    /** Renders what is stale, composites when needed and draws the cached image. */
    void draw (juce::Graphics& g);

    /** Renders every layer's mask at the current scale. */
    void recalculate();

    /** Composites the masks into the cached image. */
    void composite();

    /** Draws the cached image as it is. */
    void drawComposite (juce::Graphics& g);

    // clang-format off
    const std::vector<RenderedShadowLayer>& getLayers() const noexcept { return layers; }
    const juce::Image& getCompositeImage() const noexcept            { return compositeImage; }
    juce::Point<float> getPosition() const noexcept                  { return position; }
    float getScale() const noexcept                                  { return scale; }
    // clang-format on

private:
    bool canDraw() const noexcept;

    juce::Path pathAtOrigin;
    juce::Path scaledPath;
    juce::Point<float> position;
    juce::Image compositeImage;
    juce::Point<float> compositeOrigin;
    std::vector<RenderedShadowLayer> layers;
    bool needsRecomposite = true;
    bool needsRecalculate = true;
    float scale = 1.0f;

    // Set, the spread step is skipped (for shapes that are already stroked outlines).
    bool stroked = false;

    JUCE_DECLARE_NON_COPYABLE (LayeredShadow)
};

/**
    Blurs a single-channel image in place with a stack blur: a separable triangular kernel of
    2r + 1 taps (weights 1, 2, ..., r + 1, ..., 2, 1), edge pixels replicated, horizontal pass
    then vertical pass, each truncated to 8 bits. The radius is clamped to 1..254.
*/
void stackBlurSingleChannel (juce::Image& image, int radius);
