#include "StereoFilterProcessor_V3.h"

#include "framework/dsp/VDQFilterDesign.h"

#include <cmath>

namespace VDQ
{

StereoFilterProcessor_V3::Stage::Stage()
    : coefficients (FilterDesign::makePassThrough())
{
}

float StereoFilterProcessor_V3::Section::peakState() const noexcept
{
    return (float) std::max ({ std::abs (x1), std::abs (x2), std::abs (y1), std::abs (y2) });
}

bool StereoFilterProcessor_V3::Design::operator== (const Design& other) const noexcept
{
    return type == other.type && order == other.order && frequency == other.frequency
           && q == other.q && gain == other.gain;
}

StereoFilterProcessor_V3::StereoFilterProcessor_V3()
{
    // The embedded dynamic EQ only ever runs sample by sample inside this block.
    dynamicEQ.setRunsSampleBySample (true);

    dynamicEQ.setAttackMs (0.1f);
    dynamicEQ.setReleaseMs (40.0f);
    dynamicEQ.setThreshold (-20.0f);
    dynamicEQ.setStaticGain (0.0f);

    using Level = juce::dsp::BallisticsFilterLevelCalculationType;
    const std::array<std::pair<float, float>, 3> times { { { 5.0f, 300.0f }, { 80.0f, 950.0f }, { 60.0f, 350.0f } } };

    for (size_t i = 0; i < followers.size(); ++i)
    {
        followers[i].setLevelCalculationType (Level::peak);
        followers[i].setAttackTime (times[i].first);
        followers[i].setReleaseTime (times[i].second);
    }
}

void StereoFilterProcessor_V3::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);
    dynamicEQ.prepare (spec);
    resetSmoothing();

    // The filters are stereo whatever the block's channel count.
    for (auto& follower : followers)
        follower.prepare ({ spec.sampleRate, spec.maximumBlockSize, 2 });

    lastDesignValid = false;
    dirty = true;
}

void StereoFilterProcessor_V3::reset()
{
    juce::VDQProcessorBase::reset();

    for (auto& stage : stages)
        for (auto& section : stage.sections)
            section.reset();

    for (auto& follower : followers)
        follower.reset();

    dynamicEQ.reset();
}

void StereoFilterProcessor_V3::setParameters (const juce::FilterParameters& newParameters)
{
    parameters = newParameters;
    dirty = true;

    frequency.setTargetValue (parameters.frequency);
    gain.setTargetValue (parameters.gain);
    q.setTargetValue (parameters.q);

    dynamicEQ.setFrequency (parameters.frequency);
    dynamicEQ.setQ (parameters.q);

    // Voices call this every sample: the logarithm only when the gain moved.
    if (parameters.gain != lastRangeGain)
    {
        lastRangeGain = parameters.gain;
        dynamicEQ.setRange (parameters.gain > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (parameters.gain)) : -100.0f);
    }

    dynamicEQ.setType (parameters.type);
    dynamicEQ.setThreshold (parameters.threshold);
    dynamicEQ.setAttackMs (parameters.attack);
    dynamicEQ.setReleaseMs (parameters.release);
    dynamicEQ.setExternalSidechain (parameters.externalSidechain);
    dynamicEQ.setSidechainShelfMode (parameters.sidechainShelfMode);
    dynamicEQ.setDirty();

    // Only a change is requested: voices hand over their settings every sample.
    const auto shouldBeEnabled = parameters.enabled && parameters.active;

    if (isEnabled() != shouldBeEnabled)
        setEnabled (shouldBeEnabled);
}

void StereoFilterProcessor_V3::setFrequencyTarget (float hertz) noexcept
{
    if (hertz == parameters.frequency)
        return;

    parameters.frequency = hertz;
    frequency.setTargetValue (hertz);

    if (parameters.dynamic)
    {
        dynamicEQ.setFrequency (hertz);
        dynamicEQ.setDirty();
    }
}

void StereoFilterProcessor_V3::resetSmoothing() noexcept
{
    for (auto* smoother : { &frequency, &gain, &q })
    {
        smoother->reset (sampleRate, rampLength);
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    }
}

bool StereoFilterProcessor_V3::needsCoefficientUpdate() const noexcept
{
    return dirty || frequency.isSmoothing() || gain.isSmoothing() || q.isSmoothing();
}

float StereoFilterProcessor_V3::gainFactor (float g) const noexcept
{
    return gainAmount <= 1.0f ? 1.0f + gainAmount * (g - 1.0f)
                              : g + (g * g - g) * (gainAmount - 1.0f);
}

void StereoFilterProcessor_V3::updateCoefficients() noexcept
{
    const auto smoothedFrequency = frequency.getNextValue();
    const auto smoothedGain = gain.getNextValue();
    const auto smoothedQ = q.getNextValue();
    dirty = false;

    const Design next { parameters.type, parameters.order,
                        FilterDesign::clampFrequency (smoothedFrequency, sampleRate),
                        smoothedQ,
                        FilterDesign::designerGain (gainFactor (smoothedGain)) };

    if (lastDesignValid && next == lastDesign)
        return;

    design (next);
    lastDesign = next;
    lastDesignValid = true;
}

void StereoFilterProcessor_V3::assignFirstOrder (Stage& stage, const std::array<float, 4>& values) noexcept
{
    FilterDesign::assign (*stage.coefficients, values);
    stage.designOrder = 1;
}

void StereoFilterProcessor_V3::assignSecondOrder (Stage& stage, const std::array<float, 6>& values) noexcept
{
    FilterDesign::assign (*stage.coefficients, values);
    stage.designOrder = 2;
}

void StereoFilterProcessor_V3::design (const Design& d) noexcept
{
    using Make = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto sr = sampleRate;
    const auto f = d.frequency;
    auto& first = stages[0];
    auto& second = stages[1];

    // clang-format off
    switch (d.type)
    {
        case highPass:
            switch (d.order)
            {
                case 0: assignFirstOrder (first, Make::makeFirstOrderHighPass (sr, f)); break;
                case 1: assignSecondOrder (first, Make::makeHighPass (sr, f, d.q)); break;
                case 2:
                    assignSecondOrder (first, FilterDesign::butterworthHighPass (f, sr));
                    assignFirstOrder (second, Make::makeFirstOrderHighPass (sr, f));
                    break;
                case 3:
                {
                    const auto values = Make::makeHighPass (sr, f, d.q);
                    assignSecondOrder (first, values);
                    assignSecondOrder (second, values);
                    break;
                }
                default: break;
            }
            break;

        case lowPass:
            switch (d.order)
            {
                case 0: assignFirstOrder (first, Make::makeFirstOrderLowPass (sr, f)); break;
                case 1: assignSecondOrder (first, Make::makeLowPass (sr, f, d.q)); break;
                case 2:
                    assignSecondOrder (first, FilterDesign::butterworthLowPass (f, sr));
                    assignFirstOrder (second, Make::makeFirstOrderLowPass (sr, f));
                    break;
                case 3:
                {
                    const auto values = Make::makeLowPass (sr, f, d.q);
                    assignSecondOrder (first, values);
                    assignSecondOrder (second, values);
                    break;
                }
                default: break;
            }
            break;

        case lowShelf:  assignSecondOrder (first, Make::makeLowShelf (sr, f, d.q, d.gain)); break;
        case bell:      assignSecondOrder (first, Make::makePeakFilter (sr, f, d.q, d.gain)); break;
        case highShelf: assignSecondOrder (first, Make::makeHighShelf (sr, f, d.q, d.gain)); break;

        case tilt:
            // The mirrored low shelf of stage 2 only sounds if a later band-pass setting
            // that keeps its stages runs stage 2.
            assignSecondOrder (first, Make::makeHighShelf (sr, f, d.q, d.gain));
            assignSecondOrder (second, Make::makeLowShelf (sr, f, d.q, 1.0f / d.gain));
            break;

        case bandPass:
            // Orders 1 and 2 keep what the stages hold (pass-through until a first design).
            if (d.order == 0 || d.order == 3)
            {
                const auto values = Make::makeBandPass (sr, f, d.q);
                assignSecondOrder (first, values);

                if (d.order == 3)
                    assignSecondOrder (second, values);
            }
            break;

        default:
            break;
    }
    // clang-format on
}

bool StereoFilterProcessor_V3::runsSecondStage() const noexcept
{
    const auto type = parameters.type;
    const auto order = parameters.order;
    return (type == highPass || type == lowPass || type == bandPass) && (order == 2 || order == 3);
}

bool StereoFilterProcessor_V3::isQuieterThan (float level) const noexcept
{
    for (const auto& stage : stages)
        for (const auto& section : stage.sections)
            if (section.peakState() >= level)
                return false;

    return true;
}

float StereoFilterProcessor_V3::runStage (Stage& stage, float x, int channel) noexcept
{
    auto& section = stage.sections[(size_t) channel];

    // A stage whose design changes between first and second order starts from silence,
    // as juce::dsp::IIR::Filter does when its coefficient order changes.
    if (stage.sectionOrder[(size_t) channel] != stage.designOrder)
    {
        section.reset();
        stage.sectionOrder[(size_t) channel] = stage.designOrder;
    }

    return section.process (stage.coefficients->getRawCoefficients(), x);
}

float StereoFilterProcessor_V3::processFilterSample (float x, int channel) noexcept
{
    jassert (channel == 0 || channel == 1);

    auto y = runStage (stages[0], x, channel);

    if (runsSecondStage())
        y = runStage (stages[1], y, channel);

    return y;
}

float StereoFilterProcessor_V3::filterPath (float x, int sampleIndex, int channel) noexcept
{
    return parameters.dynamic ? dynamicEQ.processDynamicSample (x, sampleIndex, channel)
                              : processFilterSample (x, channel);
}

float StereoFilterProcessor_V3::processChannelSample (float x, int sampleIndex, int channel) noexcept
{
    if (parameters.transientMode == 0)
        return filterPath (x, sampleIndex, channel);

    const auto e = x * x;
    const auto fast = followers[0].processSample (channel, e);
    const auto slow = followers[1].processSample (channel, e);
    const auto norm = followers[2].processSample (channel, e);

    const auto t = norm == 0.0f ? 1.0f : juce::jlimit (0.0f, 1.0f, (fast - slow) / norm);
    auto transient = t * x;
    auto sustained = x - transient;

    if (parameters.transientMode == 1)
        transient = filterPath (transient, sampleIndex, channel);
    else if (parameters.transientMode == 2)
        sustained = filterPath (sustained, sampleIndex, channel);

    return sustained + transient;
}

void StereoFilterProcessor_V3::updateIfNeeded() noexcept
{
    if (needsCoefficientUpdate())
        updateCoefficients();
}

void StereoFilterProcessor_V3::process (float**, float** output, int numSamples, int, int numOutputChannels)
{
    const auto mode = parameters.channelMode;

    if (mode >= 0 && mode <= 2)
    {
        // Only the channels that exist and that the stereo filter has state for.
        const auto firstChannel = mode == 2 ? 1 : 0;
        const auto endChannel = std::min (mode == 1 ? 1 : 2, numOutputChannels);

        for (int i = 0; i < numSamples; ++i)
        {
            updateIfNeeded();

            for (int j = firstChannel; j < endChannel; ++j)
                output[j][i] = processChannelSample (output[j][i], i, j);
        }

        return;
    }

    if (mode != 3 && mode != 4)
        return;

    if (numOutputChannels == 1)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            updateIfNeeded();
            output[0][i] = processChannelSample (output[0][i], i, 0);
        }

        return;
    }

    if (numOutputChannels != 2)
        return;

    const auto root2 = std::sqrt (2.0);

    for (int i = 0; i < numSamples; ++i)
    {
        updateIfNeeded();

        const auto left = (double) output[0][i];
        const auto right = (double) output[1][i];
        auto side = (left - right) / root2;
        auto mid = (left + right) / root2;

        if (mode == 3)
            mid = processChannelSample ((float) mid, i, 0);
        else
            side = processChannelSample ((float) side, i, 0);

        output[0][i] = (float) ((mid + side) / root2);
        output[1][i] = (float) ((mid - side) / root2);
    }
}

} // namespace VDQ
