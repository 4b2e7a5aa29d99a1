#pragma once

#include "VDQLookAndFeel.h"
#include "VDQSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VDQ
{

/**
    One of the small Q knobs beside the response display's selected node: a disc on a line,
    over an invisible horizontal-drag slider (60 pixels of drag for the whole range). The disc
    moves towards the line's far end as Q rises; an inverted knob runs from right to left, in
    its drawing and its drag.

    Message thread only.
*/
class QComponent : public juce::Component
{
public:
    explicit QComponent (juce::NormalisableRange<float> qRange);
    ~QComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** Flips the drawing and the slider's drag direction. */
    void setInverted (bool shouldBeInverted);

    /** The disc's left edge for the slider's value, in the knob's own pixels. */
    float getDiscX() const;

    /** Pixels of horizontal drag for the whole range. */
    static constexpr int dragPixelsForFullRange = 60;

    /** Called whenever the slider's value changes, from a drag or from setValue with a
        notification. */
    std::function<void()> onValueChange;
    float value = 0.707f;
    juce::NormalisableRange<float> range;
    VDQLookAndFeel lookAndFeel { {}, 0 };
    InvisibleSlider slider;
    juce::Colour knobColour { 0xff328cb4 };
    bool hovered = false;
    bool inverted = false;
    bool shownEnabled = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QComponent)
};

} // namespace VDQ
