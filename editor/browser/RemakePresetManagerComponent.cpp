#include "RemakePresetManagerComponent.h"

namespace halvorand::gui
{

RemakePresetManagerComponent::RemakePresetManagerComponent (juce::PresetManagerModel& presetModel)
    : model (presetModel)
{
    background.setPicture ("bg_presets.png");
    addAndMakeVisible (background);
}

RemakePresetManagerComponent::~RemakePresetManagerComponent() = default;

void RemakePresetManagerComponent::resized()
{
    setScaledBounds (background, 0.0f, 0.0f, (float) designWidth, (float) designHeight);
}

} // namespace halvorand::gui
