#include "RemakeSampleComponent.h"

#include "engine/VornalisHalvorandAudioProcessor.h"

namespace halvorand::gui
{

RemakeSampleComponent::RemakeSampleComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                              VDQAudioProcessorEditorBase::ControlFactory& factory,
                                              VornalisHalvorandAudioProcessor& processorToUse)
    : parameters (parameterTree),
      controlFactory (factory),
      processor (processorToUse),
      sampleSelector (processorToUse)
{
    waveformView.showOutline = true;
    waveformView.repaint();
    waveformView.showBackground = true;
    waveformView.repaint();

    waveformView.onMouseDown = [this] {
        processor.playPreviewNote();

        if (onPreviewNotePlayed != nullptr)
            onPreviewNotePlayed();
    };
    waveformView.onMouseUp = [this] { processor.getEngine().getSamplerEngine().keyboardState.noteOff (1, 60, 1.0f); };
    waveformView.onFileDropped = [this] (juce::File file) {
        if (onSampleChosen != nullptr)
            onSampleChosen (file.getFullPathName());
    };
    addAndMakeVisible (waveformView);
    waveformView.setBuffer (processor.getRenderedSample());

    sampleSelector.onSampleChosen = [this] (juce::String path) {
        if (onSampleChosen != nullptr)
            onSampleChosen (path);
    };
    addAndMakeVisible (sampleSelector);
}

RemakeSampleComponent::~RemakeSampleComponent() = default;

void RemakeSampleComponent::resized()
{
    setScaledBounds (waveformView, 482.0f, 49.0f, 605.0f, 121.0f);

    const auto view = waveformView.getBounds();
    setScaledBounds (sampleSelector, (float) (view.getX() + (view.getWidth() - 180) / 2), (float) (view.getBottom() - 32), 180.0f, 30.0f);
}

} // namespace halvorand::gui
