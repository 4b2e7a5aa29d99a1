#pragma once

#include "editor/VornalisHalvorandAudioProcessorEditor.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "support/FactoryDataRoot.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"

#include <memory>

// The instrument with its editor, as a host opens it: on a data folder of its own that holds
// the committed factory content (the default preset and the 808), with the dialogs and the
// file opener recorded instead of shown.
namespace brolk::test
{

/** Writes a mono 16-bit WAV file of a sine at 44.1 kHz. */
juce::File writeSineWav (const juce::File& file, int numSamples, float amplitude = 0.5f);

/** Expects a control of the editor bound to its parameter both ways: a host change moves it
    (in the parameter's own mapping, skew included), and a drag of 100 pixels up (250 sweep the
    whole range, knob or fader) adds 40 % inside one gesture. */
void expectBoundBothWays (VDQSlider& control, juce::RangedAudioParameter& parameter);

struct EditorFixture : public ::testing::Test
{
    EditorFixture();
    ~EditorFixture() override;

    /** Opens an editor as the host does (the processor's createEditor). */
    VornalisHalvorandAudioProcessorEditor& open();

    /** Closes it as the host does. */
    void close();

    juce::File settingsFile() const;

    FactoryDataRoot data;
    RecordingDialogService dialogs;
    RecordingFileOpener opener;
    std::unique_ptr<VornalisHalvorandAudioProcessor> processor;
    std::unique_ptr<VornalisHalvorandAudioProcessorEditor> current;
};

} // namespace brolk::test
