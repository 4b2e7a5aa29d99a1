/*
 * Checks the parameter layout that the processor shows a host against a table of expected rows,
 * then checks the helpers that turn time and frequency values into text and back. ParameterRow
 * uses one test index for both the table and processor.getParameters(), so the table order must
 * match the host's order. Each row test checks the ID, name, label, concrete class, range and
 * default, and then checks that a host change marks the preset modified only for listened
 * parameters. The text tests call the formatters directly, and parse through getValueForText or
 * the two free readers.
 */
#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

namespace
{
// Picks the JUCE parameter class that a row's parameter must be, checked by dynamic_cast in
// MatchesTheLayout.
enum class Kind
{
    floating,
    choice,
    boolean
};

// One parameter as the host should see it, with each field compared against a getter of the
// RangedAudioParameter at the same index.
struct Row
{
    const char* id;
    // Compared with getVersionHint(), so a row expecting 2 fails if the layout registers that
    // parameter with another hint.
    int version;
    Kind kind;
    const char* name;
    // start, end, interval and skew are compared exactly, so each literal must be the same float
    // the layout uses, e.g. 0.707f for the resonance start. defaultValue is compared within 1e-3
    // after denormalising.
    float start, end, interval, skew, defaultValue;
    const char* label;
    // Exact getCurrentValueAsText() of a freshly built processor, e.g. a decay default of 3000 ms
    // reads "3.0 s" because it is at least one second.
    const char* defaultText;
    // Whether a host change must mark the current preset modified and whether
    // ParameterLayout::isListened reports the ID; only the curve rows are false.
    bool listened;
};

// Short alias so that each table row fits on one line.
constexpr auto F = Kind::floating;

// The host's view of the instrument, in the order in which it lists the parameters.
const Row rows[] {
    { "paramMetal", 2, F, "Metal", 0, 100, 0.1f, 1, 0, "%", "0.0", true },
    { "paramDrive", 1, F, "Drive", 0, 100, 0.1f, 1, 0, "%", "0.0", true },
    { "paramPush", 2, F, "Push", 0, 100, 0.1f, 1, 0, "%", "0.0", true },
    { "paramLevel", 1, F, "Gain", -40, 12, 1, 1, 0, "dB", "0", true },
    { "paramSamplePitch", 1, F, "Sample - Pitch", -12, 12, 0.1f, 1, 0, "st", "0.0", true },
    { "paramSampleFine", 1, F, "Sample - Fine", -100, 100, 1, 1, 0, "", "0", true },
    { "paramSampleStart", 1, F, "Sample - Start", 0, 100, 0.1f, 1, 0, "%", "0.0", true },
    { "paramSampleLength", 1, F, "Sample - Length", 0, 100, 0.1f, 1, 100, "", "100.0", true },
    { "paramSampleIn", 1, F, "Sample - In", 0, 100, 0.1f, 1, 0, "%", "0.0", true },
    { "paramSampleOut", 1, F, "Sample - Out", 0, 100, 0.1f, 1, 0, "%", "0.0", true },
    { "paramSampleLoop", 1, F, "Sample - Loop", 0, 100, 0.1f, 1, 0, "%", "0.0", true },
    { "paramSampleGlide", 1, F, "Sample - Glide", 0, 8000, 1, 0.42f, 0, "ms", "0.00 ms", true },
    { "paramEnvelopeShape", 1, F, "Envelope Shape", -100, 100, 0.1f, 1, 0, "%", "0.0", true },
    { "paramEnvelopeVolumeAttack", 1, F, "Envelope - Volume - Attack", 0, 10000, 0.01f, 0.4f, 5, "ms", "5.00 ms", true },
    { "paramEnvelopeVolumeHold", 1, F, "Envelope - Volume - Hold", 0, 10000, 0.01f, 0.4f, 20, "ms", "20.00 ms", true },
    { "paramEnvelopeVolumeDecay", 1, F, "Envelope - Volume - Decay", 0, 10000, 0.01f, 0.4f, 3000, "ms", "3.0 s", true },
    { "paramEnvelopeVolumeSustain", 1, F, "Envelope - Volume - Sustain", 0, 1, 0.01f, 1, 0, "", "0.00", true },
    { "paramEnvelopeVolumeRelease", 1, F, "Envelope - Volume - Release", 0.01f, 10000, 0.01f, 0.4f, 200, "ms", "200.00 ms", true },
    { "paramEnvelopeVolumeVelocity", 1, F, "Envelope - Volume - Velocity", 0, 100, 1, 1, 0, "", "0", true },
    { "paramEnvelopeVolumeAmount", 1, F, "Envelope - Volume - Amount", 0, 100, 1, 1, 100, "", "100", true },
    { "paramEnvelopeVolumeAttackCurve", 1, F, "Envelope - Volume - Attack - Curve", 0, 1, 0.01f, 1, 0.5f, "", "0.50", false },
    { "paramEnvelopeVolumeDecayCurve", 1, F, "Envelope - Volume - Decay - Curve", 0, 1, 0.01f, 1, 0.5f, "", "0.50", false },
    { "paramEnvelopeVolumeReleaseCurve", 1, F, "Envelope - Volume - Release - Curve", 0, 1, 0.01f, 1, 0.5f, "", "0.50", false },
    { "paramEnvelopePitchAttack", 1, F, "Envelope - Pitch - Attack", 0, 10000, 0.01f, 0.4f, 5, "ms", "5.00 ms", true },
    { "paramEnvelopePitchHold", 1, F, "Envelope - Pitch - Hold", 0, 10000, 0.01f, 0.4f, 0, "ms", "0.00 ms", true },
    { "paramEnvelopePitchDecay", 1, F, "Envelope - Pitch - Decay", 0, 10000, 0.01f, 0.4f, 20, "ms", "20.00 ms", true },
    { "paramEnvelopePitchSustain", 1, F, "Envelope - Pitch - Sustain", 0, 1, 0.01f, 1, 0, "", "0.00", true },
    { "paramEnvelopePitchRelease", 1, F, "Envelope - Pitch - Release", 0.01f, 10000, 0.01f, 0.4f, 10, "ms", "10.00 ms", true },
    { "paramEnvelopePitchVelocity", 1, F, "Envelope - Pitch - Velocity", 0, 100, 1, 1, 0, "", "0", true },
    { "paramEnvelopePitchAmount", 1, F, "Envelope - Pitch - Amount", -100, 100, 1, 1, 0, "", "0", true },
    { "paramEnvelopePitchAttackCurve", 1, F, "Envelope - Pitch - Attack - Curve", 0, 1, 0.01f, 1, 0.5f, "", "0.50", false },
    { "paramEnvelopePitchDecayCurve", 1, F, "Envelope - Pitch - Decay - Curve", 0, 1, 0.01f, 1, 0.5f, "", "0.50", false },
    { "paramEnvelopePitchReleaseCurve", 1, F, "Envelope - Pitch - Release - Curve", 0, 1, 0.01f, 1, 0.5f, "", "0.50", false },
    { "paramEnvelopeFilterAttack", 1, F, "Envelope - Filter - Attack", 0, 10000, 0.01f, 0.4f, 100, "ms", "100.00 ms", true },
    { "paramEnvelopeFilterHold", 1, F, "Envelope - Filter - Hold", 0, 10000, 0.01f, 0.4f, 20, "ms", "20.00 ms", true },
    { "paramEnvelopeFilterDecay", 1, F, "Envelope - Filter - Decay", 0, 10000, 0.01f, 0.4f, 500, "ms", "500.00 ms", true },
    { "paramEnvelopeFilterSustain", 1, F, "Envelope - Filter - Sustain", 0, 1, 0.01f, 1, 0, "", "0.00", true },
    { "paramEnvelopeFilterRelease", 1, F, "Envelope - Filter - Release", 0.01f, 10000, 0.01f, 0.4f, 100, "ms", "100.00 ms", true },
    { "paramEnvelopeFilterVelocity", 1, F, "Envelope - Filter - Velocity", 0, 100, 1, 1, 0, "", "0", true },
    { "paramEnvelopeFilterAmount", 1, F, "Envelope - Filter - Amount", -100, 100, 1, 1, 0, "", "0", true },
    { "paramEnvelopeFilterAttackCurve", 1, F, "Envelope - Filter - Attack - Curve", 0, 1, 0.01f, 1, 0.5f, "", "0.50", false },
    { "paramEnvelopeFilterDecayCurve", 1, F, "Envelope - Filter - Decay - Curve", 0, 1, 0.01f, 1, 0.5f, "", "0.50", false },
    { "paramEnvelopeFilterReleaseCurve", 1, F, "Envelope - Filter - Release - Curve", 0, 1, 0.01f, 1, 0.5f, "", "0.50", false },
    { "paramWidthMode", 1, Kind::choice, "Width - Mode", 0, 2, 1, 1, 0, "", "Mode I", true },
    { "paramWidthWidth", 1, F, "Width - Width", -100, 100, 0.1f, 1, 0, "%", "0.0", true },
    { "paramWidthTone", 1, F, "Width - Tone", 0, 100, 0.1f, 1, 50, "%", "50.0", true },
    { "paramNoiseWidth", 1, F, "Noise - Width", 0.1f, 2.5f, 0.01f, 1, 2.1f, "", "2.10", true },
    { "paramNoiseAmount", 1, F, "Noise - Amount", 0, 100, 0.1f, 1, 0, "", "0.0", true },
    { "paramNoiseFrequency", 1, F, "Noise - Frequency", 300, 18000, 0.1f, 1, 2200, "Hz", "2200.0", true },
    { "paramFilterType", 1, Kind::choice, "Filter - Type", 0, 5, 1, 1, 0, "", "LP12", true },
    { "paramFilterCutoff", 1, F, "Filter - Cutoff", 20, 20000, 0.1f, 0.4f, 20000, "Hz", "20.0 kHz", true },
    { "paramFilterResonance", 1, F, "Filter - Resonance", 0.707f, 3.5f, 0.01f, 1, 0.707f, "", "0.71", true },
    { "paramFilterKeytrack", 1, Kind::boolean, "Filter - Keytrack", 0, 1, 1, 1, 0, "", "Off", true },
};

// Fixture whose int parameter indexes both rows and processor.getParameters(), so row i must
// describe the host's i-th parameter.
class ParameterRow : public ::testing::TestWithParam<int>
{
protected:
    // GetParam() runs from 0 up to the table size, as set by the instantiation below.
    const Row& row() const { return rows[GetParam()]; }

    juce::RangedAudioParameter& parameter()
    {
        // getParameters() returns base-class pointers, and the cast reaches paramID,
        // getVersionHint and the normalisable range.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[GetParam()]);
        EXPECT_NE (ranged, nullptr);
        return *ranged;
    }

    // gtest builds a new fixture for each test, so every row starts from defaults with an
    // unmodified preset.
    VornalisHalvorandAudioProcessor processor;
};
} // namespace

// The host's parameter count must equal the table size, so a parameter added or removed without a
// new row fails here.
TEST (ParameterLayout, TheHostSeesFiftyThreeParametersAndTheNamedStateTree)
{
    VornalisHalvorandAudioProcessor processor;
    EXPECT_EQ (processor.getParameters().size(), (int) std::size (rows));
    // The root ValueTree type of the parameter tree must be exactly this identifier.
    EXPECT_EQ (processor.getParameterTree().state.getType().toString(), "vornalis_brolk");
}

TEST_P (ParameterRow, MatchesTheLayout)
{
    const auto& expected = row();
    auto& p = parameter();

    EXPECT_EQ (p.paramID, expected.id);
    EXPECT_EQ (p.getVersionHint(), expected.version);
    // A limit of 100 characters is longer than every expected name, so no name is truncated before
    // the comparison.
    EXPECT_EQ (p.getName (100), expected.name);
    EXPECT_EQ (p.getLabel(), expected.label);
    // Every row must be a generic, automatable, non-meta parameter; the table has no column for
    // these because they never vary.
    EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::genericParameter);
    EXPECT_TRUE (p.isAutomatable());
    EXPECT_FALSE (p.isMetaParameter());

    // clang-format off
    switch (expected.kind)
    {
        // A choice or switch built as a float parameter, or the reverse, fails here even when its
        // range matches.
        case Kind::floating: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&p), nullptr); break;
        case Kind::choice:   EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (&p), nullptr); break;
        case Kind::boolean:  EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&p), nullptr); break;
    }
    // clang-format on

    const auto& range = p.getNormalisableRange();
    EXPECT_EQ (range.start, expected.start);
    EXPECT_EQ (range.end, expected.end);
    EXPECT_EQ (range.interval, expected.interval);
    EXPECT_EQ (range.skew, expected.skew);
    // Skew applies from start to end and not mirrored around the centre.
    EXPECT_FALSE (range.symmetricSkew);

    // getDefaultValue() is normalised, and the range turns it back into a plain value, e.g. cutoff
    // 1.0 becomes 20000 Hz.
    EXPECT_NEAR (range.convertFrom0to1 (p.getDefaultValue()), expected.defaultValue, 1.0e-3f);
    // The current value must equal the default, so construction leaves each parameter at its
    // default.
    EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), expected.defaultValue, 1.0e-3f);
    // e.g. a choice at index 0 reads "Mode I" or "LP12", and the switch reads "Off".
    EXPECT_EQ (p.getCurrentValueAsText(), expected.defaultText);
}

// Checks the dispatcher from both sides: the preset manager's modified flag after a change, and
// the layout's own isListened list.
TEST_P (ParameterRow, OnlyListenedParametersReachTheDispatcher)
{
    auto& presets = processor.getPresetManager();
    auto& p = parameter();
    // ASSERT stops the test if a fresh processor already reports a modification, which would make
    // the check below meaningless.
    ASSERT_FALSE (presets.isCurrentPresetModified());

    // Moves the parameter to the normalised end farthest from its default so that the value surely
    // changes, e.g. cutoff at 1.0 goes to 0.0 and keytrack at 0.0 goes to 1.0.
    p.setValueNotifyingHost (p.getDefaultValue() > 0.5f ? 0.0f : 1.0f);

    EXPECT_EQ (presets.isCurrentPresetModified(), row().listened);
    EXPECT_EQ (ParameterLayout::isListened (row().id), row().listened);
}

// One test per row, named by the row's parameter ID so that a failure names the parameter.
INSTANTIATE_TEST_SUITE_P (AllRows, ParameterRow, ::testing::Range (0, (int) std::size (rows)),
                          [] (const ::testing::TestParamInfo<int>& row) { return std::string (rows[row.param].id); });

//==============================================================================
namespace
{
// A plain value and the exact text a formatter must give for it.
struct TextCase
{
    float value;
    const char* text;
};

// Lets gtest print a failing case as "value -> text".
std::ostream& operator<< (std::ostream& os, const TextCase& c) { return os << c.value << " -> " << c.text; }

class TimeText : public ::testing::TestWithParam<TextCase>
{};
class FrequencyText : public ::testing::TestWithParam<TextCase>
{};
} // namespace

// Below 1000 the text is milliseconds with two decimals, otherwise seconds with one. The cases
// show that 999.996 stays in ms and rounds to "1000.00 ms", and that 1250 rounds its tie up to
// "1.3 s".
TEST_P (TimeText, IsMillisecondsBelowOneSecondThenSeconds)
{
    EXPECT_EQ (formatTimeValue (GetParam().value, 0), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, TimeText, ::testing::Values (
    TextCase { 5.0f, "5.00 ms" },
    TextCase { 0.01f, "0.01 ms" },
    TextCase { 0.0f, "0.00 ms" },
    TextCase { 0.125f, "0.13 ms" },    // a binary tie rounds up, not to even
    TextCase { 999.996f, "1000.00 ms" }, // the unit follows the value, the rounding comes after
    TextCase { 1000.0f, "1.0 s" },
    TextCase { 1250.0f, "1.3 s" },
    TextCase { 2250.0f, "2.3 s" },
    TextCase { 1500.0f, "1.5 s" },
    TextCase { 10000.0f, "10.0 s" }),
    [] (const auto& row) { return brolk::test::numberName (row.param.value) + "Milliseconds"; });
// clang-format on

TEST_P (FrequencyText, IsHertzBelowOneKilohertzThenKilohertz)
{
    // Same rule in hertz: 999.96 stays in Hz and reads "1000.0 Hz", while 1000 and above switch to
    // kHz with one decimal.
    EXPECT_EQ (formatFrequencyValue (GetParam().value, 0), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, FrequencyText, ::testing::Values (
    TextCase { 440.0f, "440.0 Hz" },
    TextCase { 20.0f, "20.0 Hz" },
    TextCase { 20.25f, "20.3 Hz" },
    TextCase { 999.96f, "1000.0 Hz" },
    TextCase { 1000.0f, "1.0 kHz" },
    TextCase { 1250.0f, "1.3 kHz" },
    TextCase { 20000.0f, "20.0 kHz" }),
    [] (const auto& row) { return brolk::test::numberName (row.param.value) + "Hertz"; });
// clang-format on

TEST (ParameterText, FixedTextRoundsTheMagnitudeHalfUp)
{
    // The magnitude is rounded and the sign applied after, so -1.25 gives "-1.3". A negative value
    // that rounds to zero loses its minus sign, as in "0.00".
    EXPECT_EQ (formatFixedRoundingHalfUp (-1.25, 1), "-1.3");
    EXPECT_EQ (formatFixedRoundingHalfUp (-0.001, 2), "0.00");
    EXPECT_EQ (formatFixedRoundingHalfUp (2.5, 0), "3");
    // Trailing zeros are kept to the requested decimals, and large values stay in fixed notation,
    // as 123456.8 shows.
    EXPECT_EQ (formatFixedRoundingHalfUp (0.05, 3), "0.050");
    EXPECT_EQ (formatFixedRoundingHalfUp (123456.789, 1), "123456.8");
}

//==============================================================================
namespace
{
// name labels the case through RowName, id points at a ParameterIDs string, and value is the
// expected plain value after parsing.
struct ParseCase
{
    const char* name;
    const juce::String* id;
    const char* text;
    float value;
};

// Prints the ID and the quoted text when a case fails.
std::ostream& operator<< (std::ostream& os, const ParseCase& c) { return os << *c.id << " \"" << c.text << "\""; }

class TextToValue : public ::testing::TestWithParam<ParseCase>
{};
} // namespace

TEST_P (TextToValue, ReadsTheParametersOwnTexts)
{
    VornalisHalvorandAudioProcessor processor;
    // Looks up by ID so that these cases do not depend on layout order; ASSERT stops before any
    // dereference if the ID is absent.
    auto* p = processor.getParameterTree().getParameter (*GetParam().id);
    ASSERT_NE (p, nullptr);

    // getValueForText gives a normalised value, which is denormalised before comparing. The
    // tolerance scales with the value, e.g. 10000 allows 0.1001 and 0 allows 0.0001.
    EXPECT_NEAR (p->convertFrom0to1 (p->getValueForText (GetParam().text)), GetParam().value, GetParam().value * 1.0e-5f + 1.0e-4f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, TextToValue, ::testing::Values (
    ParseCase { "DecayInSeconds", &ParameterIDs::envelopeVolumeDecay, "1.5 s", 1500.0f },
    ParseCase { "DecayInSecondsWithoutASpace", &ParameterIDs::envelopeVolumeDecay, "1.5s", 1500.0f },
    ParseCase { "DecayInMilliseconds", &ParameterIDs::envelopeVolumeDecay, "250.00 ms", 250.0f },
    ParseCase { "DecayAsABareNumber", &ParameterIDs::envelopeVolumeDecay, "250", 250.0f },
    ParseCase { "AttackInMilliseconds", &ParameterIDs::envelopeVolumeAttack, "5.00 ms", 5.0f },
    ParseCase { "ReleaseInSeconds", &ParameterIDs::envelopePitchRelease, "10.0 s", 10000.0f },
    ParseCase { "ReleaseBeyondItsRange", &ParameterIDs::envelopePitchRelease, "20 s", 10000.0f }, // clamped to the range
    ParseCase { "GlideWithACapitalUnit", &ParameterIDs::sampleGlide, "2 S", 2000.0f },
    ParseCase { "CutoffInKilohertz", &ParameterIDs::filterCutoff, "2.0 kHz", 2000.0f },
    ParseCase { "CutoffWithAK", &ParameterIDs::filterCutoff, "2k", 2000.0f },
    ParseCase { "CutoffInHertz", &ParameterIDs::filterCutoff, "440.0 Hz", 440.0f },
    ParseCase { "CutoffAsABareNumber", &ParameterIDs::filterCutoff, "440", 440.0f },
    ParseCase { "NegativeGain", &ParameterIDs::level, "-6", -6.0f },
    ParseCase { "GainWithItsUnit", &ParameterIDs::level, "-6 dB", -6.0f },
    ParseCase { "GainWithAnExponentBeyondAnInt", &ParameterIDs::level, "1e39000000000", 0.0f },
    ParseCase { "NoiseFrequencyAsABareNumber", &ParameterIDs::noiseFrequency, "5000", 5000.0f }),
    brolk::test::RowName());
// clang-format on

TEST (TextToValue, EveryTimeAndFrequencyTextReadsBackToItsValue)
{
    // Round trip: every covered parameter's own text at several positions must parse back to its
    // value within the precision that the text shows.
    VornalisHalvorandAudioProcessor processor;

    for (auto* parameter : processor.getParameters())
    {
        auto& p = *dynamic_cast<juce::RangedAudioParameter*> (parameter);

        // Covers the parameters labelled "ms" and the filter cutoff; other Hz parameters such as
        // noise frequency are skipped.
        if (p.getLabel() != "ms" && p.paramID != ParameterIDs::filterCutoff)
            continue;

        // Spread over the normalised range, including both ends.
        for (const auto proportion : { 0.0f, 0.1f, 0.33f, 0.5f, 0.77f, 1.0f })
        {
            const auto value = p.convertFrom0to1 (proportion);
            const auto text = p.getText (proportion, 0);
            const auto back = p.convertFrom0to1 (p.getValueForText (text));

            // The text holds 2 decimals in ms, or 1 in s, Hz and kHz.
            const auto inThousands = text.endsWith (" s") || text.endsWith ("kHz");
            // Half of the last shown digit: 0.005 for two decimals in ms, 0.05 for one in Hz, and
            // 0.05 s or 0.05 kHz, i.e. 50 in plain units. The 1.001 factor allows float error on
            // an exact half.
            const auto resolution = text.endsWith (" ms") ? 0.005f : (inThousands ? 50.0f : 0.05f);
            EXPECT_NEAR (back, value, resolution * 1.001f) << p.paramID << " " << text;
        }
    }
}

// Both readers must give 0 for text with no number, text of only a unit, and numbers beyond double
// range.
TEST (TextToValue, TextWithoutANumberReadsAsZero)
{
    // A number beyond a double is no number either (JUCE's own reader overflows an int on the
    // exponent of the last).
    for (const auto* text : { "", "  ", "s", "ms", "kHz", "abc", "-", "1e400", "1e39000000000 ms" })
    {
        EXPECT_EQ (timeValueFromText (text), 0.0f) << text;
        EXPECT_EQ (frequencyValueFromText (text), 0.0f) << text;
    }
}
