/*
 * Checks that the processor's parameterChanged dispatcher carries each parameter value, converted
 * to the engine's units, into the settings it drives and into no others. settings() lists a named
 * reader for every sampler, envelope, effect, region and display value the dispatcher writes, and
 * snapshot() reads them all in that fixed order, so two snapshots line up entry by entry.
 * Parameterized rows push one plain value through parameterChanged and read back one named
 * setting. Further tests cover loop and glide switching, clamping of choice indices, a fresh
 * instance matching its defaults, dispatch without allocation, and dispatch that never waits on
 * the synthesisers' rendering locks.
 */
#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <thread>

namespace
{
using Reading = std::function<float (VornalisHalvorandAudioProcessor&)>;

// clang-format off
SamplerEngine& sampler (VornalisHalvorandAudioProcessor& p)       { return p.getEngine().getSamplerEngine(); }
// Short paths into the sampler settings and the erosion stage, so that the reader table stays one
// line per setting.
const SamplerEngine::Settings& settings (VornalisHalvorandAudioProcessor& p) { return sampler (p).getSettings(); }
halvorand::ErosionProcessor& erosion (VornalisHalvorandAudioProcessor& p) { return p.getEngine().getNoise().getErosion(); }
// clang-format on

/** Every setting that the dispatcher writes, by name. */
std::vector<std::pair<std::string, Reading>> settings()
{
    // Names must be unique, since setting() returns the first match; the order here fixes the
    // order of every snapshot.
    std::vector<std::pair<std::string, Reading>> all {
        { "metal", [] (auto& p) { return settings (p).metalAmount.load(); } },
        { "drive", [] (auto& p) { return p.getEngine().getHeat().getDrive(); } },
        { "push", [] (auto& p) { return p.getEngine().getPush().getPush(); } },
        { "gain", [] (auto& p) { return p.getEngine().getOutputGain().getGainDecibels(); } },
        { "pitch", [] (auto& p) { return settings (p).pitch.load(); } },
        { "fine", [] (auto& p) { return settings (p).fine.load(); } },
        { "loop on", [] (auto& p) { return (float) settings (p).loopOn.load(); } },
        { "glide on", [] (auto& p) { return (float) settings (p).glideOn.load(); } },
        { "glide time", [] (auto& p) { return settings (p).glideTime.load(); } },
        { "time scale", [] (auto& p) { return settings (p).timeScale.load(); } },
        { "hold scale", [] (auto& p) { return settings (p).holdScale.load(); } },
        { "width mode", [] (auto& p) { return (float) p.getEngine().getWidth().getStereoizer().getMode(); } },
        { "width", [] (auto& p) { return p.getEngine().getWidth().getWidth(); } },
        { "tone", [] (auto& p) { return p.getEngine().getWidth().getStereoizer().getTone(); } },
        { "noise q", [] (auto& p) { return erosion (p).getQ(); } },
        { "noise designed q", [] (auto& p) { return erosion (p).getFilterQ(); } },
        { "noise depth", [] (auto& p) { return erosion (p).getDepth(); } },
        { "noise frequency", [] (auto& p) { return erosion (p).getFrequency(); } },
        { "noise designed frequency", [] (auto& p) { return erosion (p).getFilterFrequency(); } },
        { "filter type", [] (auto& p) { return settings (p).filterType.load(); } },
        { "filter block type", [] (auto& p) { return (float) p.getEngine().getFilter().getType(); } },
        { "cutoff", [] (auto& p) { return settings (p).cutoff.load(); } },
        { "filter block cutoff", [] (auto& p) { return p.getEngine().getFilter().getCutoff(); } },
        { "resonance", [] (auto& p) { return settings (p).resonance.load(); } },
        { "filter block resonance", [] (auto& p) { return p.getEngine().getFilter().getResonance(); } },
        { "keytrack", [] (auto& p) { return (float) settings (p).keytrack.load(); } },
        { "region start", [] (auto& p) { return sampler (p).getSound().getRegion().start; } },
        { "region length", [] (auto& p) { return (float) sampler (p).getSound().getRegion().length; } },
        { "region fade in", [] (auto& p) { return (float) sampler (p).getSound().getRegion().fadeIn; } },
        { "region fade out", [] (auto& p) { return (float) sampler (p).getSound().getRegion().fadeOut; } },
        { "region loop", [] (auto& p) { return (float) sampler (p).getSound().getRegion().loop; } },
        { "display cutoff", [] (auto& p) { return p.displayFilterCutoff.load(); } },
        { "display resonance", [] (auto& p) { return p.displayFilterResonance.load(); } },
        { "display type", [] (auto& p) { return (float) p.displayFilterType.load(); } },
        { "display noise frequency", [] (auto& p) { return p.displayNoiseFrequency.load(); } },
        { "display noise width", [] (auto& p) { return p.displayNoiseWidth.load(); } },
        { "display noise amount", [] (auto& p) { return p.displayNoiseAmount.load(); } },
    };

    using Envelope = SamplerEngine::EnvelopeSettings;
    // Member pointers to the three envelopes of the sampler settings; combined with the seven
    // field pointers below, they add 3 × 7 = 21 readers named like "volume attack".
    const std::pair<std::string, Envelope SamplerEngine::Settings::*> envelopes[] {
        { "volume", &SamplerEngine::Settings::volumeEnvelope },
        { "pitch", &SamplerEngine::Settings::pitchEnvelope },
        { "filter", &SamplerEngine::Settings::filterEnvelope },
    };

    for (const auto& [name, envelope] : envelopes)
    {
        const std::pair<std::string, std::atomic<float> Envelope::*> fields[] {
            // clang-format off
            { "attack", &Envelope::attack }, { "hold", &Envelope::hold }, { "decay", &Envelope::decay },
            { "sustain", &Envelope::sustain }, { "release", &Envelope::release },
            { "velocity", &Envelope::velocity }, { "amount", &Envelope::amount },
            // clang-format on
        };

        // The lambda copies envelope and field with init-captures because C++17 lambdas cannot
        // capture structured bindings. `.*` binds left to right, so the read is
        // (settings.*envelope).*field.
        for (const auto& [fieldName, field] : fields)
            all.emplace_back (name + " " + fieldName,
                              [envelope = envelope, field = field] (auto& p) { return (settings (p).*envelope.*field).load(); });
    }

    return all;
}

// settings() is rebuilt on each call, but always in the same order, so index i means the same
// setting in any two snapshots.
std::vector<std::pair<std::string, float>> snapshot (VornalisHalvorandAudioProcessor& processor)
{
    std::vector<std::pair<std::string, float>> values;

    for (const auto& [name, read] : settings())
        values.emplace_back (name, read (processor));

    return values;
}

// Linear search by name. An unknown name marks the test failed but lets it run on, handing back a
// reader that returns NaN; every later EXPECT on that NaN fails too.
Reading setting (const std::string& name)
{
    for (const auto& [settingName, read] : settings())
        if (settingName == name)
            return read;

    ADD_FAILURE() << "no setting " << name;
    return [] (auto&) { return std::numeric_limits<float>::quiet_NaN(); };
}

//==============================================================================
struct DispatchCase
{
    // Points at one of the ParameterIDs strings; the row printer and the test-name generator
    // dereference it, so it must never be null.
    const juce::String* id;
    float value;
    std::string setting;
    float expected;
    // Zero picks EXPECT_FLOAT_EQ, and any positive value picks EXPECT_NEAR with that bound.
    float tolerance = 0.0f; // 0: equal within 4 ulps
};

// gtest prints the row through this operator when a parameterized case fails.
std::ostream& operator<< (std::ostream& os, const DispatchCase& c)
{
    return os << *c.id << " " << c.value << " -> " << c.setting;
}

class Dispatch : public ::testing::TestWithParam<DispatchCase>
{};

/** The lock that juce::Synthesiser takes around rendering and note handling (it keeps it
    protected; a member pointer taken through a derived class reaches it). */
juce::CriticalSection& renderingLockOf (juce::Synthesiser& synthesiser)
{
    struct Access : juce::Synthesiser
    {
        // No Access object is ever made: the pointer to the protected lock is formed inside the
        // derived class, where access is allowed, and then applied to the plain Synthesiser passed
        // in.
        static juce::CriticalSection& of (juce::Synthesiser& s) { return s.*(&Access::lock); }
    };

    return Access::of (synthesiser);
}

namespace ID = ParameterIDs;
} // namespace

TEST_P (Dispatch, ScalesTheValueIntoTheEngine)
{
    VornalisHalvorandAudioProcessor processor;
    const auto& c = GetParam();

    // The dispatcher is called directly with plain values, and the rows expect unit conversion.
    // Percentages become fractions (start 25 → 0.25) and envelope milliseconds become seconds
    // (attack 250 → 0.25, release 0.01 → 0.00001). Choice values are truncated (filter type 4.99 →
    // 4, width mode 1.9 → 1), and width −100..100 maps to 0..100. For envelope shape, the middle
    // values 1.05 and 0.675 are the means of their ends (0.1 with 2.0, and 0.1 with 1.25).
    processor.parameterChanged (*c.id, c.value);

    // Only the noise-width rows at 2.5 give a bound (1e-6); every other row must match within 4
    // ulps.
    if (c.tolerance > 0.0f)
        EXPECT_NEAR (setting (c.setting) (processor), c.expected, c.tolerance);
    else
        EXPECT_FLOAT_EQ (setting (c.setting) (processor), c.expected);

    // Any dispatched change, even one that sets a value equal to its default, must mark the
    // current preset as modified.
    EXPECT_TRUE (processor.getPresetManager().isCurrentPresetModified());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Rows, Dispatch, ::testing::Values (
    DispatchCase { &ID::metal, 37.5f, "metal", 37.5f },
    DispatchCase { &ID::drive, 42.0f, "drive", 42.0f },
    DispatchCase { &ID::push, 63.0f, "push", 63.0f },
    DispatchCase { &ID::level, -40.0f, "gain", -40.0f },
    DispatchCase { &ID::samplePitch, -7.5f, "pitch", -7.5f },
    DispatchCase { &ID::sampleFine, 33.0f, "fine", 33.0f },
    DispatchCase { &ID::sampleGlide, 250.0f, "glide time", 250.0f },
    DispatchCase { &ID::sampleGlide, 250.0f, "glide on", 1.0f },
    DispatchCase { &ID::sampleStart, 25.0f, "region start", 0.25f },
    DispatchCase { &ID::sampleLength, 50.0f, "region length", 0.5f },
    DispatchCase { &ID::sampleIn, 10.0f, "region fade in", 0.1f },
    DispatchCase { &ID::sampleOut, 20.0f, "region fade out", 0.2f },
    DispatchCase { &ID::sampleLoop, 30.0f, "region loop", 0.3f },
    DispatchCase { &ID::sampleLoop, 10.0f, "loop on", 1.0f },
    DispatchCase { &ID::envelopeShape, -100.0f, "time scale", 0.1f },
    DispatchCase { &ID::envelopeShape, 0.0f, "time scale", 1.05f },
    DispatchCase { &ID::envelopeShape, 100.0f, "time scale", 2.0f },
    DispatchCase { &ID::envelopeShape, -100.0f, "hold scale", 0.1f },
    DispatchCase { &ID::envelopeShape, 0.0f, "hold scale", 0.675f },
    DispatchCase { &ID::envelopeShape, 100.0f, "hold scale", 1.25f },
    DispatchCase { &ID::envelopeVolumeAttack, 250.0f, "volume attack", 0.25f },
    DispatchCase { &ID::envelopeVolumeHold, 1500.0f, "volume hold", 1.5f },
    DispatchCase { &ID::envelopeVolumeDecay, 10000.0f, "volume decay", 10.0f },
    DispatchCase { &ID::envelopeVolumeSustain, 0.25f, "volume sustain", 0.25f },
    DispatchCase { &ID::envelopeVolumeRelease, 0.01f, "volume release", 0.00001f },
    DispatchCase { &ID::envelopeVolumeVelocity, 40.0f, "volume velocity", 40.0f },
    DispatchCase { &ID::envelopeVolumeAmount, 70.0f, "volume amount", 70.0f },
    DispatchCase { &ID::envelopePitchAttack, 3.0f, "pitch attack", 0.003f },
    DispatchCase { &ID::envelopePitchHold, 7.0f, "pitch hold", 0.007f },
    DispatchCase { &ID::envelopePitchDecay, 80.0f, "pitch decay", 0.08f },
    DispatchCase { &ID::envelopePitchSustain, 0.5f, "pitch sustain", 0.5f },
    DispatchCase { &ID::envelopePitchRelease, 30.0f, "pitch release", 0.03f },
    DispatchCase { &ID::envelopePitchVelocity, 12.0f, "pitch velocity", 12.0f },
    DispatchCase { &ID::envelopePitchAmount, -100.0f, "pitch amount", -100.0f },
    DispatchCase { &ID::envelopeFilterAttack, 120.0f, "filter attack", 0.12f },
    DispatchCase { &ID::envelopeFilterHold, 40.0f, "filter hold", 0.04f },
    DispatchCase { &ID::envelopeFilterDecay, 900.0f, "filter decay", 0.9f },
    DispatchCase { &ID::envelopeFilterSustain, 0.75f, "filter sustain", 0.75f },
    DispatchCase { &ID::envelopeFilterRelease, 600.0f, "filter release", 0.6f },
    DispatchCase { &ID::envelopeFilterVelocity, 100.0f, "filter velocity", 100.0f },
    DispatchCase { &ID::envelopeFilterAmount, 55.0f, "filter amount", 55.0f },
    DispatchCase { &ID::widthMode, 2.0f, "width mode", 2.0f },
    DispatchCase { &ID::widthMode, 1.9f, "width mode", 1.0f },
    DispatchCase { &ID::widthWidth, -100.0f, "width", 0.0f },
    DispatchCase { &ID::widthWidth, 0.0f, "width", 50.0f },
    DispatchCase { &ID::widthWidth, 100.0f, "width", 100.0f },
    DispatchCase { &ID::widthTone, 12.5f, "tone", 12.5f },
    DispatchCase { &ID::noiseWidth, 0.1f, "noise q", 20.0f },
    DispatchCase { &ID::noiseWidth, 2.1f, "noise q", 3.5833359f },
    DispatchCase { &ID::noiseWidth, 2.5f, "noise q", 0.3f, 1.0e-6f },
    DispatchCase { &ID::noiseWidth, 2.5f, "noise designed q", 0.3f, 1.0e-6f },
    DispatchCase { &ID::noiseWidth, 1.3f, "display noise width", 1.3f },
    DispatchCase { &ID::noiseAmount, 100.0f, "noise depth", 0.1f },
    DispatchCase { &ID::noiseAmount, 50.0f, "display noise amount", 50.0f },
    DispatchCase { &ID::noiseFrequency, 5000.0f, "noise frequency", 5000.0f },
    DispatchCase { &ID::noiseFrequency, 5000.0f, "noise designed frequency", 5000.0f },
    DispatchCase { &ID::noiseFrequency, 5000.0f, "display noise frequency", 5000.0f },
    DispatchCase { &ID::filterType, 3.0f, "filter type", 3.0f },
    DispatchCase { &ID::filterType, 4.99f, "filter type", 4.0f },
    DispatchCase { &ID::filterType, 4.99f, "filter block type", 4.0f },
    DispatchCase { &ID::filterType, 5.0f, "display type", 5.0f },
    DispatchCase { &ID::filterCutoff, 1234.5f, "cutoff", 1234.5f },
    DispatchCase { &ID::filterCutoff, 1234.5f, "filter block cutoff", 1234.5f },
    DispatchCase { &ID::filterCutoff, 1234.5f, "display cutoff", 1234.5f },
    DispatchCase { &ID::filterResonance, 2.2f, "resonance", 2.2f },
    DispatchCase { &ID::filterResonance, 2.2f, "filter block resonance", 2.2f },
    DispatchCase { &ID::filterResonance, 2.2f, "display resonance", 2.2f },
    DispatchCase { &ID::filterKeytrack, 1.0f, "keytrack", 1.0f },
    DispatchCase { &ID::filterKeytrack, std::numeric_limits<float>::quiet_NaN(), "keytrack", 1.0f }),
    [] (const auto& row)
    {
        // "paramNoiseWidth", 2.5, "noise q" -> NoiseWidth2_5ToNoiseQ
        const auto& c = row.param;
        // fromFirstOccurrenceOf without the substring strips everything up to and including
        // "param". An id lacking "param" yields an empty prefix, and rows whose generated names
        // collide would break gtest's requirement of unique names.
        return brolk::test::spelledOut (c.id->fromFirstOccurrenceOf ("param", false, false).toStdString())
               + brolk::test::numberName (c.value) + "To" + brolk::test::spelledOut (c.setting);
    });
// clang-format on

TEST (Dispatch, EachSettingComesFromItsOwnParameterOnly)
{
    // A change touches only its own settings: the snapshot differs in exactly the expected names.
    VornalisHalvorandAudioProcessor processor;
    // The pitch decay of 777 ms must read back as 0.777 s; every other entry is compared exactly,
    // not within ulps, so any side effect fails.
    const auto before = snapshot (processor);

    processor.parameterChanged (ID::envelopePitchDecay, 777.0f);
    const auto after = snapshot (processor);

    for (size_t i = 0; i < before.size(); ++i)
    {
        if (before[i].first == "pitch decay")
            EXPECT_FLOAT_EQ (after[i].second, 0.777f);
        else
            EXPECT_EQ (after[i].second, before[i].second) << before[i].first;
    }
}

TEST (Dispatch, TheCurveShapesAndUnknownIDsChangeNoSetting)
{
    VornalisHalvorandAudioProcessor processor;
    const auto before = snapshot (processor);

    // The curve-shape parameters, an unknown id and an empty id must all fall through the
    // dispatcher without writing anything.
    for (const auto* id : { &ID::envelopeVolumeAttackCurve, &ID::envelopeFilterReleaseCurve, &ID::envelopePitchDecayCurve })
        processor.parameterChanged (*id, 0.9f);

    processor.parameterChanged ("paramDoesNotExist", 3.0f);
    processor.parameterChanged ({}, 3.0f);

    // Vector equality compares names and values exactly, so a NaN appearing in either snapshot
    // would also fail here.
    EXPECT_EQ (snapshot (processor), before);
}

TEST (Dispatch, LoopSwitchesOnAndOffOnlyWhenItCrossesZero)
{
    VornalisHalvorandAudioProcessor processor;
    auto& engine = settings (processor);

    // Moving from 10 to 20 keeps the loop on, 0 switches it off, and a value as small as 0.1
    // switches it back on.
    for (const auto& [value, loopOn] : { std::pair { 10.0f, true }, std::pair { 20.0f, true }, std::pair { 0.0f, false },
                                         std::pair { 0.1f, true } })
    {
        processor.parameterChanged (ID::sampleLoop, value);
        EXPECT_EQ (engine.loopOn.load(), loopOn) << value;
    }
}

TEST (Dispatch, GlideZeroSwitchesGlideOffAndKeepsTheTime)
{
    VornalisHalvorandAudioProcessor processor;
    auto& engine = settings (processor);

    // Glide time follows the value even at 0; only the on flag depends on whether the value is
    // zero.
    processor.parameterChanged (ID::sampleGlide, 50.0f);
    EXPECT_TRUE (engine.glideOn.load());
    processor.parameterChanged (ID::sampleGlide, 60.0f);
    EXPECT_TRUE (engine.glideOn.load());
    EXPECT_EQ (engine.glideTime.load(), 60.0f);
    processor.parameterChanged (ID::sampleGlide, 0.0f);
    EXPECT_FALSE (engine.glideOn.load());
    EXPECT_EQ (engine.glideTime.load(), 0.0f);
}

TEST (Dispatch, ChoiceIndicesOutsideTheirListAreHeldInside)
{
    VornalisHalvorandAudioProcessor processor;

    // Filter type is clamped to 0..5 and width mode to 0..2: −3 and NaN go to 0, while 99 and 1e30
    // go to the top index.
    for (const auto& [value, type] : { std::pair { -3.0f, 0 }, std::pair { 99.0f, 5 }, std::pair { 1.0e30f, 5 },
                                       std::pair { std::numeric_limits<float>::quiet_NaN(), 0 } })
    {
        processor.parameterChanged (ID::filterType, value);
        EXPECT_EQ (processor.getEngine().getFilter().getType(), type) << value;
        processor.parameterChanged (ID::widthMode, value);
        EXPECT_EQ (processor.getEngine().getWidth().getStereoizer().getMode(), juce::jmin (type, 2)) << value;
    }
}

//==============================================================================
TEST (Dispatch, AFreshInstanceIsTheStateItsParametersDescribe)
{
    VornalisHalvorandAudioProcessor fresh;
    EXPECT_FALSE (fresh.getPresetManager().isCurrentPresetModified());

    // Envelope Shape 0 means these, not the neutral 1.0 of an engine on its own.
    EXPECT_FLOAT_EQ (settings (fresh).timeScale.load(), 1.05f);
    EXPECT_FLOAT_EQ (settings (fresh).holdScale.load(), 0.675f);

    VornalisHalvorandAudioProcessor pushed;

    for (auto* parameter : pushed.getParameters())
    {
        auto& p = *dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Converts each normalized default back to a plain value and dispatches it. The
        // dereference relies on every parameter being a RangedAudioParameter.
        pushed.parameterChanged (p.paramID, p.convertFrom0to1 (p.getDefaultValue()));
    }

    const auto freshSettings = snapshot (fresh);
    const auto pushedSettings = snapshot (pushed);

    // Both snapshots come from settings() in the same order, so comparing by index compares the
    // same setting.
    for (size_t i = 0; i < freshSettings.size(); ++i)
        EXPECT_FLOAT_EQ (freshSettings[i].second, pushedSettings[i].second) << freshSettings[i].first;
}

TEST (Dispatch, AllocatesNothingOnTheAudioThread)
{
    VornalisHalvorandAudioProcessor processor;
    // Preparing first keeps any allocation that prepareToPlay makes out of the counted span.
    processor.prepareToPlay (48000.0, 256);

    std::vector<juce::RangedAudioParameter*> listened;

    for (auto* parameter : processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameter); ParameterLayout::isListened (p->paramID))
            listened.push_back (p);

    // The counter is constructed only after the parameter list and the preparation exist, so their
    // allocations come before it.
    brolk::test::AllocationCounter counter;

    for (auto* p : listened)
        processor.parameterChanged (p->paramID, p->convertFrom0to1 (0.7f));

    // The way JUCE's VST3 wrapper applies host automation inside process.
    for (auto* p : listened)
    {
        p->setValue (0.3f);
        // Second pass: setValue followed by the listener message, which changes the value without
        // the host notification that setValueNotifyingHost adds.
        p->sendValueChangedMessageToListeners (0.3f);
    }

    // Zero across both passes and every listened parameter.
    EXPECT_EQ (counter.count(), 0u);
}

TEST (Dispatch, TakesNoLockThatARenderingBlockHolds)
{
    // Host automation runs the dispatcher on the audio thread, between or inside blocks; the
    // synthesisers' locks belong to their rendering. Here another thread holds both while every
    // listened parameter changes the way JUCE's VST3 wrapper changes it, and the editor reads the
    // play position: none of it may wait for them.
    VornalisHalvorandAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& sampler = processor.getEngine().getSamplerEngine();

    std::vector<juce::RangedAudioParameter*> listened;

    for (auto* parameter : processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameter); ParameterLayout::isListened (p->paramID))
            listened.push_back (p);

    juce::WaitableEvent finished;
    std::thread automation;

    {
        // The test thread holds both synthesiser locks for this whole scope, so any path that
        // locked either one would stall the automation thread.
        const juce::ScopedLock rendering (renderingLockOf (sampler.synth));
        const juce::ScopedLock testRendering (renderingLockOf (sampler.testSampler));

        automation = std::thread ([&] {
            for (auto* p : listened)
            {
                p->setValue (0.6f);
                p->sendValueChangedMessageToListeners (0.6f);
            }

            // Reading the play position is held to the same rule as the dispatch.
            processor.getPlaybackPosition();
            finished.signal();
        });

        // On a timeout the test fails, but leaving the scope releases both locks, so a stuck
        // thread can still finish and the join below returns.
        EXPECT_TRUE (finished.wait (10000)) << "the dispatcher waited for a synthesiser's lock";
    }

    automation.join();

    // And the changes arrived.
    const auto* cutoff = processor.getParameterTree().getParameter (ID::filterCutoff);
    // The cutoff setting must equal the plain value for 0.6 normalized, proving the changes made
    // under the held locks still arrived.
    EXPECT_FLOAT_EQ (sampler.getSettings().cutoff.load(), cutoff->convertFrom0to1 (0.6f));
}
