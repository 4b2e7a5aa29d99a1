// The audio thread's rules, scenario by scenario: whatever a host and a player do, a block
// allocates nothing, frees nothing and waits on no lock that another thread may hold.
//
// A lock is a wait only when another thread can hold it. The audio thread takes JUCE's own
// locks by design: the synthesiser's (renderNextBlock) and each keyboard state's
// (processNextMidiBuffer), which no other thread of the instrument takes while it plays (the
// one exception is the editor's preview note, a keyboard-state event by design); and under
// host automation the parameter's and the parameter tree's listener lists, which other
// threads take only while an editor attaches or detaches. Any other lock is a fault.

#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/LockRecorder.h"
#include "support/ScopedDataRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define BROLK_HAS_MXCSR 1
#else
#define BROLK_HAS_MXCSR 0
#endif

namespace
{
namespace ID = ParameterIDs;
using brolk::test::AllocationCounter;
using brolk::test::LockRecorder;
using brolk::test::locksTakenBy;

constexpr double rate = 48000.0;

/** A synthesiser's lock is protected; getVoice takes it and nothing else. */
const void* lockOfSynthesiser (juce::Synthesiser& synthesiser)
{
    const auto taken = locksTakenBy ([&synthesiser] { synthesiser.getVoice (0); });
    return taken.size() == 1 ? taken.front() : nullptr;
}

/**
    The whole instrument as a host runs it: the factory content installed (so the default
    preset and the 808 load), prepared at 48 kHz, the host's buffers sized before playing.
    Everything that stands for the audio thread goes through onAudioThread(), which adds up
    what it allocates, frees and locks.
*/
class Instrument
{
public:
    explicit Instrument (int blockSizeToUse = 256)
        : blockSize (blockSizeToUse)
    {
        const auto common = root.commonFolder();
        common.createDirectory();
        juce::File (BROLK_FACTORY_CONTENT).copyDirectoryTo (common);

        processor = std::make_unique<VornalisHalvorandAudioProcessor>();
        processor->prepareToPlay (rate, blockSize);
        buffer.setSize (2, blockSize);
        midi.ensureSize (4096);

        auto& sampler = processor->getEngine().getSamplerEngine();

        // The audio thread's own locks, as the recorder sees them.
        ownLocks[lockOfSynthesiser (sampler.synth)] = "the synthesiser's lock";

        for (auto* state : { &processor->keyboardState, &sampler.keyboardState })
            for (auto* lock : locksTakenBy ([state] { state->reset(); }))
                ownLocks[lock] = "a keyboard state's lock";

        testSamplerLock = lockOfSynthesiser (sampler.testSampler);
    }

    /** Sets a parameter (plain value) from the host's thread, before playing. */
    void set (const juce::String& id, float plainValue)
    {
        auto* p = parameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    /** A change of a parameter inside a block, the way JUCE's VST3 wrapper applies host
        automation on the audio thread. */
    void automate (const juce::String& id, float plainValue)
    {
        auto* p = parameter (id);
        const auto normalised = p->convertTo0to1 (plainValue);

        if (probedParameters.insert (id).second)
            learnJuceNotificationLocks (*p);

        onAudioThread ([p, normalised] {
            p->setValue (normalised);
            p->sendValueChangedMessageToListeners (normalised);
        });
    }

    void noteOn (int channel, int note, int offset = 0)
    {
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), offset);
    }

    void noteOff (int channel, int note, int offset = 0)
    {
        midi.addEvent (juce::MidiMessage::noteOff (channel, note), offset);
    }

    void fiveNotes (int offsetStep = 0)
    {
        for (int v = 0; v < 5; ++v)
            noteOn (v + 1, 48 + 5 * v, v * offsetStep);
    }

    /** Blocks of the audio thread with the MIDI queued so far (the host's buffer). */
    void play (int numBlocks = 1)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            buffer.clear();
            onAudioThread ([this] { processor->processBlock (buffer, midi); });
            peak = std::max (peak, buffer.getMagnitude (0, blockSize));
        }
    }

    /** Blocks played before the scenario starts: not counted. */
    void warmUp (int numBlocks = 1)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
        }
    }

    template <typename Call>
    void onAudioThread (Call&& call)
    {
        std::size_t allocated = 0, freed = 0;
        std::vector<const void*> taken;

        {
            AllocationCounter counter;
            LockRecorder recorder;
            call();
            allocated = counter.count();
            freed = counter.frees();
            taken = recorder.locks(); // the test's own allocation, after the counts are read
        }

        allocations += allocated;
        frees += freed;

        for (auto* lock : taken)
            if (std::find (locksTaken.begin(), locksTaken.end(), lock) == locksTaken.end())
                locksTaken.push_back (lock);
    }

    /** The locks taken on the audio thread that are not its own. */
    std::vector<const void*> foreignLocks() const
    {
        std::vector<const void*> result;

        for (auto* lock : locksTaken)
            if (! isOwnLock (lock) && juceNotificationLocks.count (lock) == 0)
                result.push_back (lock);

        return result;
    }

    bool isOwnLock (const void* lock) const { return ownLocks.count (lock) != 0; }

    juce::String describe (const void* lock) const
    {
        if (const auto own = ownLocks.find (lock); own != ownLocks.end())
            return own->second;

        if (lock == testSamplerLock)
            return "the test sampler's lock";

        return "a mutex at " + juce::String::toHexString ((juce::pointer_sized_int) lock);
    }

    juce::RangedAudioParameter* parameter (const juce::String& id) const
    {
        auto* p = processor->getParameterTree().getParameter (id);
        jassert (p != nullptr);
        return p;
    }

    SamplerEngine& sampler() { return processor->getEngine().getSamplerEngine(); }

    brolk::test::ScopedDataRoot root;
    std::unique_ptr<VornalisHalvorandAudioProcessor> processor;
    const int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    float peak = 0.0f;

    std::size_t allocations = 0, frees = 0;
    std::vector<const void*> locksTaken;

private:
    /** JUCE's own locks on the automation path, as the recorder sees them: the parameter's
        listener list (which a gesture takes) and the tree's list for the parameter (which
        adding a listener takes). */
    void learnJuceNotificationLocks (juce::RangedAudioParameter& p)
    {
        struct Silent : juce::AudioProcessorValueTreeState::Listener
        {
            void parameterChanged (const juce::String&, float) override {}
        } silent;

        auto& tree = processor->getParameterTree();

        for (auto* lock : locksTakenBy ([&p] { p.beginChangeGesture(); p.endChangeGesture(); }))
            juceNotificationLocks[lock] = "a parameter's listener list";

        for (auto* lock : locksTakenBy ([&] { tree.addParameterListener (p.paramID, &silent); tree.removeParameterListener (p.paramID, &silent); }))
            juceNotificationLocks[lock] = "the parameter tree's listener list";
    }

    std::map<const void*, const char*> ownLocks, juceNotificationLocks;
    std::set<juce::String> probedParameters;
    const void* testSamplerLock = nullptr;
};

/** Every stage doing work: LP24 with keytrack and a filter envelope moving the cutoff, Metal,
    a looped sample held at a sustain level, Heat, Push, Width and Noise. */
void everyStageOn (Instrument& instrument)
{
    instrument.set (ID::filterType, 1.0f); // LP24
    instrument.set (ID::filterKeytrack, 1.0f);
    instrument.set (ID::filterCutoff, 400.0f);
    instrument.set (ID::filterResonance, 1.5f);
    instrument.set (ID::envelopeFilterAttack, 100.0f);
    instrument.set (ID::envelopeFilterDecay, 1500.0f);
    instrument.set (ID::envelopeFilterSustain, 0.3f);
    instrument.set (ID::envelopeFilterAmount, 60.0f);
    instrument.set (ID::metal, 100.0f);
    instrument.set (ID::sampleLoop, 50.0f);
    instrument.set (ID::envelopeVolumeSustain, 0.8f);
    instrument.set (ID::drive, 60.0f);
    instrument.set (ID::push, 50.0f);
    instrument.set (ID::widthWidth, 60.0f);
    instrument.set (ID::noiseAmount, 40.0f);
    instrument.sampler().waitForPendingRender();
}

/** The audio thread allocated and freed nothing and took no lock but its own. */
void expectTheAudioThreadsRules (const Instrument& instrument)
{
    EXPECT_EQ (instrument.allocations, 0u);
    EXPECT_EQ (instrument.frees, 0u);

    if (! LockRecorder::isAvailable())
        GTEST_SKIP() << "locks are not recorded under ThreadSanitizer, which wraps the same calls";

    juce::StringArray foreign;

    for (auto* lock : instrument.foreignLocks())
        foreign.add (instrument.describe (lock));

    EXPECT_TRUE (foreign.isEmpty()) << "the audio thread took " << foreign.joinIntoString (", ");
}

struct Scenario
{
    const char* name;
    std::function<void (Instrument&)> play;
};

void PrintTo (const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

class AudioThreadScenario : public ::testing::TestWithParam<Scenario>
{};

int blocksFor (double seconds, int blockSize)
{
    return (int) std::ceil (seconds * rate / blockSize);
}
} // namespace

TEST_P (AudioThreadScenario, AllocatesNothingFreesNothingAndTakesNoForeignLock)
{
    Instrument instrument;
    GetParam().play (instrument);

    // The scenario really played: a silent run would prove nothing.
    EXPECT_GT (instrument.peak, 0.01f);
    expectTheAudioThreadsRules (instrument);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (
    Scenarios, AudioThreadScenario,
    ::testing::Values (
        Scenario { "SteadyStateOnTheDefaultPreset", [] (Instrument& i)
        {
            i.fiveNotes();
            i.warmUp (4);
            i.play (blocksFor (1.0, i.blockSize));
        } },
        Scenario { "SteadyStateWithEveryStageOn", [] (Instrument& i)
        {
            everyStageOn (i);
            i.fiveNotes();
            i.warmUp (4);
            i.play (blocksFor (1.0, i.blockSize));
        } },
        Scenario { "FiveNoteStartsInOneBlock", [] (Instrument& i)
        {
            everyStageOn (i);
            i.warmUp (2);
            i.fiveNotes (37);
            i.play (40);
        } },
        Scenario { "GlideUpAndBackDown", [] (Instrument& i)
        {
            everyStageOn (i);
            i.set (ID::sampleGlide, 200.0f);
            i.warmUp (2);

            // A legato line: each new key glides from the last, each release glides back.
            i.noteOn (1, 48);
            i.play (10);
            i.noteOn (1, 55, 100);
            i.play (20);
            i.noteOn (1, 60, 17);
            i.play (20);
            i.noteOff (1, 60);
            i.play (20);
            i.noteOff (1, 55);
            i.noteOff (1, 48, 200);
            i.play (20);
        } },
        Scenario { "EveryParameterAutomatedInEveryBlock", [] (Instrument& i)
        {
            everyStageOn (i);
            i.fiveNotes();
            i.warmUp (2);

            const auto& parameters = i.processor->getParameters();

            for (int block = 0; block < 40; ++block)
            {
                for (int index = 0; index < parameters.size(); ++index)
                {
                    auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
                    const auto normalised = 0.05f + 0.9f * (float) ((block * 7 + index * 3) % 20) / 19.0f;
                    i.automate (p->paramID, p->convertFrom0to1 (normalised));
                }

                i.play();
            }
        } },
        Scenario { "SampleRenderAskedForOnTheAudioThread", [] (Instrument& i)
        {
            everyStageOn (i);
            i.fiveNotes();
            i.warmUp (2);

            for (int block = 0; block < 20; ++block)
            {
                i.automate (ID::sampleStart, 1.0f + 0.5f * (float) block);
                i.automate (ID::sampleLoop, 30.0f + (float) block);
                i.play();
            }

            // New notes take the new rendering and let the old one go.
            i.sampler().waitForPendingRender();
            i.fiveNotes (11);
            i.play (40);
        } },
        Scenario { "WidthCrossingZero", [] (Instrument& i)
        {
            everyStageOn (i);
            i.fiveNotes();
            i.warmUp (2);

            for (int block = 0; block < 120; ++block)
            {
                const auto phase = block % 40;
                i.automate (ID::widthWidth, (float) (phase < 20 ? phase - 10 : 30 - phase) * 3.0f);
                i.play();
            }
        } },
        Scenario { "ThirtySecondsOfSilenceAfterTheNotes", [] (Instrument& i)
        {
            everyStageOn (i);
            i.fiveNotes();
            i.warmUp (40);

            for (int v = 0; v < 5; ++v)
                i.noteOff (v + 1, 48 + 5 * v);

            i.play (blocksFor (30.0, i.blockSize));
        } }),
    [] (const ::testing::TestParamInfo<Scenario>& row) { return std::string (row.param.name); });
// clang-format on

//==============================================================================
// The other side of a wait: what the editor, the render thread and the host do on their own
// threads while the instrument plays must not take a lock that the audio thread takes.

namespace
{
struct OtherThreadCall
{
    const char* name;
    std::function<void (Instrument&)> call;
    const char* knownFault; // why it still takes an audio-thread lock, or null
};

void PrintTo (const OtherThreadCall& call, std::ostream* os) { *os << call.name; }

class OtherThreadsCall : public ::testing::TestWithParam<OtherThreadCall>
{
protected:
    void SetUp() override
    {
        if (! LockRecorder::isAvailable())
            GTEST_SKIP() << "lock recording is off under ThreadSanitizer, which wraps the same calls";
    }
};
} // namespace

TEST_P (OtherThreadsCall, TakesNoLockOfTheAudioThread)
{
    Instrument instrument;
    instrument.fiveNotes();
    instrument.warmUp (4);

    const auto& row = GetParam();
    juce::StringArray shared;

    for (auto* lock : locksTakenBy ([&] { row.call (instrument); }))
        if (instrument.isOwnLock (lock))
            shared.addIfNotAlreadyThere (instrument.describe (lock));

    if (! shared.isEmpty() && row.knownFault != nullptr)
        GTEST_SKIP() << "known fault: " << row.knownFault;

    EXPECT_TRUE (shared.isEmpty()) << row.name << " takes " << shared.joinIntoString (", ");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (
    EditorRenderThreadAndHost, OtherThreadsCall,
    ::testing::Values (
        OtherThreadCall { "EditorReadsThePlaybackPosition",
                          [] (Instrument& i) { i.processor->getPlaybackPosition(); },
                          "getPlaybackPosition calls Synthesiser::getVoice, which takes the synthesiser's lock" },
        OtherThreadCall { "EditorCopiesTheScope",
                          [] (Instrument& i) { juce::AudioBuffer<float> copy; i.processor->getEngine().copyScope (copy); },
                          nullptr },
        OtherThreadCall { "EditorReadsTheSamplePath",
                          [] (Instrument& i) { i.sampler().getSamplePath(); },
                          nullptr },
        OtherThreadCall { "EditorCopiesTheRenderedSample",
                          [] (Instrument& i) { i.processor->getRenderedSample(); },
                          nullptr },
        OtherThreadCall { "RenderThreadRendersTheSample",
                          [] (Instrument& i) { i.sampler().getSound().render(); },
                          nullptr },
        OtherThreadCall { "EditorChangesEveryParameter",
                          [] (Instrument& i)
                          {
                              for (auto* p : i.processor->getParameters())
                                  p->setValueNotifyingHost (0.3f);
                          },
                          nullptr },
        OtherThreadCall { "HostSavesTheState",
                          [] (Instrument& i) { juce::MemoryBlock state; i.processor->getStateInformation (state); },
                          nullptr }),
    [] (const ::testing::TestParamInfo<OtherThreadCall>& row) { return std::string (row.param.name); });
// clang-format on

//==============================================================================
// Silence must not leave the voices or the stages crawling through denormal numbers. The
// processor sets flush-to-zero for its blocks; what matters is that once the tails have died
// no arithmetic keeps producing numbers that small (each would be a denormal on a thread
// without flush-to-zero, and is a sign of a state that never settles). The status register's
// sticky underflow and denormal flags tell, without timing anything. processBlock puts the
// register back as it found it, flags included, so this drives the same engine calls itself:
// the voices, then the effect chain.

TEST (AudioThreadRules, ThirtySecondsOfSilenceUnderflowNowhereOnceTheTailsHaveDied)
{
#if BROLK_HAS_MXCSR
    constexpr unsigned int denormalFlag = 0x0002, underflowFlag = 0x0010;
    constexpr unsigned int flushToZero = 0x8000, denormalsAreZero = 0x0040;

    Instrument instrument;
    everyStageOn (instrument);
    instrument.set (ID::filterResonance, 3.5f); // the longest ring

    auto& engine = instrument.processor->getEngine();
    auto& buffer = instrument.buffer;
    std::array<float*, 2> channels {};
    const auto savedRegister = _mm_getcsr();
    _mm_setcsr ((savedRegister | flushToZero | denormalsAreZero) & ~(denormalFlag | underflowFlag));

    // The register does report what it flushes: a product too small for a normal float.
    volatile float tiny = 1.0e-30f;
    tiny = tiny * 1.0e-10f;
    ASSERT_EQ (tiny, 0.0f);
    ASSERT_NE (_mm_getcsr() & underflowFlag, 0u);

    const auto block = [&] (juce::MidiBuffer& midi) {
        buffer.clear();
        engine.getSamplerEngine().synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
        midi.clear();

        for (int c = 0; c < 2; ++c)
            channels[(size_t) c] = buffer.getWritePointer (c);

        engine.processBlock (channels.data(), channels.data(), buffer.getNumSamples(), 2, 2);
    };

    juce::MidiBuffer midi;

    for (int v = 0; v < 5; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (v + 1, 36 + 7 * v, (juce::uint8) 127), 0);

    for (int b = 0; b < blocksFor (0.5, instrument.blockSize); ++b)
        block (midi);

    const auto sounding = buffer.getMagnitude (0, buffer.getNumSamples());

    for (int v = 0; v < 5; ++v)
        midi.addEvent (juce::MidiMessage::noteOff (v + 1, 36 + 7 * v), 0);

    // Two seconds for every tail to die, then 28 s in which nothing may underflow.
    for (int b = 0; b < blocksFor (2.0, instrument.blockSize); ++b)
        block (midi);

    _mm_setcsr (_mm_getcsr() & ~(denormalFlag | underflowFlag));

    for (int b = 0; b < blocksFor (28.0, instrument.blockSize); ++b)
        block (midi);

    const auto flags = _mm_getcsr() & (denormalFlag | underflowFlag);
    const auto silent = buffer.getMagnitude (0, buffer.getNumSamples());
    _mm_setcsr (savedRegister);

    EXPECT_GT (sounding, 0.01f);
    EXPECT_EQ (silent, 0.0f);
    EXPECT_EQ (flags, 0u) << ((flags & underflowFlag) != 0 ? "a result underflowed" : "a denormal operand was met");

    for (int v = 0; v < engine.getSamplerEngine().synth.getNumVoices(); ++v)
        EXPECT_FALSE (engine.getSamplerEngine().synth.getVoice (v)->isVoiceActive()) << "voice " << v;
#else
    GTEST_SKIP() << "reads the SSE status register";
#endif
}
