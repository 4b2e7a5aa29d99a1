#include "VDQStereoizerProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Centres of the side signal's all-pass sections, in the order the side runs through them.
constexpr double allPassFrequencies[] { 354.0, 455.0, 953.0, 870.0 };

constexpr float amountRampSeconds = 0.05f;

// The longest comb delay of the mode table (Mode II's third comb), in ms.
constexpr double longestCombMs = 16.5;

/** Room for the longest comb delay at the rate, and for the delay of construction. */
int combLengthFor (int rate)
{
    return std::max (70, (int) std::ceil ((double) rate * longestCombMs / 1000.0)) + 1;
}

bool isFinite (float value) noexcept { return std::isfinite (value); }
} // namespace

VDQStereoizerProcessor::VDQStereoizerProcessor()
    : combs { juce::FeedbackDelayLine (combLengthFor ((int) sampleRate)), juce::FeedbackDelayLine (combLengthFor ((int) sampleRate)),
              juce::FeedbackDelayLine (combLengthFor ((int) sampleRate)) }
{
    designAllPasses();
    sideHighPass.design (200.0, 1.0, 1.0, juce::RbjBiquad::highPass, sampleRate);

    for (auto& comb : combs)
    {
        comb.setDelaySamples (70);
        comb.setFeedback (0.0);
    }

    applyMode (0);
    applyTone (50.0f);
}

VDQStereoizerProcessor::~VDQStereoizerProcessor() = default;

//==============================================================================
void VDQStereoizerProcessor::setMode (int newMode) noexcept
{
    mode.store (newMode);
}

void VDQStereoizerProcessor::setTone (float newTone) noexcept
{
    if (isFinite (newTone))
        tone.store (juce::jlimit (0.0f, 100.0f, newTone));
}

void VDQStereoizerProcessor::setAmount (float newAmount) noexcept
{
    if (isFinite (newAmount))
        amount.store (juce::jlimit (0.0f, 100.0f, newAmount));
}

int VDQStereoizerProcessor::getCombDelaySamples (int comb) const noexcept
{
    return juce::isPositiveAndBelow (comb, numCombs) ? combs[(size_t) comb].getDelaySamples() : 0;
}

//==============================================================================
void VDQStereoizerProcessor::designAllPasses() noexcept
{
    for (size_t i = 0; i < allPasses.size(); ++i)
        allPasses[i].design (allPassFrequencies[i], 1.0, 1.0, juce::RbjBiquad::allPass, sampleRate);
}

void VDQStereoizerProcessor::applyMode (int newMode) noexcept
{
    appliedMode = newMode;

    // clang-format off
    // A delay that a row leaves out keeps its value; the row's mix makes that comb silent.
    switch (newMode)
    {
        case 0:
            comb1Mix = 0.0; comb2Scale = 1.0; comb3Mix = 0.0;
            combs[1].setDelayMs (8.5);
            break;
        case 1:
            comb1Mix = 0.0; comb2Scale = 1.0; comb3Mix = 0.5;
            combs[1].setDelayMs (7.4);
            combs[2].setDelayMs (16.5);
            break;
        case 2:
            comb1Mix = 1.0; comb2Scale = 0.707; comb3Mix = 0.5;
            combs[0].setDelayMs (1.43);
            combs[1].setDelayMs (8.53);
            combs[2].setDelayMs (15.0);
            break;
        default:
            break;
    }
    // clang-format on
}

void VDQStereoizerProcessor::applyTone (float newTone) noexcept
{
    appliedTone = newTone;

    const auto t = (double) newTone / 100.0;
    sideHighPass.design (std::min (0.49 * sampleRate, 400.0 - 380.0 * t), sideHighPass.getGain(), sideHighPass.getQ(),
                         sideHighPass.getType(), sampleRate);
    toneLowPass.setCutoff (16000.0 * t + 4000.0);
    sideGain = 2.0 - t;
}

void VDQStereoizerProcessor::applyPendingSettings() noexcept
{
    if (const auto m = mode.load(); m != appliedMode)
        applyMode (m);

    if (const auto t = tone.load(); t != appliedTone)
        applyTone (t);

    if (const auto a = amount.load(); a != amountSmoother.getTargetValue())
        amountSmoother.setTargetValue (a);
}

//==============================================================================
void VDQStereoizerProcessor::prepare (double newSampleRate, int newMaximumBlockSize)
{
    juce::VDQProcessorBase::prepare (newSampleRate, newMaximumBlockSize);

    // Every design follows the host's rate, so the widening sounds the same at any rate.
    const auto integerRate = (int) sampleRate;

    // The combs hold what the longest delay of the modes needs at this rate, no more.
    for (auto& comb : combs)
    {
        comb.setLength (combLengthFor (integerRate));
        comb.setSampleRate (integerRate);
    }

    outputFade.setSampleRate (integerRate);
    toneLowPass.setSampleRate (integerRate);
    designAllPasses();
    applyMode (mode.load());
    applyTone (tone.load());

    amountRampSteps = (int) std::floor ((double) amountRampSeconds * sampleRate);
    amountSmoother.reset (amountRampSteps);
    amountSmoother.setCurrentAndTargetValue (amount.load());
}

void VDQStereoizerProcessor::reset()
{
    juce::VDQProcessorBase::reset();

    for (auto& comb : combs)
        comb.clear();

    sideHighPass.reset();

    for (auto& section : allPasses)
        section.reset();

    toneLowPass.reset();
}

void VDQStereoizerProcessor::process (float**, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    applyPendingSettings();

    // Gated on the ramp, not on the stored amount: a width returning to 0 fades its side
    // signal out instead of dropping it in one sample.
    if (! amountSmoother.isSmoothing() && amountSmoother.getTargetValue() <= 0.0f)
        return;

    if (numOutputChannels <= 0 || numSamples <= 0)
        return;

    jassert (numInputChannels <= numOutputChannels);
    const auto stereo = numInputChannels >= 2 && numOutputChannels >= 2;
    auto* left = output[0];
    auto* right = numOutputChannels >= 2 ? output[1] : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x0 = (double) left[i];
        const auto x1 = stereo ? (double) right[i] : x0;

        double a, b;

        if (stereo)
        {
            const auto mid = x0 + x1;
            a = combs[0].process (mid) * 0.5 * comb1Mix;
            b = combs[1].process (mid) * 0.5;
        }
        else
        {
            a = combs[0].process (x0) * comb1Mix;
            b = combs[1].process (x0);
        }

        auto side = a - b * comb2Scale;

        for (auto& section : allPasses)
            side = section.processSample (side);

        side -= combs[2].process (side) * comb3Mix;
        side = toneLowPass.process (side);
        side = sideHighPass.processSample (side);

        auto outLeft = x0, outRight = x1;
        const auto w = amountSmoother.getNextValue();

        if (w > 0.0f)
        {
            // The power only changes while the amount ramps.
            if (w != scaledAmount)
            {
                scaledAmount = w;
                sideScale = (double) std::pow (w / 100.0f, 1.5f);
            }

            const auto scale = sideScale;

            // The fade scales the side only: the dry signal keeps its level while the side
            // signal comes in.
            const auto s = scale * sideGain * side * outputFade.process (1.0);
            outLeft += s;
            outRight -= s;
        }

        if (right == nullptr)
        {
            left[i] = (float) ((outLeft + outRight) * 0.5);
        }
        else
        {
            left[i] = (float) outLeft;
            right[i] = (float) outRight;
        }
    }
}
