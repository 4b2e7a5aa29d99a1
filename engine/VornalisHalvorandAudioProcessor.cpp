#include "VornalisHalvorandAudioProcessor.h"
#include "ParameterLayout.h"
#include "engine/sampler/PlaybackPosition.h"
#include "ProductStateKeys.h"

#include "framework/core/VDQDataFolders.h"
#include "framework/core/VDQFileChecks.h"

#include <cmath>

VornalisHalvorandAudioProcessor::VornalisHalvorandAudioProcessor()
{
    engine.onSampleRendered = [this] (juce::AudioBuffer<float> rendered) { onSampleRendered (rendered); };
    createParameterLayout();

    presetManager->setFileExtension ("vornalis");
    presetManager->setDefaultPresetName ("Init");

    // A fresh instance starts in the state that its parameters describe, as a restored one
    // does; that is not an edit of the preset.
    applyAllParameters();
    presetManager->setCurrentPresetModified (false);

    // Last, once the parameters exist: a missing factory preset leaves their defaults.
    presetManager->loadPreset (presetManager->getFactoryPresetsFolder().getChildFile ("808 - Halves.vornalis"), false);

    // The region settings render on the engine's worker; a new instance is complete only once
    // those renders are done.
    engine.getSamplerEngine().waitForPendingRender();
}

VornalisHalvorandAudioProcessor::~VornalisHalvorandAudioProcessor() = default;

juce::String VornalisHalvorandAudioProcessor::getPresetIdentifier()
{
    return "vornalis_brolk";
}

void VornalisHalvorandAudioProcessor::loadAdditionalState (juce::ValueTree additionalData)
{
    VDQAudioProcessorBase::loadAdditionalState (additionalData);
    applySampleFromState (additionalData);
}

bool VornalisHalvorandAudioProcessor::loadPresetFromFile (juce::File file, bool keepParameters)
{
    // Keeping the parameters means the preset only got a new name (or path): the sample that
    // plays is the preset's already, and decoding it again would only cost time.
    const juce::ScopedLock sl (stateLock);
    const juce::ScopedValueSetter<bool> onlyRecordingThePath (recordingPresetPathOnly, keepParameters);
    return VDQAudioProcessorBase::loadPresetFromFile (file, keepParameters);
}

void VornalisHalvorandAudioProcessor::presetLoaded (juce::String presetPath, juce::ValueTree additionalData)
{
    VDQAudioProcessorBase::presetLoaded (presetPath, additionalData);

    if (! recordingPresetPathOnly)
        applySampleFromState (additionalData);
}

//==============================================================================
void VornalisHalvorandAudioProcessor::createParameterLayout()
{
    ParameterLayout::addParameters (parameters);
    parameters.state = juce::ValueTree (ParameterLayout::stateType);

    for (auto* parameter : getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (ParameterLayout::isListened (withID->paramID))
                parameters.addParameterListener (withID->paramID, this);
}

void VornalisHalvorandAudioProcessor::applyAllParameters()
{
    for (auto* parameter : getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (ParameterLayout::isListened (withID->paramID))
                parameterChanged (withID->paramID, parameters.getRawParameterValue (withID->paramID)->load());
}

namespace
{
constexpr int numFilterTypes = 6; // getFilterTypeNames() allocates, and this may run on the audio thread

/** A choice index from a parameter value, safe for any float. */
int truncatedIndex (float value, int numChoices) noexcept
{
    if (std::isnan (value))
        return 0;

    return (int) juce::jlimit (0.0f, (float) (numChoices - 1), std::trunc (value));
}

/** Reads the raw bytes: MidiMessage copies of long messages would allocate. */
bool containsNoteOn (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
        if (metadata.numBytes >= 3 && (metadata.data[0] & 0xf0) == 0x90 && metadata.data[2] != 0)
            return true;

    return false;
}
} // namespace

void VornalisHalvorandAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    presetManager->setCurrentPresetModified (true);
    applyParameter (parameterID, newValue);
}

void VornalisHalvorandAudioProcessor::applyParameter (const juce::String& id, float x) noexcept
{
    namespace ID = ParameterIDs;

    if (applyEnvelopeParameter (id, x))
        return;

    auto& sampler = engine.getSamplerEngine();

    const auto set = [&sampler] (auto& setting, auto value)
    {
        setting = value;
        sampler.applyVoiceSettings();
    };

    if (id == ID::metal)               set (sampler.metalAmount, x);
    else if (id == ID::drive)          engine.getHeat().setDrive (x);
    else if (id == ID::push)           engine.getPush().setPush (x);
    else if (id == ID::level)          engine.getOutputGain().setGainDecibels (x);
    else if (id == ID::samplePitch)    set (sampler.pitch, x);
    else if (id == ID::sampleFine)     set (sampler.fine, x);
    else if (id == ID::sampleStart)    sampler.setSampleStart (x / 100.0f);
    else if (id == ID::sampleLength)   sampler.setSampleLength ((double) x / 100.0);
    else if (id == ID::sampleIn)       sampler.setSampleFadeIn ((double) x / 100.0);
    else if (id == ID::sampleOut)      sampler.setSampleFadeOut ((double) x / 100.0);
    else if (id == ID::sampleLoop)
    {
        sampler.setSampleLoop ((double) x / 100.0);

        if ((x > 0.0f) != sampler.loopOn.load())
            set (sampler.loopOn, x > 0.0f);
    }
    else if (id == ID::sampleGlide)
    {
        if ((x > 0.0f) != sampler.glideOn.load())
            set (sampler.glideOn, x > 0.0f);

        set (sampler.glideTime, x);
    }
    else if (id == ID::envelopeShape)
    {
        sampler.timeScale = (x + 100.0f) * 1.9f / 200.0f + 0.1f;
        sampler.holdScale = (x + 100.0f) * 1.15f / 200.0f + 0.1f;
        sampler.applyVoiceSettings();
    }
    else if (id == ID::widthMode)      engine.getWidth().getStereoizer().setMode (truncatedIndex (x, 3));
    else if (id == ID::widthWidth)     engine.getWidth().setWidth ((x + 100.0f) * 100.0f / 200.0f);
    else if (id == ID::widthTone)      engine.getWidth().getStereoizer().setTone (x);
    else if (id == ID::noiseWidth)
    {
        auto& erosion = engine.getNoise().getErosion();
        erosion.setQ (20.0f - (x - 0.1f) * 19.7f / 2.4f);
        erosion.updateFilter();
        displayNoiseWidth = x;
    }
    else if (id == ID::noiseAmount)
    {
        engine.getNoise().getErosion().setDepth (x * 0.2f / 200.0f);
        displayNoiseAmount = x;
    }
    else if (id == ID::noiseFrequency)
    {
        auto& erosion = engine.getNoise().getErosion();
        erosion.setFrequency (x);
        erosion.updateFilter();
        displayNoiseFrequency = x;
    }
    else if (id == ID::filterType)
    {
        const auto type = truncatedIndex (x, numFilterTypes);
        set (sampler.filterType, (float) type);
        engine.getFilter().setType (type);
        displayFilterType = type;
    }
    else if (id == ID::filterCutoff)
    {
        engine.setFilterCutoff (x);
        displayFilterCutoff = x;
    }
    else if (id == ID::filterResonance)
    {
        set (sampler.resonance, x);
        engine.getFilter().setResonance (x);
        displayFilterResonance = x;
    }
    else if (id == ID::filterKeytrack)
    {
        set (sampler.keytrack, x != 0.0f); // a NaN counts as on
    }
}

bool VornalisHalvorandAudioProcessor::applyEnvelopeParameter (const juce::String& id, float x) noexcept
{
    namespace ID = ParameterIDs;
    auto& sampler = engine.getSamplerEngine();

    struct Row
    {
        const juce::String& attack;
        const juce::String& hold;
        const juce::String& decay;
        const juce::String& sustain;
        const juce::String& release;
        const juce::String& velocity;
        const juce::String& amount;
        SamplerEngine::EnvelopeSettings& settings;
    };

    const Row rows[] {
        { ID::envelopeVolumeAttack, ID::envelopeVolumeHold, ID::envelopeVolumeDecay, ID::envelopeVolumeSustain,
          ID::envelopeVolumeRelease, ID::envelopeVolumeVelocity, ID::envelopeVolumeAmount, sampler.volumeEnvelope },
        { ID::envelopePitchAttack, ID::envelopePitchHold, ID::envelopePitchDecay, ID::envelopePitchSustain,
          ID::envelopePitchRelease, ID::envelopePitchVelocity, ID::envelopePitchAmount, sampler.pitchEnvelope },
        { ID::envelopeFilterAttack, ID::envelopeFilterHold, ID::envelopeFilterDecay, ID::envelopeFilterSustain,
          ID::envelopeFilterRelease, ID::envelopeFilterVelocity, ID::envelopeFilterAmount, sampler.filterEnvelope },
    };

    for (const auto& row : rows)
    {
        auto& envelope = row.settings;

        // Times arrive in milliseconds; the envelopes count in seconds.
        if (id == row.attack)         envelope.attack = x / 1000.0f;
        else if (id == row.hold)      envelope.hold = x / 1000.0f;
        else if (id == row.decay)     envelope.decay = x / 1000.0f;
        else if (id == row.sustain)   envelope.sustain = x;
        else if (id == row.release)   envelope.release = x / 1000.0f;
        else if (id == row.velocity)  envelope.velocity = x;
        else if (id == row.amount)    envelope.amount = x;
        else                          continue;

        sampler.applyVoiceSettings();
        return true;
    }

    return false;
}

//==============================================================================
bool VornalisHalvorandAudioProcessor::setSamplePath (juce::String path)
{
    // The load and its record go together: two threads that set a sample at once must leave
    // the state naming the one that plays.
    const juce::ScopedLock sl (stateLock);
    const auto accepted = engine.setSample (path);

    if (accepted)
    {
        recordedSamplePath = path;
        setAdditionalProperty (ProductStateKeys::samplePath, path);
    }
    else if (recordedSamplePath.isVoid())
    {
        removeAdditionalProperty (ProductStateKeys::samplePath);
    }
    else
    {
        // A refused path is not what plays: the state keeps naming the sample that does (a
        // restore or a preset may have put the refused one into the tree already), so a save
        // and a reopen bring back the sample that was heard.
        setAdditionalProperty (ProductStateKeys::samplePath, recordedSamplePath);
    }

    return accepted;
}

void VornalisHalvorandAudioProcessor::applySampleFromState (juce::ValueTree additionalData)
{
    juce::var path;
    {
        const juce::ScopedLock sl (stateLock);
        path = additionalData.getProperty (ProductStateKeys::samplePath);
    }

    if (path.isVoid())
        return;

    // Presets and projects come from anywhere: the engine opens only what lies where samples
    // may lie (see HalvorandProcessor::setSample).
    setSamplePath (path.toString());
}

juce::String VornalisHalvorandAudioProcessor::getSampleRefusal() const
{
    return engine.getSamplerEngine().getSound().getLastRefusal();
}

juce::File VornalisHalvorandAudioProcessor::getSampleRootFolder()
{
    return VDQ::DataFolders::getCommonFolder (makerName, productName).getChildFile ("Samples");
}

juce::String VornalisHalvorandAudioProcessor::importSampleToUserFolder (juce::String path)
{
    // Relative paths name factory samples.
    if (! juce::File::isAbsolutePath (path))
        return path;

    const juce::File source (path);
    const auto root = getSampleRootFolder();
    const auto userFolder = root.getChildFile ("User");

    // A file in the sample folders is used where it is, unless a link there leads out of its
    // folder: the User folder is shared by all users, and a copy of whatever such a link names
    // would land where every user can read it.
    for (const auto& folder : { root.getChildFile ("Factory"), userFolder })
        if (source.isAChildOf (folder))
            return VDQ::resolvesInside (source, folder) ? path : juce::String();

    // Only a regular file is copied: reading a FIFO or a device would block or never end.
    if (! VDQ::isRegularFile (source) || ! userFolder.createDirectory())
        return {};

    auto target = userFolder.getChildFile (source.getFileName());

    if (VDQ::isRegularFileNotALink (target) && target.hasIdenticalContentTo (source))
        return target.getFullPathName();

    // The copy goes to a name that is free at the moment it is created: another user may plant
    // a file or a link under any name in the shared folder, and the copy must neither follow a
    // link nor replace anything.
    for (int number = 2; number < 100; ++number)
    {
        if (! VDQ::existsOrIsALink (target) && VDQ::copyToNewFile (source, target))
            return target.getFullPathName();

        target = userFolder.getChildFile (source.getFileNameWithoutExtension() + " (" + juce::String (number) + ")"
                                          + source.getFileExtension());
    }

    return {};
}

void VornalisHalvorandAudioProcessor::playPreviewNote()
{
    engine.getSamplerEngine().keyboardState.noteOn (1, 60, 1.0f);
}

juce::AudioBuffer<float> VornalisHalvorandAudioProcessor::getRenderedSample() const
{
    return engine.getSamplerEngine().getRendered()->buffer;
}

float VornalisHalvorandAudioProcessor::getPlaybackPosition()
{
    auto& sampler = engine.getSamplerEngine();
    const auto length = sampler.getRendered()->buffer.getNumSamples();

    // getVoice takes the synthesiser's lock; the voices live as long as the synthesiser.
    if (auto* voice = dynamic_cast<const halvorand::PlaybackPositionSource*> (sampler.synth.getVoice (0)))
        return halvorand::playbackFraction (voice->getReadPosition(), length);

    return 0.0f;
}

juce::StringArray VornalisHalvorandAudioProcessor::getFilterTypeNames()
{
    return { "LP12", "LP24", "HP12", "HP24", "BP12", "BP24" };
}

//==============================================================================
void VornalisHalvorandAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    VDQAudioProcessorBase::prepareToPlay (sampleRate, samplesPerBlock);

    engine.prepare (juce::dsp::ProcessSpec { sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock), 2 });

    for (auto& filter : outputMeterFilters)
    {
        filter.coefficients = juce::dsp::IIR::Coefficients<float>::makeBandPass (getSampleRate() > 0.0 ? getSampleRate() : sampleRate,
                                                                                  60.0f, 4.0f);
        filter.reset();
    }
}

void VornalisHalvorandAudioProcessor::releaseResources() {}

void VornalisHalvorandAudioProcessor::reset()
{
    engine.reset();

    for (auto& filter : outputMeterFilters)
        filter.reset();
}

void VornalisHalvorandAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    inputPeakLeft = numChannels > 0 ? buffer.getMagnitude (0, 0, numSamples) : 0.0f;
    inputPeakRight = numChannels == 2 ? buffer.getMagnitude (1, 0, numSamples) : 0.0f;

    // Output channels without an input channel hold whatever the host left there: clear them
    // before the voices add into the buffer.
    for (auto channel = getTotalNumInputChannels(); channel < juce::jmin (numChannels, getTotalNumOutputChannels()); ++channel)
        buffer.clear (channel, 0, numSamples);

    auto& sampler = engine.getSamplerEngine();

    // A bounce renders offline, where waiting is allowed: a change of the sample region that
    // automation made for this block is rendered before the block plays, so two bounces of the
    // same automation are identical. In real time the worker's rendering arrives when it is done.
    if (isNonRealtime())
        sampler.waitForPendingRender();

    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
    sampler.keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
    sampler.synth.renderNextBlock (buffer, midi, 0, numSamples);

    if (containsNoteOn (midi))
        sampler.notesStarted();

    midi.clear();

    runEngine (buffer);
    limitToSafeLevel (buffer);
    measureOutputPeaks (buffer);
}

void VornalisHalvorandAudioProcessor::runEngine (juce::AudioBuffer<float>& buffer)
{
    // The stages are prepared for a maximum block size; a host that sends more gets the
    // block run in pieces of that size.
    const auto channels = juce::jmin (buffer.getNumChannels(), getTotalNumOutputChannels());
    const auto maximum = juce::jmax (1, engine.getMaximumBlockSize());
    std::array<float*, 8> pointers {};

    if (channels <= 0 || channels > (int) pointers.size())
        return;

    for (int offset = 0; offset < buffer.getNumSamples(); offset += maximum)
    {
        const auto length = juce::jmin (maximum, buffer.getNumSamples() - offset);

        for (int c = 0; c < channels; ++c)
            pointers[(size_t) c] = buffer.getWritePointer (c, offset);

        engine.processBlock (pointers.data(), pointers.data(), length, channels, channels);
    }
}

void VornalisHalvorandAudioProcessor::limitToSafeLevel (juce::AudioBuffer<float>& buffer) noexcept
{
    // The loudest legal settings (a 24 dB filter at full resonance on the sample's fundamental,
    // the output gain at +12 dB) reach about +32 dBFS; a stage that ran away would go further.
    // Hosts and speakers get at most +24 dBFS. A sample that is not a number stays one, so that
    // the fault that made it is seen rather than hidden.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* data = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            data[i] = data[i] > largestOutputLevel ? largestOutputLevel : (data[i] < -largestOutputLevel ? -largestOutputLevel : data[i]);
    }
}

void VornalisHalvorandAudioProcessor::measureOutputPeaks (const juce::AudioBuffer<float>& buffer)
{
    auto peakThrough = [&buffer] (juce::dsp::IIR::Filter<float>& filter, int channel)
    {
        auto peak = 0.0f;
        const auto* data = buffer.getReadPointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            peak = juce::jmax (peak, std::abs (filter.processSample (data[i])));

        return peak;
    };

    outputPeakLeft = buffer.getNumChannels() > 0 ? peakThrough (outputMeterFilters[0], 0) : 0.0f;
    outputPeakRight = buffer.getNumChannels() == 2 ? peakThrough (outputMeterFilters[1], 1) : 0.0f;
}

juce::AudioProcessorEditor* VornalisHalvorandAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VornalisHalvorandAudioProcessor();
}
