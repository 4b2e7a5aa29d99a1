#include "VornalisHalvorandAudioProcessor.h"
#include "ParameterLayout.h"
#include "ProductStateKeys.h"
#include "engine/sampler/SampleFolders.h"
#include "engine/sampler/SamplePath.h"
#include "framework/core/VDQDataFolders.h"
#include "framework/core/VDQFileChecks.h"

#include <cerrno>
#include <cmath>
#include <functional>
#include <utility>

VornalisHalvorandAudioProcessor::VornalisHalvorandAudioProcessor()
{
    engine.onSampleRendered = [this] (juce::AudioBuffer<float> rendered) { onSampleRendered (std::move (rendered)); };
    bindParameters();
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
            {
                jassert (parameterHandlers.count (withID->paramID) == 1); // every listened parameter is bound
                parameters.addParameterListener (withID->paramID, this);
            }
}

void VornalisHalvorandAudioProcessor::applyAllParameters()
{
    for (auto* parameter : getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (parameterHandlers.count (withID->paramID) > 0)
                parameterChanged (withID->paramID, parameters.getRawParameterValue (withID->paramID)->load());
}

void VornalisHalvorandAudioProcessor::bindParameters()
{
    namespace ID = ParameterIDs;
    auto* sampler = &engine.getSamplerEngine();

    const auto bind = [this] (const juce::String& id, std::function<void (float)> handler) {
        jassert (ParameterLayout::isListened (id) && parameterHandlers.count (id) == 0);
        parameterHandlers.emplace (id, std::move (handler));
    };

    // clang-format off
    // The engine holds what each value means (HalvorandProcessor, SamplerEngine); the display
    // fields keep the last values for the editor's curves.
    bind (ID::metal,           [sampler] (float x) { sampler->setMetal (x); });
    bind (ID::drive,           [this] (float x) { engine.setDrive (x); });
    bind (ID::push,            [this] (float x) { engine.setPush (x); });
    bind (ID::level,           [this] (float x) { engine.setOutputLevel (x); });
    bind (ID::samplePitch,     [sampler] (float x) { sampler->setPitch (x); });
    bind (ID::sampleFine,      [sampler] (float x) { sampler->setFine (x); });
    bind (ID::sampleStart,     [sampler] (float x) { sampler->setRegionParameter (SamplerEngine::RegionSetting::start, x); });
    bind (ID::sampleLength,    [sampler] (float x) { sampler->setRegionParameter (SamplerEngine::RegionSetting::length, x); });
    bind (ID::sampleIn,        [sampler] (float x) { sampler->setRegionParameter (SamplerEngine::RegionSetting::fadeIn, x); });
    bind (ID::sampleOut,       [sampler] (float x) { sampler->setRegionParameter (SamplerEngine::RegionSetting::fadeOut, x); });
    bind (ID::sampleLoop,      [sampler] (float x) { sampler->setLoop (x); });
    bind (ID::sampleGlide,     [sampler] (float x) { sampler->setGlide (x); });
    bind (ID::envelopeShape,   [sampler] (float x) { sampler->setEnvelopeShape (x); });
    bind (ID::widthMode,       [this] (float x) { engine.setWidthMode (x); });
    bind (ID::widthWidth,      [this] (float x) { engine.setWidth (x); });
    bind (ID::widthTone,       [this] (float x) { engine.setWidthTone (x); });
    bind (ID::noiseWidth,      [this] (float x) { engine.setNoiseWidth (x); displayNoiseWidth = x; });
    bind (ID::noiseAmount,     [this] (float x) { engine.setNoiseAmount (x); displayNoiseAmount = x; });
    bind (ID::noiseFrequency,  [this] (float x) { engine.setNoiseFrequency (x); displayNoiseFrequency = x; });
    bind (ID::filterType,      [this] (float x) { displayFilterType = engine.setFilterType (x); });
    bind (ID::filterCutoff,    [this] (float x) { engine.setFilterCutoff (x); displayFilterCutoff = x; });
    bind (ID::filterResonance, [this] (float x) { engine.setFilterResonance (x); displayFilterResonance = x; });
    bind (ID::filterKeytrack,  [sampler] (float x) { sampler->setKeytrack (x); });
    // clang-format on

    for (const auto& parameter : HalvorandProcessor::getEnvelopeParameters())
        bind (parameter.id, [sampler, envelope = parameter.envelope, stage = parameter.stage] (float x) { sampler->setEnvelopeParameter (envelope, stage, x); });
}

namespace
{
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

    // One hash lookup, no walk past every ID: under host automation this runs on the audio thread.
    if (const auto handler = parameterHandlers.find (parameterID); handler != parameterHandlers.end())
        handler->second (newValue);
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
    std::optional<juce::String> refusal;
    {
        const juce::ScopedLock sl (stateLock);

        if (! setSamplePath (path.toString()) || ! engine.getSamplerEngine().getNamedSample().playing)
            refusal = getSampleRefusal();
    }

    // A project opened without its sample plays another one: the producer is told why, once.
    const juce::ScopedLock sl (restoredSampleLock);
    restoredSampleRefusal = refusal;
}

juce::String VornalisHalvorandAudioProcessor::getSampleRefusal() const
{
    return engine.getSamplerEngine().getSound().getLastRefusal();
}

std::optional<juce::String> VornalisHalvorandAudioProcessor::takeRestoredSampleRefusal()
{
    const juce::ScopedLock sl (restoredSampleLock);
    return std::exchange (restoredSampleRefusal, std::nullopt);
}

juce::File VornalisHalvorandAudioProcessor::getSampleRootFolder()
{
    return halvorand::SampleFolders::getRoot();
}

namespace
{
constexpr const char* copyRefusal = "The sample cannot be copied into the user samples folder.";

/** The name of each import's private folder in the user folder starts so. */
constexpr const char* importFolderPrefix = ".import-";

/** The path that an import loads without copying anything: a relative one (a factory
    sample), a file in the sample folders, or the copy that the user folder holds already of
    the same file under its name. Empty when the source is to be copied. */
juce::String pathUsedWhereItIs (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return path;

    const juce::File source (path);
    const auto root = VornalisHalvorandAudioProcessor::getSampleRootFolder();
    const auto userFolder = halvorand::SampleFolders::getUser (root);

    // A file in the sample folders is used where it is, and never copied: the loader refuses one
    // that a link leads out of its folder (whatever such a link names would otherwise land
    // where every user can read it).
    for (const auto& folder : { halvorand::SampleFolders::getFactory (root), userFolder })
        if (source.isAChildOf (folder))
            return path;

    // Only what lies directly in the user folder under the source's name is compared: copies
    // being made lie in private folders, which no import looks into. Only a regular file is
    // read: a FIFO or a device would block or never end.
    if (const auto copy = userFolder.getChildFile (source.getFileName());
        VDQ::isRegularFile (source) && VDQ::isRegularFileNotALink (copy) && copy.hasIdenticalContentTo (source))
        return copy.getFullPathName();

    return {};
}

/**
    A copy made ready in the shared user folder before anyone else can see it: in a folder of
    this user's own, under a name that nothing had ('.' keeps it out of file browsers; the
    sample arrows step through one folder and never into another, and the resolvers and the
    reuse of identical files name no such folder). Another instance importing the same file
    meanwhile can neither pick up nor load a copy that is still being made, or one that is then
    refused. The folder goes, with whatever is left in it, when this goes.
*/
struct StagedCopy
{
    StagedCopy (const juce::File& source, const juce::File& userFolder)
        : folder (VDQ::createPrivateFolder (userFolder, importFolderPrefix))
    {
        if (folder != juce::File() && VDQ::copyToNewFile (source, folder.getChildFile (source.getFileName())))
            file = folder.getChildFile (source.getFileName());
    }

    ~StagedCopy()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    juce::File folder;
    juce::File file; // File() when the copy failed

    JUCE_DECLARE_NON_COPYABLE (StagedCopy)
};

/** Moves a staged copy into the user folder under its name, or under a numbered one when a
    different file has it; never over anything. A file identical to it that is there already
    (another import of the same file, published first) is named instead, and the staged copy
    stays to be removed. File() when no name can be had, and when the move fails with the name
    free (a full disk): another name would fare no better. */
juce::File publish (const juce::File& staged, const juce::File& userFolder)
{
    auto target = userFolder.getChildFile (staged.getFileName());

    for (int number = 2; number < 100; ++number)
    {
        if (VDQ::moveToNewName (staged, target))
            return target;

        if (VDQ::isRegularFileNotALink (target) && target.hasIdenticalContentTo (staged))
            return target;

        if (! VDQ::existsOrIsALink (target))
            return {};

        target = userFolder.getChildFile (staged.getFileNameWithoutExtension() + " (" + juce::String (number) + ")"
                                          + staged.getFileExtension());
    }

    return {};
}

/**
    Removes what imports cut short (a crash, a kill) left in the user folder: each private
    folder holds a whole copy of a sample, and nothing else would ever remove it. Done at the
    first import into that folder in this process (the data folders may move, as in tests), not
    when the folder is only read: building or restoring an instance creates and removes
    nothing. A live import writes into its folder while it copies, and then stands still only
    while its copy loads (seconds, even for the longest sample the loader takes), so a folder in
    which nothing changed for ten minutes has no import behind it; one that may (another
    instance's or another process's import now) stays, and an old one left a while longer costs
    only disk space.
*/
void removeLeftoversOfCutShortImports (const juce::File& userFolder)
{
    static juce::CriticalSection lock;
    static juce::StringArray cleared;
    const juce::ScopedLock sl (lock);

    if (cleared.contains (userFolder.getFullPathName()))
        return;

    cleared.add (userFolder.getFullPathName());
    VDQ::removeStalePrivateFolders (userFolder, importFolderPrefix, juce::RelativeTime::minutes (10));
}

/** The user folder, made if need be, when a copy of source can go there; File() otherwise. */
juce::File userFolderToCopy (const juce::File& source)
{
    const auto userFolder = halvorand::SampleFolders::getUser (VornalisHalvorandAudioProcessor::getSampleRootFolder());

    // Only a regular file is copied: reading a FIFO or a device would block or never end.
    if (! VDQ::isRegularFile (source) || ! userFolder.createDirectory())
        return {};

    removeLeftoversOfCutShortImports (userFolder);
    return userFolder;
}
} // namespace

juce::String VornalisHalvorandAudioProcessor::importSampleToUserFolder (juce::String path)
{
    if (const auto whereItIs = pathUsedWhereItIs (path); whereItIs.isNotEmpty())
        return whereItIs;

    const juce::File source (path);
    const auto userFolder = userFolderToCopy (source);

    if (userFolder == juce::File())
        return {};

    const StagedCopy staged (source, userFolder);
    return staged.file != juce::File() ? publish (staged.file, userFolder).getFullPathName() : juce::String();
}

std::optional<juce::String> VornalisHalvorandAudioProcessor::importSample (juce::String path)
{
    if (const auto whereItIs = pathUsedWhereItIs (path); whereItIs.isNotEmpty())
    {
        // A file that this user may not read yet is named as a missing one is: it does not
        // play, and the user is told why.
        if (setSamplePath (whereItIs) && engine.getSamplerEngine().getNamedSample().playing)
            return std::nullopt;

        return getSampleRefusal();
    }

    const juce::File source (path);
    const auto userFolder = userFolderToCopy (source);

    if (userFolder == juce::File())
        return copyRefusal;

    const StagedCopy staged (source, userFolder);

    if (staged.file == juce::File())
        return VDQ::isReadDenied (source) ? getUnreadableSampleRefusal (EACCES) : juce::String (copyRefusal);

    // The copy is loaded, then published or given up, under the state lock: no state that a
    // host saves meanwhile names it where it was made ready.
    const juce::ScopedLock sl (stateLock);
    const auto before = recordedSamplePath;

    if (! setSamplePath (staged.file.getFullPathName()))
        return getSampleRefusal();

    const auto published = publish (staged.file, userFolder);

    if (published == juce::File())
    {
        // The copy has nowhere to go, and its file goes with the private folder: the sample
        // before it comes back.
        if (! before.isVoid())
            setSamplePath (before.toString());

        return copyRefusal;
    }

    engine.getSamplerEngine().sampleFileMoved (staged.file.getFullPathName(), published.getFullPathName());
    recordedSamplePath = published.getFullPathName();
    setAdditionalProperty (ProductStateKeys::samplePath, recordedSamplePath);
    return std::nullopt;
}

void VornalisHalvorandAudioProcessor::playPreviewNote()
{
    engine.getSamplerEngine().keyboardState.noteOn (1, 60, 1.0f);
}

void VornalisHalvorandAudioProcessor::stopPreviewNote()
{
    engine.getSamplerEngine().keyboardState.noteOff (1, 60, 1.0f);
}

juce::AudioBuffer<float> VornalisHalvorandAudioProcessor::getRenderedSample() const
{
    return engine.getSamplerEngine().getRendered()->buffer;
}

float VornalisHalvorandAudioProcessor::getPlaybackPosition()
{
    return engine.getSamplerEngine().getPlaybackPosition();
}

juce::StringArray VornalisHalvorandAudioProcessor::getFilterTypeNames()
{
    return ParameterLayout::getFilterTypeNames();
}

//==============================================================================
void VornalisHalvorandAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    VDQAudioProcessorBase::prepareToPlay (sampleRate, samplesPerBlock);

    engine.prepare (juce::dsp::ProcessSpec { sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock), 2 });

    // The heat stage's oversampling filters and the noise stage delay everything they pass, at
    // every setting: the host lines the instrument up with the rest of the song by this much.
    setLatencySamples (engine.getHeat().getLatencySamples() + engine.getNoise().getLatencySamples());

    outputMeter.prepare (getSampleRate() > 0.0 ? getSampleRate() : sampleRate);
}

void VornalisHalvorandAudioProcessor::releaseResources() {}

void VornalisHalvorandAudioProcessor::reset()
{
    engine.reset();

    outputMeter.reset();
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
    const auto peaks = outputMeter.measure (buffer);
    outputPeakLeft = peaks[0];
    outputPeakRight = peaks[1];
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VornalisHalvorandAudioProcessor();
}
