// A host that renders offline (isNonRealtime) must get the same bounce every time: a change of
// the sample region that automation makes is rendered before the block that follows it plays.

#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "engine/sampler/SampleFixtures.h"
#include "engine/sampler/SamplerVoice.h"
#include "support/FactoryDataRoot.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <thread>

using brolk::test::FactoryDataRoot;

namespace
{
// Searches the processor's parameters for the ranged one whose paramID matches, maps the plain
// value into 0..1 with that parameter's own range and sets it with host notification. An unknown
// id changes nothing and reports nothing, so a typo only shows in the test's later expectations.
void setReal (juce::AudioProcessor& processor, const juce::String& id, float value)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == id)
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
}

/** The regions that sounding voices play. */
std::vector<float> playedStarts (VornalisHalvorandAudioProcessor& processor)
{
    // Walks every voice in index order and keeps the region start of those still sounding, so the
    // last entry belongs to the highest-index sounding voice, not necessarily the newest note.
    std::vector<float> starts;
    auto& synth = processor.getEngine().getSamplerEngine().synth;

    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<halvorand::SamplerVoice*> (synth.getVoice (i)); voice != nullptr && voice->isSounding())
            starts.push_back (voice->getPlayedSample()->region.start);

    return starts;
}

/** Two seconds at 48 kHz: a note every quarter second, the region automated before each. */
juce::AudioBuffer<float> bounce()
{
    // 480 samples × 200 blocks = 96000 samples, two seconds at 48 kHz. Every 25th block is then
    // every 12000 samples, a quarter second, giving eight notes.
    constexpr int block = 480;
    constexpr int blocks = 200;

    VornalisHalvorandAudioProcessor processor;
    // Offline mode is switched on before prepareToPlay, so the processor is prepared already
    // knowing that it renders non-realtime.
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, block);

    juce::AudioBuffer<float> result (2, block * blocks);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        midi.clear();

        // Worked case for b = 50: (b / 25) = 2, start 2 × 10 = 20, length 100 − 2 × 20 = 60, note
        // 48 + 2 = 50. Start cycles over 0, 10, 20, 30 and length over 100, 80, 60, so the eight
        // notes meet several different regions.
        if (b % 25 == 0)
        {
            // Both parameters change before the note-on that shares this block, so that note must
            // already play the new region for two bounces to match.
            setReal (processor, ParameterIDs::sampleStart, (float) ((b / 25) % 4) * 10.0f);
            setReal (processor, ParameterIDs::sampleLength, 100.0f - (float) ((b / 25) % 3) * 20.0f);
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (b / 25) % 12, (juce::uint8) 100), 0);
        }

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            result.copyFrom (c, b * block, buffer, c, 0, block);
    }

    return result;
}
} // namespace

TEST (OfflineBounce, ARegionChangePlaysFromTheBlockThatFollowsIt)
{
    FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Each start is set just before its own note; a voice plays the region as a fraction, so 75 %
    // must read back as 0.75.
    for (const auto start : { 50.0f, 25.0f, 75.0f })
    {
        setReal (processor, ParameterIDs::sampleStart, start);

        buffer.clear();
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);

        const auto starts = playedStarts (processor);
        ASSERT_FALSE (starts.empty());
        EXPECT_FLOAT_EQ (starts.back(), start / 100.0f);
    }
}

TEST (OfflineBounce, TwoBouncesOfTheSameAutomationAreIdentical)
{
    FactoryDataRoot root;
    // Each call builds, prepares and runs its own processor, so nothing carries from the first
    // bounce into the second.
    const auto first = bounce();
    const auto second = bounce();

    // Demands real output first, so that two silent or non-finite bounces cannot pass the
    // comparison as identical.
    ASSERT_GT (first.getMagnitude (0, 0, first.getNumSamples()), 0.1f);
    ASSERT_TRUE (brolk::test::allFinite (first));

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (first.getReadPointer (c), second.getReadPointer (c), sizeof (float) * (size_t) first.getNumSamples()), 0) << c;
}

//==============================================================================
TEST (RenderWorker, SleepsUntilItIsAsked)
{
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSample (brolk::test::writeFixture ("worker.wav", brolk::test::ramp (1, 2000), 44100.0).getFullPathName()));
    // The load starts a rendering; waiting for it means the wake-up count read next is taken while
    // the worker has nothing to do.
    ASSERT_TRUE (engine.waitForPendingRender());

    const auto idle = engine.getRenderWorkerWakeUps();
    // 120 ms of idleness must add no wake-ups: the worker does not poll.
    std::this_thread::sleep_for (std::chrono::milliseconds (120));
    EXPECT_EQ (engine.getRenderWorkerWakeUps(), idle);

    engine.setSampleStart (0.5f);
    ASSERT_TRUE (engine.waitForPendingRender());
    EXPECT_GE (engine.getRenderWorkerWakeUps(), idle + 1);

    const auto afterOne = engine.getRenderWorkerWakeUps();
    std::this_thread::sleep_for (std::chrono::milliseconds (60));
    // After serving the one request, it must go quiet again for 60 ms.
    EXPECT_EQ (engine.getRenderWorkerWakeUps(), afterOne);
}

TEST (RenderWorker, RenderingsThatVoicesLetGoAreFreedOnceNotesStart)
{
    FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& sampler = processor.getEngine().getSamplerEngine();

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    const auto play = [&] (int note) {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);

        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
    };

    // Every voice plays the first rendering, then the region changes: the old one is kept
    // for the voices that still hold it.
    for (int note = 60; note < 60 + SamplerEngine::voiceCount; ++note)
        play (note);

    // Changing the region while every voice still holds the old rendering must leave that
    // rendering retired rather than freed.
    setReal (processor, ParameterIDs::sampleStart, 30.0f);
    ASSERT_TRUE (sampler.waitForPendingRender());
    ASSERT_TRUE (sampler.getSound().hasRetiredRenderings());

    // New notes take the new rendering; the worker is asked to free the old one.
    for (int note = 60; note < 60 + SamplerEngine::voiceCount; ++note)
        play (note);

    // Polls for up to 200 × 5 ms = 1 s for the worker to free the retired renderings, stopping
    // early once none remain.
    for (int wait = 0; wait < 200 && sampler.getSound().hasRetiredRenderings(); ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    EXPECT_FALSE (sampler.getSound().hasRetiredRenderings());
}
