/*
 * Sizes, places and draws a one-line bubble for its owner control. showIn makes the bubble a child
 * or a desktop window, then updateText stores the text and repositions it; BubbleComponent then
 * asks getContentSize and paintContent for its size and drawing.
 */
#include "VDQControlBubbleComponent.h"

#include <cmath>

namespace VDQ
{

ControlBubbleComponent::ControlBubbleComponent (juce::Component& owner, const juce::Font& fontToUse)
    : ownerComponent (owner), font (fontToUse)
{
    setAlwaysOnTop (true);
}

void ControlBubbleComponent::showIn (juce::Component* parent, const juce::String& newText)
{
    if (parent == nullptr)
    {
        // On the desktop the bubble takes its control's scale as a transform, so it matches a
        // scaled editor.
        setTransform (juce::AffineTransform::scale (juce::Component::getApproximateScaleFactorForComponent (&ownerComponent)));
        addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses
                      | juce::ComponentPeer::windowIgnoresMouseClicks);

        controlsWindow = std::make_unique<OnScreenWatcher> (
            ownerComponent, [this] (bool seen) {
                if (! seen)
                    setVisible (false);
            },
            OnScreenWatcher::Rule::notInHiddenWindow);
    }
    else
    {
        controlsWindow.reset();
        parent->addChildComponent (*this);
    }

    updateText (newText);
    setVisible (true);
}

void ControlBubbleComponent::updateText (const juce::String& newText)
{
    text = newText;

    juce::Rectangle<int> ownerArea;

    // setPosition works in the bubble's own coordinates: a child gets the control's area in its
    // parent, and a desktop bubble gets the control's screen area with its own scale undone.
    if (auto* parent = getParentComponent())
        ownerArea = parent->getLocalArea (&ownerComponent, ownerComponent.getLocalBounds());
    else
        ownerArea = ownerComponent.getScreenBounds().transformedBy (getTransform().inverted());

    setPosition (getTargetArea (ownerArea), 0, 0);
    repaint();
}

void ControlBubbleComponent::getContentSize (int& width, int& height)
{
    // 18 pixels pad the text width; with a 10-pixel font and a factor of 1 the height is 16.
    width = (int) std::ceil (font.getStringWidthFloat (text)) + 18;
    height = (int) (font.getHeight() * 1.6f * getHeightFactor());
}

void ControlBubbleComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (ownerComponent.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, juce::Rectangle<int> (width, height), getTextJustification(), 1);
}

} // namespace VDQ
