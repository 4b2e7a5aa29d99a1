#include "StereoFilterProcessor_V3.h"
#include "StereoFilterProcessor_V3Runs.h"

#include "framework/dsp/VDQFilterDesign.h"

#include <cmath>
#include <cstring>

namespace VDQ
{
namespace
{
/** How far apart in frequency two designs of a walk may lie, as a share of the frequency. */
constexpr float maximumStepPerDesign = 0.01f;
} // namespace

StereoFilterProcessor_V3::Stage::Stage()
    : coefficients (FilterDesign::makePassThrough()),
      values (coefficients->getRawCoefficients())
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
    interpolationLeft = 0;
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

void StereoFilterProcessor_V3::setDesignInterval (int samples) noexcept
{
    designInterval = std::max (1, samples);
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
    const auto immediate = dirty || designInterval <= 1;
    dirty = false;

    if (immediate)
    {
        const Design next { parameters.type, parameters.order,
                            FilterDesign::clampFrequency (smoothedFrequency, sampleRate),
                            smoothedQ,
                            FilterDesign::designerGain (gainFactor (smoothedGain)) };
        const auto designed = lastDesignValid && next == lastDesign;

        if (! designed)
        {
            design (next);
            lastDesign = next;
            lastDesignValid = true;
        }

        if (! designed || interpolationLeft > 0)
            applyTargets();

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
        const auto steps = frequencyStep * (float) designInterval > maximumStepPerDesign * smoothedFrequency
                               ? std::max (1, (int) (maximumStepPerDesign * smoothedFrequency / frequencyStep))
                               : designInterval;
        // The walk's first step is taken at this sample and its last lands on the design:
        // that is where the settings will be steps - 1 samples from now.
        const auto ahead = (float) (steps - 1);
        const auto predict = [ahead] (const Ramp& smoother, float now, float before) {
            const auto target = smoother.getTargetValue();
            const auto later = now + (now - before) * ahead;
            return now < target ? std::min (later, target) : std::max (later, target);
        };

        const Design predicted { parameters.type, parameters.order,
                                 FilterDesign::clampFrequency (predict (frequency, smoothedFrequency, previousSmoothed[0]), sampleRate),
                                 predict (q, smoothedQ, previousSmoothed[2]),
                                 FilterDesign::designerGain (gainFactor (predict (gain, smoothedGain, previousSmoothed[1]))) };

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
    interpolationLeft = 0;

    for (auto& stage : stages)
    {
        FilterDesign::assign (*stage.coefficients, stage.target);
        stage.designOrder = stage.targetOrder;
    }
}

void StereoFilterProcessor_V3::beginInterpolation (int numSteps) noexcept
{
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
    stage.target = FilterDesign::normalised (FilterDesign::asSecondOrder (values));
    stage.targetOrder = 1;
}

void StereoFilterProcessor_V3::assignSecondOrder (Stage& stage, const std::array<float, 6>& values) noexcept
{
    stage.target = FilterDesign::normalised (values);
    stage.targetOrder = 2;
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

void StereoFilterProcessor_V3::syncSectionOrder (Stage& stage, int channel) noexcept
{
    // A stage whose design changes between first and second order starts from silence,
    // as juce::dsp::IIR::Filter does when its coefficient order changes.
    if (stage.sectionOrder[(size_t) channel] != stage.designOrder)
    {
        stage.sections[(size_t) channel].reset();
        stage.sectionOrder[(size_t) channel] = stage.designOrder;
    }
}

float StereoFilterProcessor_V3::runStage (Stage& stage, float x, int channel) noexcept
{
    syncSectionOrder (stage, channel);
    return stage.sections[(size_t) channel].process (stage.values, x);
}

template <bool twoStages>
void StereoFilterProcessor_V3::runFixedCoefficients (float* left, float* right, int numSamples) noexcept
{
    for (size_t s = 0; s < (twoStages ? 2 : 1); ++s)
        for (int channel = 0; channel < 2; ++channel)
            syncSectionOrder (stages[s], channel);

    using Run = StereoSection;
    const Run::Coefficients c0 (stages[0].values), c1 (stages[1].values);
    Run first (stages[0].sections), second (stages[1].sections);

    for (int i = 0; i < numSamples; ++i)
    {
        auto y = first.process (c0, Run::widen (left[i], right[i]));

        if constexpr (twoStages)
            y = second.process (c1, Run::widen (y));

        Run::write (y, left[i], right[i]);
    }
}

bool StereoFilterProcessor_V3::stagesAlike() const noexcept
{
    // The designs that run one section twice give both stages the same values, and a walk
    // moves both the same way from the same values: they stay alike until a new setting.
    const auto type = parameters.type;
    const auto sameSectionTwice = (type == highPass || type == lowPass || type == bandPass) && parameters.order == 3;
    const auto& a = stages[0];
    const auto& b = stages[1];
    const auto sameFloats = [] (const float* x, const float* y) { return std::memcmp (x, y, 5 * sizeof (float)) == 0; };

    return sameSectionTwice && a.designOrder == b.designOrder && a.targetOrder == b.targetOrder
           && sameFloats (a.values, b.values) && sameFloats (a.step.data(), b.step.data()) && sameFloats (a.target.data(), b.target.data());
}

/**
    The settings that move from frame to frame while a walk of frames runs, held in locals: kept
    as members, each would be written and read back around every frame written (a float written
    could be one of them). They are the members again around each design. The walk's per-frame
    steps are setFrequencyTarget() and updateCoefficients() as the sample-by-sample path calls
    them, with the common step of a walk (no design due) done here.
*/
template <bool onlyFrequency, size_t numWalks>
struct StereoFilterProcessor_V3::VoiceWalk
{
    explicit VoiceWalk (StereoFilterProcessor_V3& filterToWalk) noexcept
        : filter (filterToWalk),
          dynamic (filterToWalk.parameters.dynamic),
          frequency (filterToWalk.frequency),
          gain (filterToWalk.gain),
          q (filterToWalk.q),
          stepsToTarget ((float) filterToWalk.frequency.stepsToTarget),
          stillGain (filterToWalk.gain.getTargetValue()),
          stillQ (filterToWalk.q.getTargetValue())
    {
        // The parameters' frequency and the ramp's target move together (one local serves both).
        jassert (filter.parameters.frequency == filter.frequency.getTargetValue());
        load();
    }

    /** The next frame's settings, its cutoff target given: false (and nothing taken) when
        nothing moves any more, so that the fixed path takes over from this frame (no setting
        waits: a walk starts only once the filter is not dirty, and nothing here makes it so).
        framesWalked is how many frames the walk took before this one. */
    forcedinline bool next (float hertz, int framesWalked) noexcept
    {
        // What the frame before left (a ramp that stands is at its target).
        const auto frequencyBefore = frequency.current;
        const auto gainBefore = gain.current, qBefore = q.current;

        if (hertz != frequency.target)
            retarget (hertz);

        float smoothedFrequency;

        if (frequency.countdown > 0)
            smoothedFrequency = frequency.advance();
        else if (stepsLeft > 0 || (! onlyFrequency && (gain.isSmoothing() || q.isSmoothing())))
            smoothedFrequency = frequency.target;
        else
            return false;

        // Where only the frequency moves, the gain and Q stay at their targets for the whole
        // walk (nothing in it sets them).
        const auto smoothedGain = onlyFrequency ? stillGain : gain.getNextValue();
        const auto smoothedQ = onlyFrequency ? stillQ : q.getNextValue();

        if (stepsLeft > 1)
        {
            --stepsLeft;

            for (auto& walk : walks)
                walk.advance();
        }
        else
        {
            // The settings at the frame before, as updateCoefficients() kept them there.
            if (framesWalked > 0)
                before = { frequencyBefore, onlyFrequency ? stillGain : gainBefore, onlyFrequency ? stillQ : qBefore };

            storeWalks();
            storeSettings();
            filter.advanceWalk (smoothedFrequency, smoothedGain, smoothedQ);
            load();
            // A walk of the same type and order keeps the stages' orders.
            jassert (filter.stages[0].sectionOrder[0] == filter.stages[0].designOrder);
            jassert (numWalks == 2 || filter.stagesAlike());
        }

        return true;
    }

    /** Hands the settings and the walking coefficients back to the filter. */
    forcedinline void store (int framesWalked) noexcept
    {
        // The settings of the last frame taken: a ramp's value is the one it gave.
        if (framesWalked > 0)
            before = { frequency.current, onlyFrequency ? stillGain : gain.current, onlyFrequency ? stillQ : q.current };

        storeWalks();
        storeSettings();
    }

    // clang-format off
    StereoFilterProcessor_V3& filter;
    const bool dynamic;
    Ramp frequency, gain, q;
    const float stepsToTarget;                  // the frequency ramp's, as its step divides by it
    const float stillGain, stillQ;
    int stepsLeft;
    std::array<float, 3> before;
    // Both stages walk (as stepInterpolation() moves them), the second also where it does not
    // run. Alike stages (see stagesAlike()) share one walk: the same additions on the same values.
    std::array<StereoSection::Walk, numWalks> walks;
    // clang-format on

private:
    forcedinline void storeWalks() noexcept
    {
        for (size_t s = 0; s < 2; ++s)
            walks[std::min (s, numWalks - 1)].store (filter.stages[s].values);
    }

    forcedinline void storeSettings() noexcept
    {
        if constexpr (! onlyFrequency)
        {
            filter.gain = gain;
            filter.q = q;
        }

        filter.parameters.frequency = frequency.target;
        filter.frequency = frequency;
        filter.interpolationLeft = stepsLeft;
        filter.previousSmoothed = before;
    }

    forcedinline void load() noexcept
    {
        for (size_t s = 0; s < numWalks; ++s)
            walks[s].load (filter.stages[s].values, filter.stages[s].step.data());

        frequency = filter.frequency;

        if constexpr (! onlyFrequency)
        {
            gain = filter.gain;
            q = filter.q;
        }

        stepsLeft = filter.interpolationLeft;
        before = filter.previousSmoothed;
    }

    /** setFrequencyTarget() on the locals, for a new target. */
    forcedinline void retarget (float hertz) noexcept
    {
        if (frequency.stepsToTarget > 0)
        {
            frequency.target = hertz;
            frequency.countdown = frequency.stepsToTarget;
            frequency.step = (hertz - frequency.current) / stepsToTarget;
        }
        else
        {
            frequency.setCurrentAndTargetValue (hertz);
        }

        if (dynamic)
        {
            filter.dynamicEQ.setFrequency (hertz);
            filter.dynamicEQ.setDirty();
        }
    }
};

template <bool twoStages, bool alike, bool onlyFrequency>
int StereoFilterProcessor_V3::walkVoiceFrames (const float* frequencies, float* left, float* right, int numSamples) noexcept
{
    for (size_t s = 0; s < (twoStages ? 2 : 1); ++s)
        for (int channel = 0; channel < 2; ++channel)
            syncSectionOrder (stages[s], channel);

    using Run = StereoSection;
    Run first (stages[0].sections), second (stages[1].sections);
    VoiceWalk<onlyFrequency, alike ? 1 : 2> walk (*this);
    int n = 0;

    for (; n < numSamples; ++n)
    {
        if (! walk.next (frequencies[n], n))
            break;

        const auto c0 = walk.walks[0].coefficients();
        auto y = first.process (c0, Run::widen (left[n], right[n]));

        if constexpr (twoStages && alike)
            y = second.process (c0, Run::widen (y));
        else if constexpr (twoStages)
            y = second.process (walk.walks[1].coefficients(), Run::widen (y));

        Run::write (y, left[n], right[n]);
    }

    walk.store (n);
    return n;
}

#if VDQ_HAS_AVX_PATHS
namespace
{
/** Two stages of a stereo filter in the lanes of four doubles: the first stage's left and right
    in the low lanes, the second's in the high lanes. */
struct StageLanes
{
    __m256d x1, x2, y1, y2;
};

/** One of the five coefficients in the lanes of its stage, widened to double. */
template <int k>
VDQ_AVX_FUNCTION forcedinline __m256d coefficientLanes (__m128 first, __m128 second) noexcept
{
    return _mm256_cvtps_pd (_mm_shuffle_ps (first, second, _MM_SHUFFLE (k, k, k, k)));
}

/** Section::process lane by lane (the same products and sums in the same order), over the
    float inputs [first stage left, right, second stage left, right]: the outputs come back
    rounded to float, as Section::process returns them. */
VDQ_AVX_FUNCTION forcedinline __m128 processLanes (StageLanes& s, __m128 inputs, __m128 firstFour, __m128 firstFifth,
                                                   __m128 secondFour, __m128 secondFifth) noexcept
{
    const auto x = _mm256_cvtps_pd (inputs);
    auto y = _mm256_mul_pd (coefficientLanes<0> (firstFour, secondFour), x);
    y = _mm256_add_pd (y, _mm256_mul_pd (coefficientLanes<1> (firstFour, secondFour), s.x1));
    y = _mm256_add_pd (y, _mm256_mul_pd (coefficientLanes<2> (firstFour, secondFour), s.x2));
    y = _mm256_sub_pd (y, _mm256_mul_pd (coefficientLanes<3> (firstFour, secondFour), s.y1));
    y = _mm256_sub_pd (y, _mm256_mul_pd (coefficientLanes<0> (firstFifth, secondFifth), s.y2));
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return _mm256_cvtpd_ps (y);
}

/** The lanes of one stage as they were: imm 0b1100 keeps the second stage's, 0b0011 the first's. */
template <int imm>
VDQ_AVX_FUNCTION forcedinline void keepLanes (StageLanes& s, const StageLanes& kept) noexcept
{
    s.x1 = _mm256_blend_pd (s.x1, kept.x1, imm);
    s.x2 = _mm256_blend_pd (s.x2, kept.x2, imm);
    s.y1 = _mm256_blend_pd (s.y1, kept.y1, imm);
    s.y2 = _mm256_blend_pd (s.y2, kept.y2, imm);
}

VDQ_AVX_FUNCTION forcedinline void writeSecondStage (__m128 outputs, float& left, float& right) noexcept
{
    const auto high = _mm_movehl_ps (outputs, outputs);
    left = _mm_cvtss_f32 (high);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (high, high, _MM_SHUFFLE (1, 1, 1, 1)));
}
} // namespace

template <bool alike, bool onlyFrequency>
int StereoFilterProcessor_V3::walkTwoStagesAvx (const float* frequencies, float* left, float* right, int numSamples) noexcept
{
    // How many frames the second stage runs behind the first. Each frame's products and sums
    // wait on the first stage's output that many frames earlier, narrowed to float and widened
    // again: one frame behind, that chain alone takes as long as a frame does now; two frames
    // behind, the frequency ramp's chain sets the pace.
    constexpr int lag = 2;

    for (auto& stage : stages)
        for (int channel = 0; channel < 2; ++channel)
            syncSectionOrder (stage, channel);

    auto& a = stages[0].sections;
    auto& b = stages[1].sections;
    StageLanes lanes { _mm256_setr_pd (a[0].x1, a[1].x1, b[0].x1, b[1].x1), _mm256_setr_pd (a[0].x2, a[1].x2, b[0].x2, b[1].x2),
                       _mm256_setr_pd (a[0].y1, a[1].y1, b[0].y1, b[1].y1), _mm256_setr_pd (a[0].y2, a[1].y2, b[0].y2, b[1].y2) };

    constexpr size_t numWalks = alike ? 1 : 2;
    VoiceWalk<onlyFrequency, numWalks> walk (*this);
    const auto& firstWalk = walk.walks[0];
    const auto& secondWalk = walk.walks[numWalks - 1];

    // What the second stage takes at the frames it has still to run: the first stage's outputs
    // (the low half of each frame's outputs), the latest first, and its coefficients, in a
    // ring of memory (in registers they would crowd out the frequency ramp, whose chain of
    // subtraction, division and addition sets the pace).
    __m128 pastOutputs[lag];
    alignas (16) float pastCoefficients[lag][8];

    const auto keepCoefficients = [&pastCoefficients, &secondWalk] (int frame) {
        auto* slot = pastCoefficients[(unsigned) frame % (unsigned) lag];
        _mm_store_ps (slot, secondWalk.firstFour);
        _mm_store_ps (slot + 4, secondWalk.fifth);
    };

    for (int k = 0; k < lag; ++k)
    {
        pastOutputs[k] = _mm_setzero_ps();
        keepCoefficients (k);
    }

    const auto inputsAt = [left, right] (int i) { return _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)); };
    const auto keepOutputs = [&pastOutputs] (__m128 outputs) {
        for (int k = lag - 1; k > 0; --k)
            pastOutputs[k] = pastOutputs[k - 1];

        pastOutputs[0] = outputs;
    };

    int n = 0;

    // The run's first frames, before the first stage has given the second anything.
    for (; n < std::min (lag, numSamples); ++n)
    {
        if (! walk.next (frequencies[n], n))
            break;

        const auto* past = pastCoefficients[(unsigned) n % (unsigned) lag];
        const auto kept = lanes;
        const auto outputs = processLanes (lanes, _mm_movelh_ps (inputsAt (n), pastOutputs[lag - 1]),
                                           firstWalk.firstFour, firstWalk.fifth, _mm_load_ps (past), _mm_load_ps (past + 4));
        keepLanes<0b1100> (lanes, kept);
        keepCoefficients (n);
        keepOutputs (outputs);
    }

    if (n == lag)
    {
        for (; n < numSamples; ++n)
        {
            if (! walk.next (frequencies[n], n))
                break;

            const auto* past = pastCoefficients[(unsigned) n % (unsigned) lag];
            const auto outputs = processLanes (lanes, _mm_movelh_ps (inputsAt (n), pastOutputs[lag - 1]),
                                               firstWalk.firstFour, firstWalk.fifth, _mm_load_ps (past), _mm_load_ps (past + 4));
            writeSecondStage (outputs, left[n - lag], right[n - lag]);
            keepCoefficients (n);
            keepOutputs (outputs);
        }
    }

    // The frames the second stage still owes.
    for (int owed = std::min (n, lag); owed > 0; --owed)
    {
        const auto* past = pastCoefficients[(unsigned) (n - owed) % (unsigned) lag];
        const auto four = _mm_load_ps (past), fifth = _mm_load_ps (past + 4);
        const auto kept = lanes;
        const auto outputs = processLanes (lanes, _mm_movelh_ps (_mm_setzero_ps(), pastOutputs[owed - 1]), four, fifth, four, fifth);
        keepLanes<0b0011> (lanes, kept);
        writeSecondStage (outputs, left[n - owed], right[n - owed]);
    }

    alignas (32) double values[4][4];
    _mm256_store_pd (values[0], lanes.x1);
    _mm256_store_pd (values[1], lanes.x2);
    _mm256_store_pd (values[2], lanes.y1);
    _mm256_store_pd (values[3], lanes.y2);

    for (size_t lane = 0; lane < 4; ++lane)
    {
        auto& section = lane < 2 ? a[lane] : b[lane - 2];
        section.x1 = values[0][lane];
        section.x2 = values[1][lane];
        section.y1 = values[2][lane];
        section.y2 = values[3][lane];
    }

    walk.store (n);
    return n;
}
#endif

template <bool onlyFrequency>
int StereoFilterProcessor_V3::walk (const float* frequencies, float* left, float* right, int numSamples) noexcept
{
    if (! runsSecondStage())
        return walkVoiceFrames<false, false, onlyFrequency> (frequencies, left, right, numSamples);

#if VDQ_HAS_AVX_PATHS
    if (avxPathsAvailable())
        return stagesAlike() ? walkTwoStagesAvx<true, onlyFrequency> (frequencies, left, right, numSamples)
                             : walkTwoStagesAvx<false, onlyFrequency> (frequencies, left, right, numSamples);
#endif

    return stagesAlike() ? walkVoiceFrames<true, true, onlyFrequency> (frequencies, left, right, numSamples)
                         : walkVoiceFrames<true, false, onlyFrequency> (frequencies, left, right, numSamples);
}

void StereoFilterProcessor_V3::processVoiceSamples (const float* frequencies, float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples;)
    {
        // A stretch where nothing moves runs with fixed coefficients.
        if (! needsCoefficientUpdate())
        {
            auto end = i;

            while (end < numSamples && frequencies[end] == parameters.frequency)
                ++end;

            if (end > i)
            {
                if (runsSecondStage())
                    runFixedCoefficients<true> (left + i, right + i, end - i);
                else
                    runFixedCoefficients<false> (left + i, right + i, end - i);

                i = end;
                continue;
            }
        }

        // Moving between designs: a walk of frames (once any new setting has been designed).
        if (! dirty && designInterval > 1)
        {
            const auto walked = gain.isSmoothing() || q.isSmoothing() ? walk<false> (frequencies + i, left + i, right + i, numSamples - i)
                                                                      : walk<true> (frequencies + i, left + i, right + i, numSamples - i);
            i += walked;

            if (walked > 0)
                continue;
        }

        setFrequencyTarget (frequencies[i]);

        if (needsCoefficientUpdate())
        {
            updateCoefficients();
            clearDirty();
        }

        runVoiceFrame (left[i], right[i]);
        ++i;
    }
}

void StereoFilterProcessor_V3::runVoiceFrame (float& left, float& right) noexcept
{
    // processFilterSample() for both channels.
    auto& first = stages[0];
    syncSectionOrder (first, 0);
    syncSectionOrder (first, 1);
    right = first.sections[1].process (first.values, right);
    left = first.sections[0].process (first.values, left);

    if (runsSecondStage())
    {
        auto& second = stages[1];
        syncSectionOrder (second, 0);
        syncSectionOrder (second, 1);
        right = second.sections[1].process (second.values, right);
        left = second.sections[0].process (second.values, left);
    }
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
