/*
 * Renders pictures in float, straight-alpha RGBA. Paths become per-pixel coverage masks through
 * JUCE's rasteriser, and masks are combined, shifted and blurred with the Mask operations.
 * Canvas::fill then composites a shader's colour through a mask, source-over, sampling the shader
 * at each device pixel's centre in design coordinates. addGrain perturbs colours inside a mask,
 * and toImage quantises to 8 bits with a fixed hash dither, so the same calls always give the same
 * bytes. Masks passed to a Canvas must match its device size.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace artgen
{

//==============================================================================
Rgba Rgba::of (juce::Colour c) noexcept
{
    return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha() };
}

Rgba Rgba::mixedWith (const Rgba& other, float t) const noexcept
{
    // Plain per-channel interpolation, alpha included, with no clamping: t 0 gives this colour, t
    // 1 gives other, and t outside 0..1 extrapolates.
    return { r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t };
}

// Stops must be in ascending position order. A t below the first stop takes the first colour and a
// t beyond the last takes the last colour. For example, with stops at 0, 0.55 and 1, t 0.275 is
// halfway between the first two colours.
static Rgba colourAtStop (const std::vector<std::pair<float, Rgba>>& stops, float t) noexcept
{
    jassert (! stops.empty());

    if (t <= stops.front().first)
        return stops.front().second;

    for (size_t i = 1; i < stops.size(); ++i)
    {
        if (t <= stops[i].first)
        {
            const auto& [p0, c0] = stops[i - 1];
            const auto& [p1, c1] = stops[i];
            const auto span = p1 - p0;
            // Two stops at the same position give span 0, so the later colour is returned and the
            // gradient has a hard edge there.
            return span > 0.0f ? c0.mixedWith (c1, (t - p0) / span) : c1;
        }
    }

    return stops.back().second;
}

Shader linearGradient (juce::Point<float> p1, juce::Point<float> p2, std::vector<std::pair<float, Rgba>> stops)
{
    const auto d = p2 - p1;
    const auto lengthSquared = d.x * d.x + d.y * d.y;

    return [p1, d, lengthSquared, stops = std::move (stops)] (float x, float y) {
        // Projects the point onto p1 -> p2 and normalises by the squared length, so p1 gives 0 and
        // p2 gives 1. For a gradient from y 4 to y 696, a point at y 350 gives 346 / 692 = 0.5. A
        // zero-length axis maps everything to the first stop.
        const auto t = lengthSquared > 0.0f ? ((x - p1.x) * d.x + (y - p1.y) * d.y) / lengthSquared : 0.0f;
        return colourAtStop (stops, t);
    };
}

Shader radialGradient (juce::Point<float> centre, float radius, std::vector<std::pair<float, Rgba>> stops, float yScale)
{
    return [centre, radius, yScale, stops = std::move (stops)] (float x, float y) {
        const auto dx = x - centre.x;
        // Dividing dy by yScale makes vertical distances count for more when yScale < 1: with 0.8,
        // the gradient reaches its last stop at 0.8 * radius above and below the centre, so the
        // gradient is an ellipse squashed vertically.
        const auto dy = (y - centre.y) / yScale;
        return colourAtStop (stops, std::sqrt (dx * dx + dy * dy) / radius);
    };
}

//==============================================================================
float hashNoise (std::uint32_t x, std::uint32_t y, std::uint32_t seed) noexcept
{
    // A small integer hash (after Chris Wellons' "lowbias32"), good enough to look random to the eye
    // and identical on every run.
    auto h = x * 0x9e3779b1u ^ (y + 0x7f4a7c15u) * 0x85ebca77u ^ seed * 0xc2b2ae3du;
    // Alternating xor-shifts and odd multiplications spread every input bit over the whole word.
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // The low 24 bits, 0..16777215, divided by 8388607 land at about 0..2. Subtracting 1 then
    // gives roughly -1..1, with 0 mapping to -1.
    return (float) (h & 0xffffffu) / (float) 0x7fffff - 1.0f;
}

//==============================================================================
static std::vector<int> boxSizesForGauss (float sigma, int passes)
{
    // Three box filters in a row approach a Gaussian; their widths follow from matching the variance.
    const auto ideal = std::sqrt (12.0f * sigma * sigma / (float) passes + 1.0f);
    // With sigma 2 and 3 passes, ideal is sqrt(17) ≈ 4.12, so lower starts at 4 and becomes 3.
    auto lower = (int) std::floor (ideal);

    // Box widths must be odd so that each box has a centre pixel and a whole-pixel radius.
    if (lower % 2 == 0)
        --lower;

    const auto upper = lower + 2;
    // mIdeal is the number of passes that use the lower width so that the summed variance matches
    // sigma. For sigma 2 this is (48 - 27 - 36 - 9) / -16 = 1.5, which lround makes 2, so the
    // sizes are {3, 3, 5}.
    const auto mIdeal = (12.0f * sigma * sigma - (float) (passes * lower * lower) - (float) (4 * passes * lower) - (float) (3 * passes))
                        / (float) (-4 * lower - 4);
    const auto m = (int) std::lround (mIdeal);

    std::vector<int> sizes;

    for (int i = 0; i < passes; ++i)
        sizes.push_back (i < m ? lower : upper);

    return sizes;
}

// Running-sum box filter over n samples spaced stride apart, so the same code blurs rows (stride
// 1) and columns (stride width). in and out must not overlap.
static void boxBlurLine (const float* in, float* out, int n, int stride, int radius)
{
    if (radius <= 0)
    {
        for (int i = 0; i < n; ++i)
            out[i * stride] = in[i * stride];

        return;
    }

    // Reads beyond either end repeat the end sample, so edges are not darkened by implied zeros.
    const auto value = [&] (int i) { return in[std::clamp (i, 0, n - 1) * stride]; };
    const auto norm = 1.0 / (double) (2 * radius + 1);
    double sum = 0.0;

    for (int i = -radius; i <= radius; ++i)
        sum += value (i);

    for (int i = 0; i < n; ++i)
    {
        out[i * stride] = (float) (sum * norm);
        // Slides the window by one sample: adds the sample entering on the right and removes the
        // one leaving on the left. Keeping sum in double limits drift over long lines.
        sum += value (i + radius + 1) - value (i - radius);
    }
}

Mask Mask::blurred (float sigma) const
{
    if (sigma <= 0.0f)
        return *this;

    // Each pass blurs the rows from a into b and then the columns from b back into a, so the
    // result always ends in a.
    Mask a = *this;
    Mask b (width, height);

    for (auto size : boxSizesForGauss (sigma, 3))
    {
        const auto radius = (size - 1) / 2;

        for (int y = 0; y < height; ++y)
            boxBlurLine (a.v.data() + y * width, b.v.data() + y * width, width, 1, radius);

        for (int x = 0; x < width; ++x)
            boxBlurLine (b.v.data() + x, a.v.data() + x, height, width, radius);
    }

    return a;
}

Mask Mask::shifted (int dx, int dy) const
{
    Mask m (width, height);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m.v[(size_t) (y * width + x)] = at (std::clamp (x - dx, 0, width - 1), std::clamp (y - dy, 0, height - 1));

    return m;
}

Mask Mask::inverted() const
{
    Mask m (width, height);

    for (size_t i = 0; i < v.size(); ++i)
        m.v[i] = 1.0f - v[i];

    return m;
}

Mask Mask::operator* (const Mask& other) const
{
    jassert (other.width == width && other.height == height);
    Mask m (width, height);

    for (size_t i = 0; i < v.size(); ++i)
        m.v[i] = v[i] * other.v[i];

    return m;
}

Mask Mask::operator* (float k) const
{
    Mask m (width, height);

    for (size_t i = 0; i < v.size(); ++i)
        m.v[i] = v[i] * k;

    return m;
}

Mask Mask::operator- (const Mask& other) const
{
    jassert (other.width == width && other.height == height);
    Mask m (width, height);

    for (size_t i = 0; i < v.size(); ++i)
        m.v[i] = std::max (0.0f, v[i] - other.v[i]);

    return m;
}

Mask Mask::operator+ (const Mask& other) const
{
    jassert (other.width == width && other.height == height);
    Mask m (width, height);

    for (size_t i = 0; i < v.size(); ++i)
        m.v[i] = std::min (1.0f, v[i] + other.v[i]);

    return m;
}

//==============================================================================
Canvas::Canvas (int designWidth, int designHeight, float s)
    : width (juce::roundToInt ((float) designWidth * s)),
      height (juce::roundToInt ((float) designHeight * s)),
      scale (s),
      px ((size_t) (width * height))
{
}

juce::Point<float> Canvas::toDesign (int x, int y) const noexcept
{
    // The +0.5 picks the pixel centre: at scale 2, pixel 0 maps to design 0.25.
    return { ((float) x + 0.5f) / scale, ((float) y + 0.5f) / scale };
}

Mask Canvas::mask (const juce::Path& designPath) const
{
    // The single-channel image is created cleared, so everything outside the path reads as 0.
    juce::Image image (juce::Image::SingleChannel, width, height, true, juce::SoftwareImageType());

    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        // The path is scaled at fill time, so paths stay in design units and the mask is in device
        // pixels.
        g.fillPath (designPath, juce::AffineTransform::scale (scale));
    }

    Mask m (width, height);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m.v[(size_t) (y * width + x)] = (float) *data.getPixelPointer (x, y) / 255.0f;

    return m;
}

Mask Canvas::strokeMask (const juce::Path& designPath, float thickness,
                         juce::PathStrokeType::JointStyle joint, juce::PathStrokeType::EndCapStyle cap) const
{
    juce::Path stroked;
    // The stroke is built before scaling, so thickness is in design units and grows with the
    // scale.
    juce::PathStrokeType (thickness, joint, cap).createStrokedPath (stroked, designPath);
    return mask (stroked);
}

void Canvas::fill (const Mask& coverage, const Shader& shader, float opacity)
{
    jassert (coverage.width == width && coverage.height == height);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto i = (size_t) (y * width + x);
            const auto cover = coverage.v[i] * opacity;

            // Pixels with no coverage are left as they are, and the shader is not called for them.
            if (cover <= 0.0f)
                continue;

            const auto p = toDesign (x, y);
            const auto src = shader (p.x, p.y);
            const auto sa = src.a * cover;

            if (sa <= 0.0f)
                continue;

            auto& dst = px[i];
            // Straight-alpha source-over: the destination keeps only the part that the source lets
            // through. Over an opaque pixel with sa 0.25, da is 0.75 and outA is 1, so the colour
            // becomes 0.25 source plus 0.75 destination. outA cannot be 0 because sa > 0 here.
            const auto da = dst.a * (1.0f - sa);
            const auto outA = sa + da;

            dst.r = (src.r * sa + dst.r * da) / outA;
            dst.g = (src.g * sa + dst.g * da) / outA;
            dst.b = (src.b * sa + dst.b * da) / outA;
            dst.a = outA;
        }
    }
}

void Canvas::fill (const Mask& coverage, Rgba colour, float opacity)
{
    const auto flat = [colour] (float, float) { return colour; };
    fill (coverage, flat, opacity);
}

void Canvas::lighten (const Mask& coverage, float amount)
{
    // Amount 0.1 moves each covered channel 10% of the way towards white; amount -0.1 moves it 10%
    // towards black.
    fill (coverage, amount >= 0.0f ? Rgba { 1.0f, 1.0f, 1.0f, 1.0f } : Rgba { 0.0f, 0.0f, 0.0f, 1.0f }, std::abs (amount));
}

void Canvas::innerShadow (const Mask& shape, float dx, float dy, float sigma, Rgba colour)
{
    // The shape, shifted and blurred, is the part still lit. The shape times its inverse leaves a
    // soft band just inside the edges, widest on the side facing away from the offset. Offsets are
    // rounded to whole device pixels and sigma is scaled to device pixels.
    const auto lit = shape.shifted (deviceLength (dx), deviceLength (dy)).blurred (sigma * scale);
    fill (shape * lit.inverted(), colour);
}

void Canvas::dropShadow (const Mask& shape, float dx, float dy, float sigma, Rgba colour)
{
    const auto shadow = shape.shifted (deviceLength (dx), deviceLength (dy)).blurred (sigma * scale);
    // The shifted, blurred copy is cut away wherever the shape itself covers, so the shadow falls
    // only outside it.
    fill (shadow * shape.inverted(), colour);
}

void Canvas::addGrain (const Mask& where, float grainLevels, float mottleLevels, float mottleCellDesignPx, std::uint32_t seed)
{
    const auto smooth = [] (float t) { return t * t * (3.0f - 2.0f * t); };

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto i = (size_t) (y * width + x);
            const auto cover = where.v[i];

            if (cover <= 0.0f)
                continue;

            // Triangular grain: the sum of two uniform values looks less harsh than one.
            const auto grain = 0.5f * (hashNoise ((std::uint32_t) x, (std::uint32_t) y, seed) + hashNoise ((std::uint32_t) x, (std::uint32_t) y, seed + 101u));

            // Value noise on a lattice in design units, so the mottle is the same at 1x and 2x.
            const auto p = toDesign (x, y);
            const auto gx = p.x / mottleCellDesignPx;
            const auto gy = p.y / mottleCellDesignPx;
            const auto ix = (int) std::floor (gx);
            const auto iy = (int) std::floor (gy);
            const auto fx = smooth (gx - (float) ix);
            const auto fy = smooth (gy - (float) iy);
            // Lattice points are hashed with a seed of their own, so the mottle pattern does not
            // follow the grain.
            const auto lattice = [&] (int lx, int ly) { return hashNoise ((std::uint32_t) (lx + 4096), (std::uint32_t) (ly + 4096), seed + 7u); };
            const auto top = lattice (ix, iy) + (lattice (ix + 1, iy) - lattice (ix, iy)) * fx;
            const auto bottom = lattice (ix, iy + 1) + (lattice (ix + 1, iy + 1) - lattice (ix, iy + 1)) * fx;
            // Bilinear value noise with smoothstep weights, so cell boundaries show no creases.
            const auto mottle = top + (bottom - top) * fy;

            // Amplitudes are in 8-bit levels: grainLevels 2.6 with grain 0.5 adds 1.3 / 255. Alpha
            // is not changed.
            const auto delta = cover * (grain * grainLevels + mottle * mottleLevels) / 255.0f;
            auto& c = px[i];
            c.r = std::clamp (c.r + delta, 0.0f, 1.0f);
            c.g = std::clamp (c.g + delta, 0.0f, 1.0f);
            c.b = std::clamp (c.b + delta, 0.0f, 1.0f);
        }
    }
}

juce::Image Canvas::toImage (bool keepAlpha) const
{
    juce::Image image (keepAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    const auto quantise = [] (float v, float dither) {
        return (juce::uint8) std::clamp ((int) std::lround (v * 255.0f + dither), 0, 255);
    };

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto& c = px[(size_t) (y * width + x)];
            // The fixed seed gives a dither of up to ±0.49 of a level that is the same in every
            // output.
            const auto dither = 0.49f * hashNoise ((std::uint32_t) x, (std::uint32_t) y, 0x5eedu);
            const auto k = keepAlpha ? 1.0f : c.a; // an opaque picture is composited on black

            // Alpha is rounded without dither.
            const auto alpha = keepAlpha ? quantise (c.a, 0.0f) : (juce::uint8) 255;
            data.setPixelColour (x, y, juce::Colour (quantise (c.r * k, dither), quantise (c.g * k, dither), quantise (c.b * k, dither), alpha));
        }
    }

    return image;
}

} // namespace artgen
