#pragma once

#include "editor/browser/RemakePresetManagerComponent.h"
#include "editor/face/HalvorandMainComponent.h"
#include "editor/pages/RemakeEditComponent.h"
#include "framework/gui/VDQAudioProcessorEditorBase.h"

#include <functional>

class VornalisHalvorandAudioProcessor;

/**
    The editor's content, in design pixels: the main face alone in the compact view (900 x
    700, the face moved 5 pixels left so that its hidden left edge is off the window), or the
    preset browser, the main face and the edit panel below them in the expanded view (1200 x
    1001). The face is drawn in front where the panels overlap.

    It passes the panels' requests up through its callbacks, which the editor sets. A sample
    chosen in either selector or dropped on either waveform view becomes the file that both
    selectors' arrows step from, whether or not it loads.

    Message thread only.
*/
class HalvorandRemakeComponent : public VDQComponentBase,
                                 public juce::AudioProcessorValueTreeState::Listener
{
public:
    HalvorandRemakeComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory,
                              VornalisHalvorandAudioProcessor& processor);
    ~HalvorandRemakeComponent() override;

    /** Shows the sample's path in both sample selectors, marked as missing when it does not
        play. */
    void pushSamplePath (juce::String path, bool playing);

    /** Shows a rendering of the sample in both waveform views (the face's and the sample
        page's). */
    void showRenderedSample (const juce::AudioBuffer<float>& rendered);

    /** A preview note was played: the speaker pulses. */
    void triggerSpeaker();

    void paint (juce::Graphics&) override;
    void resized() override;
    void parameterChanged (const juce::String&, float) override {}

    std::function<void (VDQImageButton*)> onInfoButtonClicked;
    std::function<void()> onResizeButtonClicked;
    std::function<void()> onToggleExpanded;
    std::function<void (juce::String)> onSampleChosen;
    juce::AudioProcessorValueTreeState& parameters;
    halvorand::gui::RemakePresetManagerComponent presetBrowser;
    halvorand::gui::HalvorandMainComponent mainFace;
    halvorand::gui::RemakeEditComponent editPanel;
    bool expanded = false;

private:
    void sampleChosen (const juce::String& path);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvorandRemakeComponent)
};
