/*
 * Builds the editor's content from the preset browser, the main face and the edit panel, and
 * passes the panels' clicks and sample choices up through its own callbacks. Sample choices from
 * either panel first go through sampleChosen, so both selectors step from the same file. The
 * editor pushes the sample's path and renderings in, and each is copied into both panels. resized
 * lays the panels out by the expanded flag.
 */
#include "HalvorandRemakeComponent.h"

#include "engine/VornalisHalvorandAudioProcessor.h"

HalvorandRemakeComponent::HalvorandRemakeComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                                    VDQAudioProcessorEditorBase::ControlFactory& controlFactory,
                                                    VornalisHalvorandAudioProcessor& processor)
    : parameters (parameterTree),
      presetBrowser (processor.getPresetManager()),
      mainFace (parameterTree, controlFactory, processor),
      editPanel (parameterTree, controlFactory, processor)
{
    editPanel.onSampleChosen = [this] (juce::String path) { sampleChosen (path); };
    editPanel.onPreviewNotePlayed = [this] { triggerSpeaker(); };
    addAndMakeVisible (editPanel);
    addAndMakeVisible (presetBrowser);

    // The callback is read at click time, so the editor may set it after construction; while it is
    // unset the click does nothing.
    mainFace.onInfoButtonClicked = [this] (VDQImageButton* button) {
        if (onInfoButtonClicked != nullptr)
            onInfoButtonClicked (button);
    };
    mainFace.onResizeButtonClicked = [this] {
        if (onResizeButtonClicked != nullptr)
            onResizeButtonClicked();
    };
    mainFace.onToggleExpanded = [this] {
        if (onToggleExpanded != nullptr)
            onToggleExpanded();
    };
    mainFace.onSampleChosen = [this] (juce::String path) { sampleChosen (path); };

    // Last, so that it lies in front of the other two where they overlap.
    addAndMakeVisible (mainFace);
}

HalvorandRemakeComponent::~HalvorandRemakeComponent() = default;

void HalvorandRemakeComponent::pushSamplePath (juce::String path, bool playing)
{
    mainFace.sampleSelector.setSample (path, playing);
    editPanel.samplePage.sampleSelector.setSample (path, playing);
}

void HalvorandRemakeComponent::showRenderedSample (const juce::AudioBuffer<float>& rendered)
{
    mainFace.outputView.setBuffer (rendered);
    editPanel.samplePage.waveformView.setBuffer (rendered);
}

// Takes no account of whether the file loads: the outcome is only known later, after
// onSampleChosen has run.
void HalvorandRemakeComponent::sampleChosen (const juce::String& path)
{
    // Whether or not it loads, both selectors' arrows go on from the file tried.
    mainFace.sampleSelector.setLastTried (path);
    editPanel.samplePage.sampleSelector.setLastTried (path);

    if (onSampleChosen != nullptr)
        onSampleChosen (path);
}

void HalvorandRemakeComponent::triggerSpeaker()
{
    mainFace.speaker.trigger();
}

void HalvorandRemakeComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void HalvorandRemakeComponent::resized()
{
    // The panels overlap by 5 design pixels: the face starts at x 295 within the browser's 300,
    // and the edit panel starts at y 695 within the face's 700, reaching 998.
    if (expanded)
    {
        setScaledBounds (presetBrowser, 0.0f, 0.0f, 300.0f, 700.0f);
        setScaledBounds (mainFace, 295.0f, 0.0f, 905.0f, 700.0f);
        setScaledBounds (editPanel, 0.0f, 695.0f, 1200.0f, 303.0f);
    }
    else
    {
        // The edit panel keeps its last place, below the visible area.
        setScaledBounds (mainFace, -5.0f, 0.0f, 905.0f, 700.0f);
    }

    // The browser keeps its last bounds while hidden in the compact view.
    presetBrowser.setVisible (expanded);
}
