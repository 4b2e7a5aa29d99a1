#pragma once

#include "OnScreenWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VDQ
{

/**
    The bubble that a framework control shows at itself (a slider's value, a button's on or off
    text): one line in a font, in the tooltip text colour of the control, placed at the control
    whether the bubble is a child of a parent component or on the desktop. Subclasses move the
    target area and say what the bubble's timer does.

    Message thread only.
*/
class ControlBubbleComponent : public juce::BubbleComponent,
                               public juce::Timer
{
public:
    ControlBubbleComponent (juce::Component& owner, const juce::Font& font);

    /** Shows the bubble with a text: as a child of the parent, or without one on the desktop,
        scaled as its control is. On the desktop it hides when the window its control lies in
        cannot be seen any more (a host may hide the editor's window and keep it), as a child
        hides with its parent's window. */
    void showIn (juce::Component* parent, const juce::String& newText);

    /** Shows a new text and places the bubble at its control again. */
    void updateText (const juce::String& newText);

    // clang-format off
    const juce::String& getText() const noexcept   { return text; }
    const juce::Font& getFont() const noexcept     { return font; }
    // clang-format on

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;

protected:
    /** Where the bubble points, given the control's bounds in the bubble's coordinates. */
    virtual juce::Rectangle<int> getTargetArea (juce::Rectangle<int> ownerArea) { return ownerArea; }

    /** Scales the text's line height of 1.6 font heights. */
    virtual float getHeightFactor() const { return 1.0f; }

    virtual juce::Justification getTextJustification() const { return juce::Justification::centred; }

private:
    juce::Component& ownerComponent;
    juce::Font font;
    juce::String text;
    std::unique_ptr<OnScreenWatcher> controlsWindow; // while on the desktop

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlBubbleComponent)
};

} // namespace VDQ
