/*
 * Helpers for the editor tests, and the fixture that owns the processor and at most one editor at
 * a time. open() asks the processor for its editor and keeps it in current, close() destroys it,
 * and the destructor closes the editor before it releases the processor.
 */
#include "EditorFixture.h"

#include "framework/gui/PluginSettings.h"
#include "support/TestSignals.h"

namespace brolk::test
{

void expectBoundBothWays (VDQSlider& control, juce::RangedAudioParameter& parameter)
{
    // A stepped parameter (whole percent, Gain in whole decibels) lands on a step.
    const auto range = control.getMaximum() - control.getMinimum();
    // The slider's interval as a share of its whole range, so a stepped control may miss a target
    // by up to one step. Interval 1 on a range of 0 to 100 gives 0.01; a continuous control gives
    // 0 and keeps the plain tolerance.
    const auto step = control.getInterval() > 0.0 ? control.getInterval() / range : 0.0;

    parameter.setValueNotifyingHost (0.3f);
    EXPECT_NEAR (control.valueToProportionOfLength (control.getValue()), 0.3, 1e-3 + step);
    EXPECT_NEAR (control.getValue(), parameter.convertFrom0to1 (0.3f), 1e-3 * range);

    // The log is made before the drag, so it records the begin and end of the drag's gesture. The
    // inner block ends the MouseDrag before the value and the log are checked.
    ParameterLog log (parameter);
    {
        const auto centre = control.getLocalBounds().getCentre().toFloat();
        MouseDrag drag (control, centre);
        drag.by (0.0f, -50.0f);
        drag.by (0.0f, -50.0f);
        drag.release();
    }

    // The drag starts from the value set above (0.3) and is expected to end near 0.7. A stepped
    // control may round at each of the two moves, hence two steps of slack.
    EXPECT_NEAR (parameter.getValue(), 0.7f, 0.01 + 2.0 * step);
    ASSERT_FALSE (log.gestures.empty());
    EXPECT_EQ (log.gestures.front(), "begin");
    EXPECT_EQ (log.gestures.back(), "end");
}

juce::File writeSineWav (const juce::File& file, int numSamples, float amplitude)
{
    writeWav (file, sine (1, numSamples, 220.0, 44100.0, amplitude), 44100.0, 16);
    return file;
}

EditorFixture::EditorFixture()
    : processor (std::make_unique<VornalisHalvorandAudioProcessor>())
{
}

EditorFixture::~EditorFixture()
{
    // The editor's destructor tells the processor, so the editor must go while the processor still
    // exists.
    close();
    processor.reset();
}

VornalisHalvorandAudioProcessorEditor& EditorFixture::open()
{
    // The cast gives null when the processor returns no editor or one of another type; the check
    // below then throws.
    current.reset (dynamic_cast<VornalisHalvorandAudioProcessorEditor*> (processor->createEditorIfNeeded()));

    if (current == nullptr)
        throw std::runtime_error ("the processor made no product editor");

    return *current;
}

void EditorFixture::close()
{
    // The editor's destructor tells the processor, as it does in a host.
    current.reset();
}

juce::File EditorFixture::settingsFile() const
{
    return PluginSettings::getDefaultFile();
}

} // namespace brolk::test
