#pragma once

#include "engine/sampler/FilterProcessor.h"
#include "framework/gui/VDQEQComponent.h"

namespace halvorand::gui
{

/**
    What the filter and noise pages draw, worked out from the very designs that the audio uses:
    the voice filter's stages for its type, cutoff and resonance, and the erosion stage's noise
    band-pass. Both are designed at the response display's rate (96 kHz), so that the drawn curve
    is the magnitude of the coefficients a voice or the erosion stage running at that rate
    applies. The mappings between the views' nodes and the parameters live here too.

    Message thread (the designers allocate the coefficient objects they hand out).
*/
namespace ResponseCurves
{
using Coefficients = VDQEQComponent::Coefficients;

/** A band for VDQEQComponent::setBand: its settings record, its one or two sections and its
    colour (white: the view draws node and curve in its own colour). */
struct Band
{
    juce::FilterParameters settings;
    Coefficients::Ptr sectionA, sectionB;
    juce::Colour colour { 0xffffffff };
};

/** The display type of a filter type: a high cut for the low-passes (0, 1), a low cut for the
    high-passes (2, 3), 6 for the band-passes (4, 5) and a bell for anything else. */
int displayTypeForFilterType (int filterType) noexcept;

/**
    The voice filter at the display's rate. It runs a voice's filter block (the same type table,
    designs and frequency limits) and hands out copies of the coefficients its stages apply:
    section A is the first stage, section B the second for the 24 dB types. A type outside
    0..5 gives a flat band (no sections).
*/
class VoiceFilterCurve
{
public:
    VoiceFilterCurve();

    /** The band that the filter page draws for these settings. The node sits at the cutoff
        with gain 1 and the resonance as its Q. */
    Band design (int filterType, float cutoff, float resonance);

private:
    FilterProcessor filter;

    JUCE_DECLARE_NON_COPYABLE (VoiceFilterCurve)
};

/** The band that the noise page draws: the erosion stage's band-pass at the centre and Q it
    was last designed at (section A), with the node at the noise frequency, at the height of
    the amount and with the Q of the width. Display type 6, white. */
Band designNoiseBand (double designedFrequency, double designedQ, float noiseFrequency, float noiseWidth, float noiseAmount);

/** Noise Amount 0..100 as the node's level: -12 dB at 0, 0 dB at 50, +12 dB at 100 (linear
    gain; 0 at -100 dB or below). */
float noiseGainForAmount (float amount) noexcept;

/** The inverse: the Amount whose level is that gain ((dB + 12) x 100 / 24, with a gain of 0
    or less counting as -100 dB). Not limited to the parameter's range. */
float noiseAmountForGain (float gain) noexcept;

/** The erosion stage's width-to-Q rule (ErosionProcessor::qForNoiseWidth): width 0.1 gives
    Q 20 (narrow), 2.5 gives 0.3 (wide). */
float noiseQForWidth (float width) noexcept;

/** One step of the filter-type arrows through numTypes types, wrapping at both ends: left
    (-1) from the first gives the last, right (+1) from the last gives the first. */
int stepFilterType (int current, int direction, int numTypes) noexcept;
} // namespace ResponseCurves

} // namespace halvorand::gui
