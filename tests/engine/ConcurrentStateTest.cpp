// Hosts call from many threads: one plays audio and applies automation, one saves the project
// while another restores a state, and the editor picks samples and presets on the message
// thread. Every save must be whole, and (under ThreadSanitizer) nothing may race.

#include "editor/VornalisHalvorandAudioProcessorEditor.h"
#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "framework/core/VDQStateChunk.h"
#include "support/FactoryDataRoot.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using brolk::test::FactoryDataRoot;

namespace
{
juce::MemoryBlock stateWith (VornalisHalvorandAudioProcessor& processor, const juce::File& preset, const juce::String& samplePath)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto xml = VDQ::StateChunk::read (block.getData(), (int) block.getSize());
    auto* additional = xml->getChildByAttribute ("id", "additional_data");
    additional->setAttribute ("preset_path", preset.getFullPathName());
    additional->setAttribute ("SAMPLE_PATH_TAG", samplePath);

    juce::MemoryBlock result;
    VDQ::StateChunk::write (*xml, result);
    return result;
}
} // namespace

TEST (ConcurrentState, SavesRestoresPresetsSamplesAndAudioOnTheirOwnThreads)
{
    FactoryDataRoot root;

    const auto sampleA = root.userSamples().getChildFile ("a.wav");
    const auto sampleB = root.userSamples().getChildFile ("b.wav");
    ASSERT_TRUE (brolk::test::writeWav (sampleA, brolk::test::sine (2, 4800, 110.0, 48000.0, 0.5f), 48000.0));
    ASSERT_TRUE (brolk::test::writeWav (sampleB, brolk::test::sine (1, 9600, 55.0, 48000.0, 0.5f), 48000.0));

    VornalisHalvorandAudioProcessor processor;
    auto& model = processor.getPresetManager();
    processor.prepareToPlay (48000.0, 256);

    const auto presetA = root.presetsFolder().getChildFile ("User/A.vornalis");
    const auto presetB = root.presetsFolder().getChildFile ("User/B.vornalis");
    ASSERT_TRUE (model.savePreset (presetA, {}));
    ASSERT_TRUE (model.savePreset (presetB, {}));

    const auto stateA = stateWith (processor, presetA, sampleA.getFullPathName());
    const auto stateB = stateWith (processor, presetB, sampleB.getFullPathName());

    std::atomic<bool> running { true };
    std::atomic<int> brokenSaves { 0 }, saves { 0 }, nonFiniteBlocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);
        auto& parameters = processor.getParameters();

        for (int block = 0; running; ++block)
        {
            // Automation arrives on the audio thread, as JUCE's VST3 wrapper delivers it.
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

            buffer.clear();
            midi.clear();

            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + random.nextInt (36), (juce::uint8) 100), 0);

            processor.processBlock (buffer, midi);

            if (! brolk::test::allFinite (buffer))
                ++nonFiniteBlocks;
        }
    });

    std::thread saver ([&] {
        while (running)
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            const auto xml = VDQ::StateChunk::read (block.getData(), (int) block.getSize());

            if (xml == nullptr || xml->getTagName() != "vornalis_brolk" || xml->getChildByAttribute ("id", "additional_data") == nullptr)
                ++brokenSaves;

            ++saves;
        }
    });

    std::thread restorer ([&] {
        for (int i = 0; running; ++i)
        {
            const auto& state = i % 2 == 0 ? stateA : stateB;
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
    });

    // The editor's thread.
    for (int i = 0; i < 40; ++i)
    {
        processor.setSamplePath ((i % 2 == 0 ? sampleB : sampleA).getFullPathName());
        model.loadPreset (i % 3 == 0 ? presetA : presetB, true);
        juce::ignoreUnused (processor.getCurrentPresetPath(), model.getCurrentPresetFile(), processor.getRenderedSample());
    }

    running = false;
    audio.join();
    saver.join();
    restorer.join();

    EXPECT_GT (saves.load(), 0);
    EXPECT_EQ (brokenSaves.load(), 0);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
}

namespace
{
/** A view of the current preset, as an editor's preset bars and browser are: told of each
    preset that becomes current, and never once it has left the model's listeners. */
struct PresetView : public juce::PresetManagerModel::Listener
{
    void currentPresetChanged (juce::String) override
    {
        ++told;

        if (! listening)
            ++toldWhileAway;
    }

    std::atomic<bool> listening { false };
    std::atomic<int> told { 0 }, toldWhileAway { 0 };
};
} // namespace

TEST (ConcurrentState, EditorsComeAndGoWhileAHostRestoresPresetsOnItsOwnThread)
{
    FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    auto& model = processor.getPresetManager();

    const auto presetA = root.presetsFolder().getChildFile ("User/A.vornalis");
    const auto presetB = root.presetsFolder().getChildFile ("User/B.vornalis");
    ASSERT_TRUE (model.savePreset (presetA, {}));
    ASSERT_TRUE (model.savePreset (presetB, {}));

    const auto sample = root.the808().getFullPathName();
    const auto stateA = stateWith (processor, presetA, sample);
    const auto stateB = stateWith (processor, presetB, sample);

    // Each restore names the other preset, so each one tells the listeners.
    std::atomic<bool> running { true };
    std::thread host ([&] {
        for (int i = 0; running; ++i)
        {
            const auto& state = i % 2 == 0 ? stateA : stateB;
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
    });

    // The message thread: an editor's three views join the listeners as it opens and leave as
    // it closes, again and again, until they have been told often enough.
    PresetView views[3];
    const auto startedAt = juce::Time::getMillisecondCounter();

    while (views[0].told < 50 && juce::Time::getMillisecondCounter() - startedAt < 30000)
    {
        for (auto& view : views)
        {
            view.listening = true;
            model.addListener (&view);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (1));

        for (auto& view : views)
        {
            model.removeListener (&view);
            view.listening = false;
        }
    }

    running = false;
    host.join();

    EXPECT_GE (views[0].told.load(), 50) << "a restore that names another preset tells the listeners";

    for (auto& view : views)
        EXPECT_EQ (view.toldWhileAway.load(), 0) << "told after leaving";
}

// An open editor's preset bar and browser hear of a restore on the host's thread and carry it to
// the message thread through pointers that notice their deletion, while the message thread makes
// such pointers to them too (as their menus and dialogs do): nothing may race, and the bar shows
// the restored preset.
TEST (ConcurrentState, AnOpenEditorsPresetViewsHearOfARestoreOnTheHostsThreadWhileTheMessageThreadPointsAtThem)
{
    FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    auto& model = processor.getPresetManager();

    const auto preset = root.presetsFolder().getChildFile ("User/A.vornalis");
    ASSERT_TRUE (model.savePreset (preset, {}));
    const auto state = stateWith (processor, preset, root.the808().getFullPathName());

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* productEditor = dynamic_cast<VornalisHalvorandAudioProcessorEditor*> (editor.get());
    ASSERT_NE (productEditor, nullptr);

    juce::Component* views[] { &productEditor->root.mainFace.presetBar, &productEditor->root.presetBrowser };

    std::atomic<bool> restored { false };
    std::thread host ([&] {
        processor.setStateInformation (state.getData(), (int) state.getSize());
        restored = true;
    });

    while (! restored)
        for (auto* view : views)
            juce::ignoreUnused (juce::Component::SafePointer<juce::Component> (view));

    host.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (productEditor->root.mainFace.presetBar.nameLabel.getText(), "A");
}
