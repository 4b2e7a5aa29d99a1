// Cost of the layered shadow: the blur alone at the radii the product's glows use, a glow
// rendered from scratch (every mask blurred, then composited) and a glow drawn again from its
// cache, which is what every paint of an unchanged knob costs.

#include "framework/gui/LayeredShadow.h"

#include <benchmark/benchmark.h>

namespace
{
LayeredShadow productGlow()
{
    const juce::Colour red (0xbfff0000);
    return LayeredShadow { ShadowLayer { red, 2, {}, 0, false }, ShadowLayer { red, 4, {}, 0, false },
                           ShadowLayer { red, 8, {}, 0, false }, ShadowLayer { red, 16, {}, 0, false },
                           ShadowLayer { red, 32, {}, 0, false } };
}

juce::Path knobArc (float offset)
{
    juce::Path arc;
    arc.addCentredArc (100.0f + offset, 100.0f, 40.0f, 40.0f, 0.0f, -2.4f, 1.2f, true);
    juce::Path outline;
    juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, arc);
    return outline;
}
} // namespace

static void stackBlur (benchmark::State& state)
{
    const auto radius = (int) state.range (0);
    juce::Image source (juce::Image::SingleChannel, 160, 160, true);
    {
        juce::Graphics g (source);
        g.setColour (juce::Colours::white);
        g.fillPath (knobArc (0.0f));
    }

    for (auto _ : state)
    {
        auto image = source.createCopy();
        stackBlurSingleChannel (image, radius);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (stackBlur)->Arg (2)->Arg (8)->Arg (32)->Arg (64);

static void glowRenderedFromScratch (benchmark::State& state)
{
    juce::Image canvas (juce::Image::ARGB, 240, 240, true);
    juce::Graphics g (canvas);
    auto shift = 0.0f;

    for (auto _ : state)
    {
        auto glow = productGlow();
        glow.render (g, knobArc (shift));
        shift = shift == 0.0f ? 0.5f : 0.0f;
    }
}
BENCHMARK (glowRenderedFromScratch);

static void glowDrawnFromCache (benchmark::State& state)
{
    juce::Image canvas (juce::Image::ARGB, 240, 240, true);
    juce::Graphics g (canvas);
    auto glow = productGlow();
    glow.render (g, knobArc (0.0f));

    for (auto _ : state)
        glow.render (g, knobArc (0.0f));
}
BENCHMARK (glowDrawnFromCache);
