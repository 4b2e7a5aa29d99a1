#include "HalfBandOversampler.h"

#include <vector>

namespace halvorand
{

namespace
{
/** The all-pass coefficients of JUCE's polyphase design: the first coefficient of each section,
    the direct path's and then the delayed path's after its leading pure delay. The list is
    split into the two paths as the oversampling stage splits it (the second half, rounded
    down, is the delayed path). */
HalfBandDesign::Filter filterFor (float normalisedTransitionWidth, float stopbandAmplitudedB)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (normalisedTransitionWidth,
                                                                                                           stopbandAmplitudedB);
    std::vector<float> coefficients;

    for (int n = 0; n < structure.directPath.size(); ++n)
        coefficients.push_back (structure.directPath.getObjectPointer (n)->coefficients[0]);

    for (int n = 1; n < structure.delayedPath.size(); ++n)
        coefficients.push_back (structure.delayedPath.getObjectPointer (n)->coefficients[0]);

    // JUCE's design at standard quality has five sections up and four down; room for more is
    // kept, and a longer design (which no setting here asks for) is cut short, not overrun.
    jassert ((int) coefficients.size() <= 2 * HalfBandDesign::maximumStagesPerPath);
    coefficients.resize (juce::jmin (coefficients.size(), (size_t) (2 * HalfBandDesign::maximumStagesPerPath)));

    HalfBandDesign::Filter filter;
    filter.numDelayed = (int) coefficients.size() / 2;
    filter.numDirect = (int) coefficients.size() - filter.numDelayed;

    for (int n = 0; n < filter.numDirect; ++n)
        filter.direct[(size_t) n] = coefficients[(size_t) n];

    for (int n = 0; n < filter.numDelayed; ++n)
        filter.delayed[(size_t) n] = coefficients[(size_t) (filter.numDirect + n)];

    return filter;
}

HalfBandDesign makeStandardDesign()
{
    HalfBandDesign design;

    // The transition widths and stop-band levels JUCE chooses for the first (here the only)
    // 2x stage at standard quality, worked out in float as it does.
    design.up = filterFor (0.12f * 0.5f, -70.0f);
    design.down = filterFor (0.15f * 0.5f, -60.0f);

    // The latency is JUCE's own figure for the same stage.
    const juce::dsp::Oversampling<float> reference (1, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, false);
    design.latencyInSamples = reference.getLatencyInSamples();

    return design;
}
} // namespace

const HalfBandDesign& HalfBandDesign::standard()
{
    static const HalfBandDesign design = makeStandardDesign();
    return design;
}

} // namespace halvorand
