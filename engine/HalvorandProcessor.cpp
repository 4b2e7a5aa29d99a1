/*
 * Sets up the plugin's processing chain and turns parameter values into settings for its blocks.
 * The constructor puts every block into a fixed starting state, loads the default sample and seeds
 * the voice envelopes from the parameters' defaults. prepare and reset pass the same call on to
 * each block. process runs heat, push and width, taps the scope, then adds noise and output gain.
 * Filter settings go to both the sampler engine and the filter block, and sample paths are
 * resolved, loaded or recorded with a refusal reason.
 */
#include "HalvorandProcessor.h"
#include "ParameterLayout.h"
#include "engine/sampler/SampleFolders.h"
#include "engine/sampler/SamplePath.h"
#include "framework/core/VDQFileChecks.h"

#include <cmath>

namespace
{
/** A choice index from a parameter value, safe for any float. */
int truncatedIndex (float value, int numChoices) noexcept
{
    // std::trunc keeps a NaN, and jlimit's comparisons all fail on it, so the later cast to int
    // would get a NaN; it is turned into the first choice here instead.
    if (std::isnan (value))
        return 0;

    // Truncates, then clamps into 0..numChoices-1. With 3 choices, 2.9 gives 2, -0.5 gives 0 and
    // 7.0 gives 2; an infinity also clamps to one of the ends.
    return (int) juce::jlimit (0.0f, (float) (numChoices - 1), std::trunc (value));
}
} // namespace

HalvorandProcessor::HalvorandProcessor()
{
    // Push: the three-band compressor is kept in step but never run; the wideband one runs
    // with a 1 ms attack and a 40 ms release towards 0 dBFS.
    auto& ott = push.getOTT();
    ott.getInputGain().setGainDecibels (0.0f);
    ott.getOutputGain().setGainDecibels (0.0f);

    auto& multiband = ott.getMultiband();

    for (int band = 0; band < halvorand::dsp::MultibandOTTProcessor::numBands; ++band)
        multiband.getBand (band).setThreshold (0.0f);

    multiband.setBandGain (0, 0.0f);
    multiband.setBandGain (1, 0.0f);

    for (int band = 0; band < halvorand::dsp::MultibandOTTProcessor::numBands; ++band)
        multiband.getBand (band).setAmount (0.995f);

    for (int band = 0; band < halvorand::dsp::MultibandOTTProcessor::numBands; ++band)
        multiband.getBand (band).setAmount (0.0f);

    ott.setTime (0.0f);

    auto& wideband = push.getWideband();
    wideband.setThreshold (0.0f);
    wideband.setAttack (1.0f);
    wideband.setRelease (40.0f);
    // Push starts at 0, so the block starts with no compression until the parameter is applied.
    push.setPush (0.0f);

    heat.setDrive (0.0f);

    // 50 on the block's 0..100 scale is what setWidth passes for a parameter of 0 %.
    width.setWidth (50.0f);
    width.getStereoizer().setMode (0);
    width.getStereoizer().setTone (50.0f);

    // The noise band of the parameters' defaults, and no noise.
    setNoiseFrequency (ParameterLayout::getDefaultValue (ParameterIDs::noiseFrequency));
    setNoiseWidth (ParameterLayout::getDefaultValue (ParameterIDs::noiseWidth));
    setNoiseAmount (0.0f);

    // onSampleRendered is checked on each call, so the owner may assign it after construction; the
    // buffer is moved through rather than copied a second time.
    samplerEngine.onSampleRendered = [this] (juce::AudioBuffer<float> rendered) {
        if (onSampleRendered)
            onSampleRendered (std::move (rendered));
    };

    // The default sample goes through setSample, so it passes the same path checks and refusal
    // recording as any other.
    setSample (halvorand::SampleFolders::defaultSample);

    // The voices start from the envelope parameters' defaults.
    for (const auto& parameter : getEnvelopeParameters())
        samplerEngine.setEnvelopeParameter (parameter.envelope, parameter.stage, ParameterLayout::getDefaultValue (parameter.id));
}

HalvorandProcessor::~HalvorandProcessor() = default;

void HalvorandProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The base class is prepared first, then every block gets the same spec.
    juce::VDQProcessorBase::prepare (spec);

    // Both the test sampler and the synth play at the host's rate; resetting the keyboard state
    // drops the notes it held at the old rate.
    samplerEngine.testSampler.setCurrentPlaybackSampleRate (spec.sampleRate);
    samplerEngine.synth.setCurrentPlaybackSampleRate (spec.sampleRate);
    samplerEngine.keyboardState.reset();

    // The sample is rendered at the engine's rate: a new rate resamples the file already held.
    samplerEngine.setSampleRate (spec.sampleRate);

    outputGain.prepare (spec);
    push.prepare (spec);
    heat.prepare (spec);
    noise.prepare (spec);
    width.prepare (spec);
    filter.prepare (spec);

    // Sized from the largest block the host may send, the most that process hands pushScopeSamples
    // in one call.
    scopeBuffer.prepare ((int) spec.maximumBlockSize);
}

void HalvorandProcessor::reset()
{
    juce::VDQProcessorBase::reset();

    outputGain.reset();
    push.reset();
    heat.reset();
    noise.reset();
    width.reset();
    filter.reset();
}

// Order matters: the scope is fed after width and before noise and output gain, so it shows
// neither the added noise nor the output level.
void HalvorandProcessor::process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    heat.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
    push.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
    width.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
    pushScopeSamples (output, numSamples, numOutputChannels);
    noise.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
    outputGain.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
}

void HalvorandProcessor::pushScopeSamples (float** data, int numSamples, int numDataChannels) noexcept
{
    scopeBuffer.push (data, numSamples, numDataChannels);
}

void HalvorandProcessor::bypassFadeFinished()
{
    // Drops the samples the scope holds once the bypass fade ends.
    scopeBuffer.clear();
}

// Returns true when the sample was loaded, or was recorded as asked for; returns false when the
// path was refused outright.
bool HalvorandProcessor::setSample (juce::String path)
{
    const auto root = halvorand::SampleFolders::getRoot();

    // resolveSample gives an empty File when it cannot resolve the path; otherwise the engine's
    // own load result is returned.
    if (const auto file = SamplerEngine::resolveSample (path); file != juce::File())
        return samplerEngine.loadSample (file.getFullPathName(), path);

    // A safe path to a file that is not there (yet), or that this user may not read (yet), is
    // still the sample that was asked for: it is recorded, and the sound stays as it was; the
    // engine looks for it again, as written, in each prepare. Anything else that may not be
    // opened (a device, a pipe, a path that climbs out) is not even recorded.
    if (const auto named = namedSampleFile (path, root); named != juce::File() && (! named.exists() || VDQ::isReadDenied (named)))
    {
        samplerEngine.loadSample (named.getFullPathName(), path);
        samplerEngine.getSound().setLastRefusal (getSamplePathRefusal (path, root)); // why it does not play
        return true;
    }

    // A refused path leaves the current sound playing and only records why it was refused.
    samplerEngine.getSound().setLastRefusal (getSamplePathRefusal (path, root));
    return false;
}

//==============================================================================
void HalvorandProcessor::setDrive (float percent) noexcept
{
    heat.setDrive (percent);
}

void HalvorandProcessor::setPush (float percent) noexcept
{
    push.setPush (percent);
}

void HalvorandProcessor::setOutputLevel (float decibels) noexcept
{
    outputGain.setGainDecibels (decibels);
}

void HalvorandProcessor::setWidthMode (float index) noexcept
{
    width.getStereoizer().setMode (truncatedIndex (index, 3));
}

void HalvorandProcessor::setWidth (float percent) noexcept
{
    // Maps a -100..100 % parameter onto the block's 0..100 scale: -100 gives 0, 0 gives 50 and 100
    // gives 100.
    width.setWidth ((percent + 100.0f) * 100.0f / 200.0f);
}

void HalvorandProcessor::setWidthTone (float percent) noexcept
{
    width.getStereoizer().setTone (percent);
}

void HalvorandProcessor::setNoiseWidth (float noiseWidth) noexcept
{
    auto& erosion = noise.getErosion();
    erosion.setQ (halvorand::ErosionProcessor::qForNoiseWidth (noiseWidth));
    // The filter is recomputed after every change of Q or frequency, which is why both setters
    // call updateFilter.
    erosion.updateFilter();
}

void HalvorandProcessor::setNoiseAmount (float amount) noexcept
{
    // Scales 0..200 onto a depth of 0..0.2: 200 gives 0.2 and 100 gives 0.1.
    noise.getErosion().setDepth (amount * 0.2f / 200.0f);
}

void HalvorandProcessor::setNoiseFrequency (float hertz) noexcept
{
    auto& erosion = noise.getErosion();
    erosion.setFrequency (hertz);
    erosion.updateFilter();
}

int HalvorandProcessor::setFilterType (float index) noexcept
{
    // The index is clamped once and then sent both to the engine's settings (as a float) and to
    // the filter block. It is returned so the caller sees the index actually used; a value past
    // the last type comes back as the last type.
    const auto type = truncatedIndex (index, ParameterLayout::numFilterTypes);
    samplerEngine.changeSettings ([type] (auto& s) { s.filterType = (float) type; });
    filter.setType (type);
    return type;
}

void HalvorandProcessor::setFilterCutoff (float hertz) noexcept
{
    samplerEngine.changeSettings ([hertz] (auto& s) { s.cutoff = hertz; });
    // The cutoff goes to three places: the engine's settings, the test sampler and the filter
    // block.
    samplerEngine.testSampler.setCutoff (hertz);
    filter.setCutoff (hertz);
}

void HalvorandProcessor::setFilterResonance (float q) noexcept
{
    samplerEngine.changeSettings ([q] (auto& s) { s.resonance = q; });
    filter.setResonance (q);
}

const std::array<HalvorandProcessor::EnvelopeParameter, 21>& HalvorandProcessor::getEnvelopeParameters()
{
    namespace ID = ParameterIDs;
    using Envelope = SamplerEngine::Envelope;
    using Stage = SamplerEngine::EnvelopeStage;

    // Built once, on the first call, and shared after that. It holds 21 entries: the volume, pitch
    // and filter envelopes, each with seven stages in the order attack, hold, decay, sustain,
    // release, velocity, amount.
    static const std::array<EnvelopeParameter, 21> parameters { {
        { ID::envelopeVolumeAttack, Envelope::volume, Stage::attack },
        { ID::envelopeVolumeHold, Envelope::volume, Stage::hold },
        { ID::envelopeVolumeDecay, Envelope::volume, Stage::decay },
        { ID::envelopeVolumeSustain, Envelope::volume, Stage::sustain },
        { ID::envelopeVolumeRelease, Envelope::volume, Stage::release },
        { ID::envelopeVolumeVelocity, Envelope::volume, Stage::velocity },
        { ID::envelopeVolumeAmount, Envelope::volume, Stage::amount },
        { ID::envelopePitchAttack, Envelope::pitch, Stage::attack },
        { ID::envelopePitchHold, Envelope::pitch, Stage::hold },
        { ID::envelopePitchDecay, Envelope::pitch, Stage::decay },
        { ID::envelopePitchSustain, Envelope::pitch, Stage::sustain },
        { ID::envelopePitchRelease, Envelope::pitch, Stage::release },
        { ID::envelopePitchVelocity, Envelope::pitch, Stage::velocity },
        { ID::envelopePitchAmount, Envelope::pitch, Stage::amount },
        { ID::envelopeFilterAttack, Envelope::filter, Stage::attack },
        { ID::envelopeFilterHold, Envelope::filter, Stage::hold },
        { ID::envelopeFilterDecay, Envelope::filter, Stage::decay },
        { ID::envelopeFilterSustain, Envelope::filter, Stage::sustain },
        { ID::envelopeFilterRelease, Envelope::filter, Stage::release },
        { ID::envelopeFilterVelocity, Envelope::filter, Stage::velocity },
        { ID::envelopeFilterAmount, Envelope::filter, Stage::amount },
    } };

    return parameters;
}
