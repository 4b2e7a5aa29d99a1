/*
 * Turns voice-filter and noise settings into bands for the response view. Each band gets its
 * coefficients from the audio code's own designs, made at VDQEQComponent::responseSampleRate.
 * bandSettings fills the settings record both kinds of band share. The voice filter is driven one
 * sample so that its stages hold the design, and copyOf gives the band coefficient objects of its
 * own. The noise band's section is built straight from the erosion stage's band-pass design. The
 * amount/gain and width/Q mappings and the type-arrow step are plain functions used by the pages.
 */
#include "ResponseCurves.h"

#include "engine/ParameterLayout.h"
#include "engine/effects/ErosionProcessor.h"

#include <cmath>

namespace halvorand::gui::ResponseCurves
{

namespace
{
// Every field is set, so only display type, frequency, gain and Q differ between bands. The band
// is always enabled, active and at index 0.
juce::FilterParameters bandSettings (int displayType, float frequency, float gain, float q)
{
    juce::FilterParameters settings;
    settings.index = 0;
    settings.frequency = frequency;
    settings.gain = gain;
    settings.q = q;
    settings.order = 0;
    settings.enabled = true;
    settings.active = true;
    settings.type = displayType;
    settings.channelMode = 0;
    settings.dynamic = false;
    settings.transientMode = 0;
    return settings;
}

// The band gets a new object holding the values, not a reference into the filter's stages, which
// the next design changes.
Coefficients::Ptr copyOf (const Coefficients& coefficients)
{
    Coefficients::Ptr copy = new Coefficients();
    *copy = coefficients;
    return copy;
}
} // namespace

int displayTypeForFilterType (int filterType) noexcept
{
    // For example, filter type 3 gives a low cut and type 5 gives display type 6; negative or
    // larger types get a bell.
    switch (filterType)
    {
        case 0:
        case 1:
            return VDQEQComponent::highCut;
        case 2:
        case 3:
            return VDQEQComponent::lowCut;
        case 4:
        case 5:
            return 6;
        default:
            return VDQEQComponent::bell;
    }
}

//==============================================================================
VoiceFilterCurve::VoiceFilterCurve()
{
    // One channel pair with a block of one sample: design() runs the filter a single sample at a
    // time.
    filter.prepare (juce::dsp::ProcessSpec { VDQEQComponent::responseSampleRate, 1, 2 });
}

Band VoiceFilterCurve::design (int filterType, float cutoff, float resonance)
{
    Band band;
    // The settings are filled before the range check, so an unknown type still gets a node, but no
    // sections.
    band.settings = bandSettings (displayTypeForFilterType (filterType), cutoff, 1.0f, resonance);

    if (filterType < 0 || filterType >= ParameterLayout::numFilterTypes)
        return band;

    // A note starting at this cutoff, and the first sample of it: the stages then hold the
    // design a voice applies at the cutoff, settled (nothing is left of the last design's ramp).
    filter.setType (filterType);
    filter.setResonance (resonance);
    filter.restartAt (cutoff);

    // The output samples are thrown away; only the state the run leaves in the stages is used.
    auto left = 0.0f, right = 0.0f;
    filter.runSample (cutoff, left, right);

    const auto& stages = filter.getFilter();
    band.sectionA = copyOf (stages.getStageCoefficients (0));

    // Section B is set only when the filter runs its second stage, so 12 dB types draw one
    // section.
    if (stages.runsSecondStage())
        band.sectionB = copyOf (stages.getStageCoefficients (1));

    return band;
}

//==============================================================================
Band designNoiseBand (double designedFrequency, double designedQ, float noiseFrequency, float noiseWidth, float noiseAmount)
{
    Band band;
    band.settings = bandSettings (6, noiseFrequency, noiseGainForAmount (noiseAmount), noiseQForWidth (noiseWidth));

    const auto design = ErosionProcessor::designBandPass (designedFrequency, designedQ, VDQEQComponent::responseSampleRate);
    const auto* c = design.coefficients;
    // The fourth argument is fixed at 1, and the design's five values fill the other places.
    band.sectionA = new Coefficients (c[0], c[1], c[2], 1.0f, c[3], c[4]);
    return band;
}

float noiseGainForAmount (float amount) noexcept
{
    // Amount 25 gives 25 x 24 / 100 - 12 = -6 dB, which is a gain of about 0.501; amount 50 gives
    // 0 dB, a gain of 1.
    const auto db = amount * 24.0f / 100.0f - 12.0f;
    return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

float noiseAmountForGain (float gain) noexcept
{
    // Gain 0.501 gives -6 dB, and (-6 + 12) x 100 / 24 = 25. Gain 0 counts as -100 dB and gives
    // about -366.7, which is not clamped.
    const auto db = gain > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
    return (db + 12.0f) * 100.0f / 24.0f;
}

float noiseQForWidth (float width) noexcept
{
    return ErosionProcessor::qForNoiseWidth (width);
}

int stepFilterType (int current, int direction, int numTypes) noexcept
{
    // With 6 types, current 0 and direction -1 give 5, and current 5 and direction +1 give 0.
    const auto last = numTypes - 1;
    const auto next = current + direction;

    if (next < 0)
        return last;

    if (next > last)
        return 0;

    return next;
}

} // namespace halvorand::gui::ResponseCurves
