#pragma once

#include "LookSamples.h"

#include "framework/gui/PresetMenuComponent.h"
#include "framework/gui/VDQButtons.h"
#include "framework/gui/VDQOverlays.h"
#include "framework/gui/VDQSlider.h"
#include "framework/gui/VDQTempoBoxComponent.h"

#include <memory>
#include <vector>

namespace brolk::screenshot
{

/** The framework's controls: knobs at 0, 50 and 100 % in the framework's and the product's
    look, faders, value bubbles, text, arrow and image buttons in their states, the tempo box
    and the framework's preset bar. */
class ControlSamples : public SampleSheet
{
public:
    ControlSamples();
    ~ControlSamples() override;

private:
    VDQSlider& addKnob (juce::LookAndFeel& look, juce::Slider::SliderStyle style, double value, juce::Rectangle<int> bounds);

    VDQLookAndFeel frameworkLook { {}, 0 };
    halvorand::gui::RemakeLookAndFeel productLook, faderLook;
    std::vector<std::unique_ptr<VDQSlider>> sliders;
    std::vector<std::unique_ptr<juce::Button>> buttons;
    VDQTempoBoxComponent tempoBox;
    PresetSelectionComponent presetBar;
};

/**
    The four overlays over the product's face, side by side at the size of the editor's content
    area: about, input calibration, MIDI mappings and MIDI learn (showing a learned note).
    Setting size=expanded uses the expanded content area (1200 x 1003) instead of the compact
    one (900 x 700).
*/
class OverlaySamples : public juce::Component
{
public:
    explicit OverlaySamples (bool expanded);
    ~OverlaySamples() override;

    void paint (juce::Graphics&) override;

private:
    juce::Image face;
    AboutComponent about { "Vornalis", "Vornalis Brolk", "1.0.0", "18f3a2c" };
    InputCalibrationComponent inputCalibration;
    VDQMidiMappingsComponent midiMappings;
    VDQMidiLearnComponent midiLearn { nullptr };
    int cellWidth, cellHeight;
};

} // namespace brolk::screenshot
