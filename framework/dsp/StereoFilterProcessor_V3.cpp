/*
 * A stereo filter whose frequency, gain and Q glide on ramps. Each sample the ramped values are
 * turned into a design of one or two stages. A design is applied at once when the settings were
 * just set or the design interval is 1. Otherwise the live coefficients walk in equal steps
 * towards a design made for where the ramps are predicted to be when the walk ends. The filtered
 * signal can be the static filter or the embedded dynamic EQ, applied to the whole signal, to its
 * transient or sustained part, or to mid or side. prepare must precede process; setParameters
 * marks the next update as immediate.
 */
#include "StereoFilterProcessor_V3.h"
#include "StereoFilterProcessor_V3Runs.h"

#include "framework/dsp/VDQFilterDesign.h"

#include <algorithm>
#include <cmath>

namespace VDQ
{
namespace
{
/** How far apart in frequency two designs of a walk may lie, as a share of the frequency. */
constexpr float maximumStepPerDesign = 0.01f;
} // namespace

// values points at the coefficient object's raw array, so the walk's in-place edits change the
// coefficients the sections read.
StereoFilterProcessor_V3::Stage::Stage()
    : coefficients (FilterDesign::makePassThrough()),
      values (coefficients->getRawCoefficients())
{
}

// Used by isQuieterThan to tell whether a section's tail has died out.
float StereoFilterProcessor_V3::Section::peakState() const noexcept
{
    return (float) std::max ({ std::abs (x1), std::abs (x2), std::abs (y1), std::abs (y2) });
}

// Exact comparison: any change in the smoothed values makes a new design.
bool StereoFilterProcessor_V3::Design::operator== (const Design& other) const noexcept
{
    return type == other.type && order == other.order && frequency == other.frequency
           && q == other.q && gain == other.gain;
}

StereoFilterProcessor_V3::StereoFilterProcessor_V3()
{
    // The embedded dynamic EQ only ever runs sample by sample inside this block.
    dynamicEQ.setRunsSampleBySample (true);

    // Defaults until setParameters replaces them.
    dynamicEQ.setAttackMs (0.1f);
    dynamicEQ.setReleaseMs (40.0f);
    dynamicEQ.setThreshold (-20.0f);
    dynamicEQ.setStaticGain (0.0f);

    using Level = juce::dsp::BallisticsFilterLevelCalculationType;
    // Attack and release in ms for the fast, slow and normalising followers, in the order
    // processChannelSample reads them.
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
    // Snaps every ramp to its target, so the first block starts at the last requested settings
    // without gliding.
    resetSmoothing();

    // The filters are stereo whatever the block's channel count.
    for (auto& follower : followers)
        follower.prepare ({ spec.sampleRate, spec.maximumBlockSize, 2 });

    // Forgets the last design and any walk, so the first update designs and applies at once.
    lastDesignValid = false;
    interpolationLeft = 0;
    dirty = true;
}

// Clears the sections' state, the followers and the dynamic EQ; the coefficients and ramps stay.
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
        // Linear gain to dB, floored at -100: 0.5 gives about -6.02, and zero or a negative gain
        // gives -100.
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

void StereoFilterProcessor_V3::resetSmoothing() noexcept
{
    for (auto* smoother : { &frequency, &gain, &q })
    {
        smoother->reset (sampleRate, rampLength);
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    }
}

void StereoFilterProcessor_V3::setDesignInterval (int samples) noexcept
{
    // Values below 1 become 1; an interval of 1 designs directly at every sample.
    designInterval = std::max (1, samples);
}

float StereoFilterProcessor_V3::gainFactor (float g) const noexcept
{
    // gainAmount scales the gain: at 0 the result is 1, at 1 it is g, and at 2 it is g squared (g
    // 2 gives 4). At 0.5 with g 2 it is 1.5.
    return gainAmount <= 1.0f ? 1.0f + gainAmount * (g - 1.0f)
                              : g + (g * g - g) * (gainAmount - 1.0f);
}

// Each call advances all three ramps by one sample, so it must run once per sample for the ramps
// to keep time.
void StereoFilterProcessor_V3::updateCoefficients() noexcept
{
    const auto smoothedFrequency = frequency.getNextValue();
    const auto smoothedGain = gain.getNextValue();
    const auto smoothedQ = q.getNextValue();
    const auto immediate = dirty || designInterval <= 1;
    dirty = false;

    if (immediate)
    {
        const Design next { parameters.type, parameters.order,
                            FilterDesign::clampFrequency (smoothedFrequency, sampleRate),
                            smoothedQ,
                            FilterDesign::designerGain (gainFactor (smoothedGain)) };
        // An identical design is not redone.
        const auto designed = lastDesignValid && next == lastDesign;

        if (! designed)
        {
            design (next);
            lastDesign = next;
            lastDesignValid = true;
        }

        // A walk in progress is cut short when a new design is made, or when the settings came
        // back to the last one, and that design is applied at once.
        if (! designed || interpolationLeft > 0)
            applyTargets();

        // Kept so the next walk can estimate how far each ramp moves per sample.
        previousSmoothed = { smoothedFrequency, smoothedGain, smoothedQ };
        return;
    }

    advanceWalk (smoothedFrequency, smoothedGain, smoothedQ);
}

void StereoFilterProcessor_V3::advanceWalk (float smoothedFrequency, float smoothedGain, float smoothedQ) noexcept
{
    // Between designs the coefficients walk towards the last one; once there, the next
    // design starts if the settings have moved on meanwhile. It is made for where the
    // settings will be when the walk towards it ends (as far as their ramps go), so that the
    // coefficients keep up with a moving cutoff instead of trailing it.
    if (interpolationLeft > 0)
        stepInterpolation();

    if (interpolationLeft == 0)
    {
        // The walk lasts the interval, or less where the cutoff moves fast for its height (a
        // low cutoff rising quickly): the designs are never more than 1 % apart in
        // frequency, where a straight line between them still sounds as the designs between.
        const auto frequencyStep = std::abs (smoothedFrequency - previousSmoothed[0]);
        // For example, at 100 Hz moving 0.5 Hz per sample with an interval of 32: 16 exceeds 1, so
        // steps is max (1, 2) = 2. A frequency that is not moving takes the whole interval and
        // never divides by zero.
        const auto steps = frequencyStep * (float) designInterval > maximumStepPerDesign * smoothedFrequency
                               ? std::max (1, (int) (maximumStepPerDesign * smoothedFrequency / frequencyStep))
                               : designInterval;
        // The walk's first step is taken at this sample and its last lands on the design:
        // that is where the settings will be steps - 1 samples from now.
        const auto ahead = (float) (steps - 1);
        // Extends the ramp's last per-sample change by ahead samples without passing its target:
        // now 1000, before 990 and ahead 31 give 1310, cut to 1200 if that is the target.
        const auto predict = [ahead] (const Ramp& smoother, float now, float before) {
            const auto target = smoother.getTargetValue();
            const auto later = now + (now - before) * ahead;
            return now < target ? std::min (later, target) : std::max (later, target);
        };

        const Design predicted { parameters.type, parameters.order,
                                 FilterDesign::clampFrequency (predict (frequency, smoothedFrequency, previousSmoothed[0]), sampleRate),
                                 predict (q, smoothedQ, previousSmoothed[2]),
                                 FilterDesign::designerGain (gainFactor (predict (gain, smoothedGain, previousSmoothed[1]))) };

        // An unchanged prediction starts no walk; the coefficients stay on the last design.
        if (! (lastDesignValid && predicted == lastDesign))
        {
            design (predicted);
            lastDesign = predicted;
            lastDesignValid = true;
            beginInterpolation (steps);
        }
    }

    previousSmoothed = { smoothedFrequency, smoothedGain, smoothedQ };
}

void StereoFilterProcessor_V3::applyTargets() noexcept
{
    // Ends any walk, because the live coefficients now are the design.
    interpolationLeft = 0;

    for (auto& stage : stages)
    {
        FilterDesign::assign (*stage.coefficients, stage.target);
        stage.designOrder = stage.targetOrder;
    }
}

void StereoFilterProcessor_V3::beginInterpolation (int numSteps) noexcept
{
    // Each coefficient moves by (target - current) / steps: from 0.3 to 0.5 in 4 steps is 0.05 per
    // step.
    const auto steps = (float) numSteps;

    for (auto& stage : stages)
    {
        // A design of another order cannot be reached by degrees (its stage restarts anyway).
        if (stage.targetOrder != stage.designOrder)
        {
            FilterDesign::assign (*stage.coefficients, stage.target);
            stage.designOrder = stage.targetOrder;
        }

        const auto* current = stage.values;

        for (size_t k = 0; k < stage.step.size(); ++k)
            stage.step[k] = (stage.target[k] - current[k]) / steps;
    }

    // The first step is taken at once, in the sample that began the walk. With numSteps 1 the
    // target is applied immediately.
    interpolationLeft = numSteps;
    stepInterpolation();
}

void StereoFilterProcessor_V3::stepInterpolation() noexcept
{
    // The last step lands on the design itself, not on the sum of the steps.
    if (--interpolationLeft == 0)
    {
        applyTargets();
        return;
    }

    for (auto& stage : stages)
    {
        auto* current = stage.values;

        for (size_t k = 0; k < stage.step.size(); ++k)
            current[k] += stage.step[k];
    }
}

void StereoFilterProcessor_V3::assignFirstOrder (Stage& stage, const std::array<float, 4>& values) noexcept
{
    // The first-order values are brought into second-order form and normalised, so both kinds of
    // stage share one coefficient layout for the walk.
    stage.target = FilterDesign::normalised (FilterDesign::asSecondOrder (values));
    stage.targetOrder = 1;
}

void StereoFilterProcessor_V3::assignSecondOrder (Stage& stage, const std::array<float, 6>& values) noexcept
{
    stage.target = FilterDesign::normalised (values);
    stage.targetOrder = 2;
}

// Writes only the stages' targets; updateCoefficients or advanceWalk then applies them or walks to
// them. Order 0 is first order, 1 is one resonant section, 2 is a Butterworth section followed by
// a first-order one, and 3 is two identical resonant sections. Where a case leaves stage 2 out, it
// keeps its earlier target.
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
            // The reciprocal gain mirrors the shelf: a gain of 2 gives 0.5.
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

// True only when every section of both stages, used or not, holds all four states below level.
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
    // Brings this channel's section in line with the stage's design before it runs on the stage's
    // live values.
    syncSectionOrder (stage, channel);
    return stage.sections[(size_t) channel].process (stage.values, x);
}

float StereoFilterProcessor_V3::processFilterSample (float x, int channel) noexcept
{
    // Only channels 0 and 1 have sections.
    jassert (channel == 0 || channel == 1);

    auto y = runStage (stages[0], x, channel);

    if (runsSecondStage())
        y = runStage (stages[1], y, channel);

    return y;
}

float StereoFilterProcessor_V3::filterPath (float x, int sampleIndex, int channel) noexcept
{
    // The dynamic path replaces the static filter for this sample; it does not follow it.
    return parameters.dynamic ? dynamicEQ.processDynamicSample (x, sampleIndex, channel)
                              : processFilterSample (x, channel);
}

float StereoFilterProcessor_V3::processChannelSample (float x, int sampleIndex, int channel) noexcept
{
    if (parameters.transientMode == 0)
        return filterPath (x, sampleIndex, channel);

    // The followers track squared input, so their outputs are in energy terms.
    const auto e = x * x;
    const auto fast = followers[0].processSample (channel, e);
    const auto slow = followers[1].processSample (channel, e);
    const auto norm = followers[2].processSample (channel, e);

    // For example, fast 0.5, slow 0.2 and norm 0.6 give t = 0.5, clamped to 0..1. A zero
    // normaliser counts the whole sample as transient.
    const auto t = norm == 0.0f ? 1.0f : juce::jlimit (0.0f, 1.0f, (fast - slow) / norm);
    auto transient = t * x;
    // The two parts sum to x, so the part left unfiltered is recombined unchanged. A mode other
    // than 1 or 2 filters neither part but still advances the followers.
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

// Works in place on output and ignores the input pointers. Modes 0, 1 and 2 filter both, left only
// or right only. Modes 3 and 4 filter mid or side, and any other mode leaves the buffer as it is.
void StereoFilterProcessor_V3::process (float**, float** output, int numSamples, int, int numOutputChannels)
{
    const auto mode = parameters.channelMode;

    if (mode >= 0 && mode <= 2)
    {
        // Only the channels that exist and that the stereo filter has state for.
        const auto firstChannel = mode == 2 ? 1 : 0;
        // A mono buffer with mode 2 gives an empty range: no channel is filtered, yet the
        // coefficients still advance.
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

    // With one channel, modes 3 and 4 filter that channel directly.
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
        // Dividing by the square root of 2 both ways makes the round trip exact up to rounding:
        // left 1 and right 0 give about 0.7071 for mid and side, and then 1 and 0 again. Both mid
        // and side use channel 0's state.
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
