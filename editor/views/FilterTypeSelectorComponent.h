#pragma once

#include "framework/gui/VDQAudioProcessorEditorBase.h"
#include "framework/gui/VDQButtons.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace halvorand::gui
{

/**
    The filter page's type chooser: the current type's name ("LP12" ... "BP24") between two
    arrows in a thin rounded frame. The arrows step "paramFilterType" through the six types and
    wrap at both ends (left from LP12 gives BP24, right from BP24 gives LP12); each step is one
    gesture, written through the parameter tree's value. The name follows the parameter only
    through setType, which the page calls.

    Message thread only.
*/
class FilterTypeSelectorComponent : public juce::Component
{
public:
    FilterTypeSelectorComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory,
                                 const juce::Font& font);
    ~FilterTypeSelectorComponent() override;

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

    /** Shows the name of the type at an index (no name outside the list). */
    void setType (int index);

    /** What the arrows do: one type to the left (-1) or right (+1) of the parameter's current
        type, wrapping. */
    void stepType (int direction);

    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;
    juce::Font font;
    VDQLabel label;
    juce::DrawableButton leftButton { "Type Left", juce::DrawableButton::ImageOnButtonBackgroundOriginalSize };
    juce::DrawableButton rightButton { "Type Right", juce::DrawableButton::ImageOnButtonBackgroundOriginalSize };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTypeSelectorComponent)
};

} // namespace halvorand::gui
