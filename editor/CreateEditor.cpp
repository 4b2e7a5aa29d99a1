// The processor's editor is made here, on the editor's side, so that the engine's sources
// include nothing of the GUI.

#include "VornalisHalvorandAudioProcessorEditor.h"
#include "engine/VornalisHalvorandAudioProcessor.h"

juce::AudioProcessorEditor* VornalisHalvorandAudioProcessor::createEditor()
{
    return new VornalisHalvorandAudioProcessorEditor (*this, getParameterTree());
}
