#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace artgen
{

/** A colour with straight (not premultiplied) alpha, each channel 0..1 in sRGB. */
struct Rgba
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    static Rgba of (juce::Colour c) noexcept;
    Rgba withAlpha (float newAlpha) const noexcept { return { r, g, b, newAlpha }; }
    Rgba withMultipliedAlpha (float m) const noexcept { return { r, g, b, a * m }; }
    Rgba mixedWith (const Rgba& other, float t) const noexcept;
};

/** Gives the colour at a point in design coordinates. */
using Shader = std::function<Rgba (float x, float y)>;

/** A linear gradient through any number of stops (positions 0..1 along p1 -> p2). */
Shader linearGradient (juce::Point<float> p1, juce::Point<float> p2, std::vector<std::pair<float, Rgba>> stops);

/** A radial gradient around a centre (positions 0..1 of the radius), optionally squashed vertically. */
Shader radialGradient (juce::Point<float> centre, float radius, std::vector<std::pair<float, Rgba>> stops, float yScale = 1.0f);

/** A coverage mask in device pixels, 0..1 per pixel. */
struct Mask
{
    int width = 0, height = 0;
    std::vector<float> v;

    Mask() = default;
    Mask (int w, int h, float fill = 0.0f) : width (w), height (h), v ((size_t) (w * h), fill) {}

    float at (int x, int y) const noexcept { return v[(size_t) (y * width + x)]; }

    /** Gaussian-like blur (three box passes) with the given standard deviation in pixels. */
    Mask blurred (float sigma) const;
    /** Moves the content by whole pixels; what comes in from the edges is the edge value. */
    Mask shifted (int dx, int dy) const;
    Mask inverted() const;
    Mask operator* (const Mask& other) const;
    Mask operator* (float k) const;
    Mask operator- (const Mask& other) const; // clamped at 0
    Mask operator+ (const Mask& other) const; // clamped at 1
};

/** A picture being drawn: design coordinates are multiplied by the scale to give device pixels.
    Everything is kept in floats and only quantised (with a small dither) when it is written, so
    the dark, gentle gradients of the panels do not band. */
class Canvas
{
public:
    Canvas (int designWidth, int designHeight, float scale);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    float getScale() const noexcept { return scale; }

    /** The design-coordinate centre of a device pixel. */
    juce::Point<float> toDesign (int px, int py) const noexcept;

    Mask mask (const juce::Path& designPath) const;
    Mask strokeMask (const juce::Path& designPath, float thickness,
                     juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved,
                     juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::rounded) const;
    Mask full() const { return Mask (width, height, 1.0f); }

    /** Source-over compositing of a shader through a mask. */
    void fill (const Mask& coverage, const Shader& shader, float opacity = 1.0f);
    void fill (const Mask& coverage, Rgba colour, float opacity = 1.0f);

    /** Shading that keeps the base colour's hue: adds (or, negative, removes) light inside the mask. */
    void lighten (const Mask& coverage, float amount);

    /** A shadow cast inwards from the mask's edges, as if the shape were recessed by (dx, dy). */
    void innerShadow (const Mask& shape, float dx, float dy, float sigma, Rgba colour);
    /** A soft shadow or glow outside a shape. */
    void dropShadow (const Mask& shape, float dx, float dy, float sigma, Rgba colour);

    /** Film grain and a faint low-frequency mottle, added to the colour inside the mask.
        Amplitudes are in 8-bit levels; the pattern depends only on the seed and the pixel. */
    void addGrain (const Mask& where, float grainLevels, float mottleLevels, float mottleCellDesignPx, std::uint32_t seed);

    /** The finished picture, quantised with a half-level dither. */
    juce::Image toImage (bool keepAlpha) const;

private:
    int width, height;
    float scale;
    std::vector<Rgba> px;

    int deviceLength (float designLength) const noexcept { return juce::roundToInt (designLength * scale); }
};

/** Deterministic hash noise in [-1, 1]. */
float hashNoise (std::uint32_t x, std::uint32_t y, std::uint32_t seed) noexcept;

} // namespace artgen
