/*
 * Describes the instrument's 53 parameters once, in a template that takes any object offering
 * addFloat, addChoice and addBool. Builder turns each call into a JUCE parameter added to the
 * tree, and DefaultReader runs through the same calls to pick out one ID's default, so ranges and
 * defaults have a single source. Float parameters get their text conversion from floatAttributes.
 * Time and frequency values are written through formatFixedRoundingHalfUp and read back through
 * valueFromText, which splits trailing letters off as a unit. isListened separates the nine
 * envelope curve parameters from the rest.
 */
#include "ParameterLayout.h"

#include "framework/core/VDQNumberText.h"
#include "framework/core/VDQSnappedParameterBool.h"

#include <cmath>
#include <optional>

namespace
{
// Chooses which pair of text functions floatAttributes gives a float parameter.
enum class ValueText
{
    plain,
    time,
    frequency
};

/** The number that leads the text, scaled by the factor of the unit that ends it. */
float valueFromText (const juce::String& text, const juce::String& scaledUnit, float factor, const juce::String& alternativeUnit = {})
{
    const auto trimmed = text.trim();
    auto unitStart = trimmed.length();

    // Walks back over the trailing letters only, so "1.5 s" splits into the number "1.5 " and the
    // unit "s", and "440" has an empty unit.
    while (unitStart > 0 && juce::CharacterFunctions::isLetter (trimmed[unitStart - 1]))
        --unitStart;

    const auto unit = trimmed.substring (unitStart).toLowerCase();
    // Text with no readable number gives 0.
    const auto number = (float) VDQ::readNumber (trimmed.substring (0, unitStart)).value_or (0.0);

    // The unit is compared in lower case, so "KHz" matches "khz". The isNotEmpty check keeps an
    // empty alternative from matching a bare number's empty unit, which would otherwise scale a
    // bare time by 1000. Example: "1.5 s" gives 1500, "250 ms" gives 250, because "ms" is not "s".
    return (unit == scaledUnit || (alternativeUnit.isNotEmpty() && unit == alternativeUnit)) ? number * factor : number;
}

// Every float parameter gets its label and the generic category, plus the text functions that its
// ValueText selects.
juce::AudioParameterFloatAttributes floatAttributes (const juce::String& label, ValueText text)
{
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (label)
                          .withCategory (juce::AudioProcessorParameter::genericParameter);

    switch (text)
    {
        case ValueText::time:
            return attributes.withStringFromValueFunction (formatTimeValue)
                .withValueFromStringFunction (timeValueFromText);

        case ValueText::frequency:
            return attributes.withStringFromValueFunction (formatFrequencyValue)
                .withValueFromStringFunction (frequencyValueFromText);

        // Plain parameters keep JUCE's default value-to-text, and only their parsing is replaced.
        // An empty scaled unit with factor 1 leaves every number as typed.
        case ValueText::plain:
        default:
            // Read as the others are, not by JUCE's default (String::getFloatValue).
            return attributes.withValueFromStringFunction ([] (const juce::String& typed) { return valueFromText (typed, {}, 1.0f); });
    }
}

// Adds each described parameter to the tree. Calls to it are ordered as describeParameters orders
// them.
class Builder
{
public:
    explicit Builder (juce::AudioProcessorValueTreeState& treeToFill) : tree (treeToFill) {}

    void addFloat (const juce::String& id, int version, const juce::String& name,
                   float start, float end, float interval, float skew, float defaultValue,
                   const juce::String& label, ValueText text = ValueText::plain)
    {
        // The version in the ParameterID is the version hint passed per parameter: 2 for metal and
        // push, and 1 for every other float.
        tree.createAndAddParameter (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, version }, name,
                                                                                 juce::NormalisableRange<float> (start, end, interval, skew),
                                                                                 defaultValue, floatAttributes (label, text)));
    }

    void addChoice (const juce::String& id, const juce::String& name, const juce::StringArray& choices)
    {
        // A choice always starts at index 0, which is the default that DefaultReader reports for
        // it.
        tree.createAndAddParameter (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, 0));
    }

    void addBool (const juce::String& id, const juce::String& name)
    {
        // A switch reports On or Off exactly, whatever raw value a host sent.
        tree.createAndAddParameter (std::make_unique<VDQ::SnappedParameterBool> (juce::ParameterID { id, 1 }, name, false));
    }

private:
    juce::AudioProcessorValueTreeState& tree;
};

/** Reads one parameter's default from the description instead of building the parameters. */
class DefaultReader
{
public:
    // Holds the ID by reference, so the string must outlive the reader, as getDefaultValue's
    // argument does.
    explicit DefaultReader (const juce::String& idToRead) : id (idToRead) {}

    // Ignores everything but the ID and the default, so it takes the same calls as Builder without
    // building anything.
    void addFloat (const juce::String& parameterID, int, const juce::String&, float, float, float, float, float defaultValue,
                   const juce::String&, ValueText = ValueText::plain)
    {
        read (parameterID, defaultValue);
    }

    // clang-format off
    void addChoice (const juce::String& parameterID, const juce::String&, const juce::StringArray&) { read (parameterID, 0.0f); }
    void addBool (const juce::String& parameterID, const juce::String&)                             { read (parameterID, 0.0f); }
    // clang-format on

    std::optional<float> value;

private:
    // Keeps the default only when the ID matches. If no call matches, value stays empty.
    void read (const juce::String& parameterID, float defaultValue)
    {
        if (parameterID == id)
            value = defaultValue;
    }

    // A reference to the caller's string, not a copy.
    const juce::String& id;
};

} // namespace

//==============================================================================
namespace ParameterLayout
{
namespace
{
/** The 53 parameters, in the order in which the host lists them. */
template <typename Description>
void describeParameters (Description& b)
{
    using namespace ParameterIDs;
    const auto time = ValueText::time;

    // Each call passes start, end, interval, skew, default and label, in that order. The call
    // order here is the order in which the host lists the parameters.
    b.addFloat (metal, 2, "Metal", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
    b.addFloat (drive, 1, "Drive", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
    b.addFloat (push, 2, "Push", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
    b.addFloat (level, 1, "Gain", -40.0f, 12.0f, 1.0f, 1.0f, 0.0f, "dB");
    b.addFloat (samplePitch, 1, "Sample - Pitch", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, "st");
    b.addFloat (sampleFine, 1, "Sample - Fine", -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, "");
    b.addFloat (sampleStart, 1, "Sample - Start", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
    // The only sample parameter whose default is not 0: the length starts at its full 100.
    b.addFloat (sampleLength, 1, "Sample - Length", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "");
    b.addFloat (sampleIn, 1, "Sample - In", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
    b.addFloat (sampleOut, 1, "Sample - Out", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
    b.addFloat (sampleLoop, 1, "Sample - Loop", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
    // A skew below 1 gives more of the control's travel to short times. With skew 0.42, the middle
    // of the travel is 8000 × 0.5^(1/0.42), about 1535 ms.
    b.addFloat (sampleGlide, 1, "Sample - Glide", 0.0f, 8000.0f, 1.0f, 0.42f, 0.0f, "ms", time);
    b.addFloat (envelopeShape, 1, "Envelope Shape", -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");

    // With skew 0.4, the middle of the travel is 10000 × 0.5^2.5, about 1768 ms.
    b.addFloat (envelopeVolumeAttack, 1, "Envelope - Volume - Attack", 0.0f, 10000.0f, 0.01f, 0.4f, 5.0f, "ms", time);
    b.addFloat (envelopeVolumeHold, 1, "Envelope - Volume - Hold", 0.0f, 10000.0f, 0.01f, 0.4f, 20.0f, "ms", time);
    b.addFloat (envelopeVolumeDecay, 1, "Envelope - Volume - Decay", 0.0f, 10000.0f, 0.01f, 0.4f, 3000.0f, "ms", time);
    b.addFloat (envelopeVolumeSustain, 1, "Envelope - Volume - Sustain", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, "");
    b.addFloat (envelopeVolumeRelease, 1, "Envelope - Volume - Release", 0.01f, 10000.0f, 0.01f, 0.4f, 200.0f, "ms", time);
    b.addFloat (envelopeVolumeVelocity, 1, "Envelope - Volume - Velocity", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "");
    b.addFloat (envelopeVolumeAmount, 1, "Envelope - Volume - Amount", 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "");
    b.addFloat (envelopeVolumeAttackCurve, 1, "Envelope - Volume - Attack - Curve", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "");
    b.addFloat (envelopeVolumeDecayCurve, 1, "Envelope - Volume - Decay - Curve", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "");
    b.addFloat (envelopeVolumeReleaseCurve, 1, "Envelope - Volume - Release - Curve", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "");

    b.addFloat (envelopePitchAttack, 1, "Envelope - Pitch - Attack", 0.0f, 10000.0f, 0.01f, 0.4f, 5.0f, "ms", time);
    b.addFloat (envelopePitchHold, 1, "Envelope - Pitch - Hold", 0.0f, 10000.0f, 0.01f, 0.4f, 0.0f, "ms", time);
    b.addFloat (envelopePitchDecay, 1, "Envelope - Pitch - Decay", 0.0f, 10000.0f, 0.01f, 0.4f, 20.0f, "ms", time);
    b.addFloat (envelopePitchSustain, 1, "Envelope - Pitch - Sustain", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, "");
    b.addFloat (envelopePitchRelease, 1, "Envelope - Pitch - Release", 0.01f, 10000.0f, 0.01f, 0.4f, 10.0f, "ms", time);
    b.addFloat (envelopePitchVelocity, 1, "Envelope - Pitch - Velocity", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "");
    // Unlike the volume amount (0..100), the pitch and filter amounts are bipolar.
    b.addFloat (envelopePitchAmount, 1, "Envelope - Pitch - Amount", -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, "");
    b.addFloat (envelopePitchAttackCurve, 1, "Envelope - Pitch - Attack - Curve", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "");
    b.addFloat (envelopePitchDecayCurve, 1, "Envelope - Pitch - Decay - Curve", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "");
    b.addFloat (envelopePitchReleaseCurve, 1, "Envelope - Pitch - Release - Curve", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "");

    b.addFloat (envelopeFilterAttack, 1, "Envelope - Filter - Attack", 0.0f, 10000.0f, 0.01f, 0.4f, 100.0f, "ms", time);
    b.addFloat (envelopeFilterHold, 1, "Envelope - Filter - Hold", 0.0f, 10000.0f, 0.01f, 0.4f, 20.0f, "ms", time);
    b.addFloat (envelopeFilterDecay, 1, "Envelope - Filter - Decay", 0.0f, 10000.0f, 0.01f, 0.4f, 500.0f, "ms", time);
    b.addFloat (envelopeFilterSustain, 1, "Envelope - Filter - Sustain", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, "");
    b.addFloat (envelopeFilterRelease, 1, "Envelope - Filter - Release", 0.01f, 10000.0f, 0.01f, 0.4f, 100.0f, "ms", time);
    b.addFloat (envelopeFilterVelocity, 1, "Envelope - Filter - Velocity", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "");
    b.addFloat (envelopeFilterAmount, 1, "Envelope - Filter - Amount", -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, "");
    b.addFloat (envelopeFilterAttackCurve, 1, "Envelope - Filter - Attack - Curve", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "");
    b.addFloat (envelopeFilterDecayCurve, 1, "Envelope - Filter - Decay - Curve", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "");
    b.addFloat (envelopeFilterReleaseCurve, 1, "Envelope - Filter - Release - Curve", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "");

    b.addChoice (widthMode, "Width - Mode", { "Mode I", "Mode II", "Mode III" });
    b.addFloat (widthWidth, 1, "Width - Width", -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
    b.addFloat (widthTone, 1, "Width - Tone", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "%");
    b.addFloat (noiseWidth, 1, "Noise - Width", 0.1f, 2.5f, 0.01f, 1.0f, 2.1f, "");
    b.addFloat (noiseAmount, 1, "Noise - Amount", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "");
    b.addFloat (noiseFrequency, 1, "Noise - Frequency", 300.0f, 18000.0f, 0.1f, 1.0f, 2200.0f, "Hz");
    // The names come from filterTypeNames, so the choice index is the filter type's index.
    b.addChoice (filterType, "Filter - Type", getFilterTypeNames());
    // The default sits at the top of the range. With skew 0.4, the middle of the travel is 20 +
    // 19980 × 0.5^2.5, about 3552 Hz.
    b.addFloat (filterCutoff, 1, "Filter - Cutoff", 20.0f, 20000.0f, 0.1f, 0.4f, 20000.0f, "Hz", ValueText::frequency);
    b.addFloat (filterResonance, 1, "Filter - Resonance", 0.707f, 3.5f, 0.01f, 1.0f, 0.707f, "");
    b.addBool (filterKeytrack, "Filter - Keytrack");
}
} // namespace

void addParameters (juce::AudioProcessorValueTreeState& tree)
{
    Builder builder (tree);
    describeParameters (builder);
}

// Runs through all 53 descriptions on every call and does not cache anything.
float getDefaultValue (const juce::String& parameterID)
{
    DefaultReader reader (parameterID);
    describeParameters (reader);
    jassert (reader.value.has_value()); // not a parameter of the instrument
    // For an unknown ID this asserts in debug builds and returns 0 otherwise.
    return reader.value.value_or (0.0f);
}

juce::StringArray getFilterTypeNames()
{
    return juce::StringArray (filterTypeNames, numFilterTypes);
}

bool isListened (const juce::String& parameterID)
{
    using namespace ParameterIDs;

    // Only these nine IDs return false. Any other string, including one that is not a parameter,
    // returns true.
    for (const auto* curve : { &envelopeVolumeAttackCurve, &envelopeVolumeDecayCurve, &envelopeVolumeReleaseCurve,
                               &envelopePitchAttackCurve, &envelopePitchDecayCurve, &envelopePitchReleaseCurve,
                               &envelopeFilterAttackCurve, &envelopeFilterDecayCurve, &envelopeFilterReleaseCurve })
        if (parameterID == *curve)
            return false;

    return true;
}

} // namespace ParameterLayout

//==============================================================================
juce::String formatFixedRoundingHalfUp (double value, int decimals)
{
    // NaN and infinities are left to juce::String's own text.
    if (! std::isfinite (value))
        return juce::String (value);

    // Clamps decimals to 0..9, so that the scale fits exactly in both a double and an int64.
    decimals = juce::jlimit (0, 9, decimals);
    const auto scale = std::pow (10.0, decimals);

    // A float times a power of ten up to 10^9 is exact in double, so the tie is the value's own.
    const auto units = std::floor (std::abs (value) * scale + 0.5);

    // Beyond about 2^53, a double no longer holds every integer, so such magnitudes fall back to
    // JUCE's formatting.
    if (units >= 9.0e15)
        return juce::String (value, decimals);

    // Example: 1.25 with one decimal gives a scale of 10 and units of floor(12.5 + 0.5) = 13,
    // which reads "1" then "." then "3".
    const auto scaled = (juce::int64) units;
    const auto divisor = (juce::int64) scale;

    juce::String text;

    // The sign is written only when something nonzero survives rounding, so -0.04 with one decimal
    // reads "0.0" rather than "-0.0".
    if (value < 0.0 && scaled != 0)
        text << "-";

    text << juce::String (scaled / divisor);

    if (decimals > 0)
        text << "." << juce::String (scaled % divisor).paddedLeft ('0', decimals);

    return text;
}

juce::String formatTimeValue (float milliseconds, int)
{
    // The switch to seconds is decided on the unrounded value. For example, 1250 ms becomes 1.25
    // and reads "1.3 s".
    if (milliseconds >= 1000.0f)
        return formatFixedRoundingHalfUp (milliseconds / 1000.0f, 1) + " s";

    return formatFixedRoundingHalfUp (milliseconds, 2) + " ms";
}

juce::String formatFrequencyValue (float hertz, int)
{
    // For example, 2200 Hz reads "2.2 kHz" and 440 Hz reads "440.0 Hz".
    if (hertz >= 1000.0f)
        return formatFixedRoundingHalfUp (hertz / 1000.0f, 1) + " kHz";

    return formatFixedRoundingHalfUp (hertz, 1) + " Hz";
}

float timeValueFromText (const juce::String& text)
{
    // "1.5 s" gives 1500, while "250.00 ms" and a bare "250" both give 250.
    return valueFromText (text, "s", 1000.0f);
}

float frequencyValueFromText (const juce::String& text)
{
    // "2.0 kHz" and the shorter "2k" both give 2000, while "440.0 Hz" stays 440.
    return valueFromText (text, "khz", 1000.0f, "k");
}
