/*
 * Wraps a stereo filter whose cutoff, type and resonance live in atomics, so setters on any thread
 * only store values, and setType and setResonance also raise designChanged. parametersFor builds
 * the filter's full record from the stored type and Q and a given frequency. The block path
 * rebuilds that record each block from the stored cutoff. The voice paths apply the full record
 * only when they consume designChanged; otherwise they move only the frequency target. restartAt
 * drops any pending change and settles the filter on a fresh design.
 */
#include "FilterProcessor.h"

namespace halvorand
{
namespace
{
struct TypeDesign
{
    int filterType;
    int order;
};

// LP12, LP24, HP12, HP24, BP12, BP24: one resonant stage or two.
constexpr TypeDesign typeDesigns[] = {
    // clang-format off
    { VDQ::StereoFilterProcessor_V3::lowPass, 1 },  { VDQ::StereoFilterProcessor_V3::lowPass, 3 },
    { VDQ::StereoFilterProcessor_V3::highPass, 1 }, { VDQ::StereoFilterProcessor_V3::highPass, 3 },
    { VDQ::StereoFilterProcessor_V3::bandPass, 0 }, { VDQ::StereoFilterProcessor_V3::bandPass, 3 },
    // clang-format on
};

// Bounds setType and the typeDesigns index: six entries make types 0..5 valid, so setType (6) or
// setType (-1) is ignored.
constexpr int numTypes = (int) std::size (typeDesigns);
}

FilterProcessor::FilterProcessor (float rampSeconds)
{
    // The filter starts with the defaults (20000 Hz, type 0, Q 0.707), and resetSmoothing after
    // setting the ramp makes it start settled there instead of gliding in.
    filter.setParameters (parametersFor (cutoff.load()));
    filter.setRampLength (rampSeconds);
    filter.resetSmoothing();

    // The stereo filter is always enabled inside this block, so it never fades.
    filter.setRunsSampleBySample (true);
}

FilterProcessor::~FilterProcessor() = default;

void FilterProcessor::setType (int newType) noexcept
{
    // Other values keep the type there is.
    if (newType >= 0 && newType < numTypes && type.exchange (newType) != newType)
        designChanged.store (true);
}

void FilterProcessor::setResonance (float quality) noexcept
{
    // An exact float compare: only a value that differs from the stored Q raises a redesign.
    if (resonance.exchange (quality) != quality)
        designChanged.store (true);
}

juce::FilterParameters FilterProcessor::parametersFor (float frequency) const noexcept
{
    juce::FilterParameters p;
    p.index = -1;
    p.frequency = frequency;
    p.gain = 1.0f;
    p.q = resonance.load();
    // Type and order come from typeDesigns at the stored type, which setType keeps within
    // 0..numTypes-1.
    p.order = typeDesigns[type.load()].order;
    p.type = typeDesigns[type.load()].filterType;
    p.enabled = true;
    p.active = true;
    p.channelMode = 0;
    p.dynamic = false;
    p.threshold = 0.0f;
    p.attack = 1.0f;
    p.release = 1.0f;
    p.transientMode = 0;
    return p;
}

void FilterProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);
    // The current design is set before prepare, so the filter is prepared with it.
    filter.setParameters (parametersFor (cutoff.load()));
    filter.prepare (spec);
}

void FilterProcessor::reset()
{
    juce::VDQProcessorBase::reset();
    filter.reset();
}

void FilterProcessor::process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    filter.setParameters (parametersFor (cutoff.load()));
    filter.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
}

void FilterProcessor::runSample (float frequency, float& left, float& right) noexcept
{
    // The relaxed load skips the read-modify-write on the common path; the exchange lets only one
    // caller consume a change, so the full record is applied once per change and other samples
    // only move the frequency target.
    if (designChanged.load (std::memory_order_relaxed) && designChanged.exchange (false))
        filter.setParameters (parametersFor (frequency));
    else
        filter.setFrequencyTarget (frequency);

    // Coefficients are recomputed only when the filter reports them stale, and the dirty mark is
    // cleared afterwards.
    if (filter.needsCoefficientUpdate())
    {
        filter.updateCoefficients();
        filter.clearDirty();
    }

    // Channel 1 carries right and channel 0 carries left.
    right = filter.processFilterSample (right, 1);
    left = filter.processFilterSample (left, 0);
}

void FilterProcessor::runSamples (const float* cutoffs, float* left, float* right, int numSamples) noexcept
{
    // Guards the read of cutoffs[0] below on an empty run.
    if (numSamples <= 0)
        return;

    // A pending design is applied with the run's first cutoff.
    if (designChanged.load (std::memory_order_relaxed) && designChanged.exchange (false))
        filter.setParameters (parametersFor (cutoffs[0]));

    filter.processVoiceSamples (cutoffs, left, right, numSamples);
}

void FilterProcessor::restartAt (float frequency) noexcept
{
    // The record set below already holds the stored type and Q, so clearing the flag keeps the
    // next sample from applying it again.
    designChanged.store (false);
    filter.reset();
    filter.setParameters (parametersFor (frequency));
    filter.resetSmoothing();
}

bool FilterProcessor::hasRungOut() const noexcept
{
    // quietLevel is 1e-6, that is -120 dB.
    return filter.isQuieterThan (quietLevel);
}

} // namespace halvorand
