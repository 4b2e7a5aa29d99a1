#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <iterator>

// The parameter IDs. They are text in presets, hosts' projects and automation lanes: never
// rename them.
namespace ParameterIDs
{
static const juce::String metal { "paramMetal" };
static const juce::String drive { "paramDrive" };
static const juce::String push { "paramPush" };
static const juce::String level { "paramLevel" };
static const juce::String samplePitch { "paramSamplePitch" };
static const juce::String sampleFine { "paramSampleFine" };
static const juce::String sampleStart { "paramSampleStart" };
static const juce::String sampleLength { "paramSampleLength" };
static const juce::String sampleIn { "paramSampleIn" };
static const juce::String sampleOut { "paramSampleOut" };
static const juce::String sampleLoop { "paramSampleLoop" };
static const juce::String sampleGlide { "paramSampleGlide" };
static const juce::String envelopeShape { "paramEnvelopeShape" };
static const juce::String envelopeVolumeAttack { "paramEnvelopeVolumeAttack" };
static const juce::String envelopeVolumeHold { "paramEnvelopeVolumeHold" };
static const juce::String envelopeVolumeDecay { "paramEnvelopeVolumeDecay" };
static const juce::String envelopeVolumeSustain { "paramEnvelopeVolumeSustain" };
static const juce::String envelopeVolumeRelease { "paramEnvelopeVolumeRelease" };
static const juce::String envelopeVolumeVelocity { "paramEnvelopeVolumeVelocity" };
static const juce::String envelopeVolumeAmount { "paramEnvelopeVolumeAmount" };
static const juce::String envelopeVolumeAttackCurve { "paramEnvelopeVolumeAttackCurve" };
static const juce::String envelopeVolumeDecayCurve { "paramEnvelopeVolumeDecayCurve" };
static const juce::String envelopeVolumeReleaseCurve { "paramEnvelopeVolumeReleaseCurve" };
static const juce::String envelopePitchAttack { "paramEnvelopePitchAttack" };
static const juce::String envelopePitchHold { "paramEnvelopePitchHold" };
static const juce::String envelopePitchDecay { "paramEnvelopePitchDecay" };
static const juce::String envelopePitchSustain { "paramEnvelopePitchSustain" };
static const juce::String envelopePitchRelease { "paramEnvelopePitchRelease" };
static const juce::String envelopePitchVelocity { "paramEnvelopePitchVelocity" };
static const juce::String envelopePitchAmount { "paramEnvelopePitchAmount" };
static const juce::String envelopePitchAttackCurve { "paramEnvelopePitchAttackCurve" };
static const juce::String envelopePitchDecayCurve { "paramEnvelopePitchDecayCurve" };
static const juce::String envelopePitchReleaseCurve { "paramEnvelopePitchReleaseCurve" };
static const juce::String envelopeFilterAttack { "paramEnvelopeFilterAttack" };
static const juce::String envelopeFilterHold { "paramEnvelopeFilterHold" };
static const juce::String envelopeFilterDecay { "paramEnvelopeFilterDecay" };
static const juce::String envelopeFilterSustain { "paramEnvelopeFilterSustain" };
static const juce::String envelopeFilterRelease { "paramEnvelopeFilterRelease" };
static const juce::String envelopeFilterVelocity { "paramEnvelopeFilterVelocity" };
static const juce::String envelopeFilterAmount { "paramEnvelopeFilterAmount" };
static const juce::String envelopeFilterAttackCurve { "paramEnvelopeFilterAttackCurve" };
static const juce::String envelopeFilterDecayCurve { "paramEnvelopeFilterDecayCurve" };
static const juce::String envelopeFilterReleaseCurve { "paramEnvelopeFilterReleaseCurve" };
static const juce::String widthMode { "paramWidthMode" };
static const juce::String widthWidth { "paramWidthWidth" };
static const juce::String widthTone { "paramWidthTone" };
static const juce::String noiseWidth { "paramNoiseWidth" };
static const juce::String noiseAmount { "paramNoiseAmount" };
static const juce::String noiseFrequency { "paramNoiseFrequency" };
static const juce::String filterType { "paramFilterType" };
static const juce::String filterCutoff { "paramFilterCutoff" };
static const juce::String filterResonance { "paramFilterResonance" };
static const juce::String filterKeytrack { "paramFilterKeytrack" };
} // namespace ParameterIDs

namespace ParameterLayout
{
/** The type of the parameter tree's state, also the root tag of the preset files. */
static const juce::Identifier stateType { "vornalis_brolk" };

/** Adds the 53 parameters to the tree in the order in which the host lists them. */
void addParameters (juce::AudioProcessorValueTreeState& tree);

/** A parameter's default in its own units (a choice's index, 0 or 1 for the switch), read from
    the same description that builds the parameters. Allocates: not for the audio thread. */
float getDefaultValue (const juce::String& parameterID);

/** The choices of "Filter - Type", in index order; the index is the voice filter's type. */
constexpr const char* filterTypeNames[] { "LP12", "LP24", "HP12", "HP24", "BP12", "BP24" };
constexpr int numFilterTypes = (int) std::size (filterTypeNames);

juce::StringArray getFilterTypeNames();

/** Whether the processor follows the parameter: all but the nine envelope curve shapes,
    which only the envelope editor shows. */
bool isListened (const juce::String& parameterID);
} // namespace ParameterLayout

/** Milliseconds: "5.00 ms" below one second, "1.3 s" from there (rounded half up). */
juce::String formatTimeValue (float milliseconds, int maximumLength);

/** Hertz: "440.0 Hz" below 1 kHz, "20.0 kHz" from there (rounded half up). */
juce::String formatFrequencyValue (float hertz, int maximumLength);

/** Reads what formatTimeValue writes ("1.5 s", "250.00 ms"); a bare number is milliseconds. */
float timeValueFromText (const juce::String& text);

/** Reads what formatFrequencyValue writes ("2.0 kHz", "440.0 Hz"); a bare number is hertz. */
float frequencyValueFromText (const juce::String& text);

/** Fixed-point text with the magnitude rounded half up at the last decimal, so that 1.25 with
    one decimal reads "1.3" (the standard library, and so juce::String (float, int), round the
    binary tie to even). */
juce::String formatFixedRoundingHalfUp (double value, int decimals);
