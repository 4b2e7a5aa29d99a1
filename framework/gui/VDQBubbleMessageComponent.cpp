/*
 * Lays out a hint text, places the bubble at a component or an area, and lets a timer hide it.
 * Both showAt overloads go through prepare and startShowing, so each show renews the expiry.
 * startShowing stamps the expiry and starts the 77 ms checks, timerCallback compares the counters,
 * and hide stops the timer, fades, hides and may delete the bubble.
 */
#include "VDQBubbleMessageComponent.h"

#include <cmath>

namespace VDQ
{

BubbleMessageComponent::BubbleMessageComponent() = default;

BubbleMessageComponent::~BubbleMessageComponent()
{
    stopTimer();
}

juce::uint32 BubbleMessageComponent::getMillisecondCounter() const
{
    return juce::Time::getMillisecondCounter();
}

void BubbleMessageComponent::prepare (const juce::AttributedString& text, bool deleteSelfAfterUse)
{
    textLayout.createLayoutWithBalancedLineLengths (text, maximumLineWidth);
    deleteAfterUse = deleteSelfAfterUse;
}

void BubbleMessageComponent::showAt (juce::Component* target, const juce::AttributedString& text, bool deleteSelfAfterUse)
{
    // A null target leaves the bubble as it was: no new layout, no move, no timer.
    if (target == nullptr)
        return;

    prepare (text, deleteSelfAfterUse);
    setPosition (target);
    startShowing();
}

void BubbleMessageComponent::showAt (juce::Rectangle<int> targetArea, const juce::AttributedString& text, bool deleteSelfAfterUse)
{
    prepare (text, deleteSelfAfterUse);
    setPosition (targetArea);
    startShowing();
}

void BubbleMessageComponent::startShowing()
{
    setVisible (true);
    expiryTime = getMillisecondCounter() + (juce::uint32) displayTimeMs;

    // Far ahead of any click that can happen while the bubble shows, so clicks never close it.
    mouseClickCounter = juce::Desktop::getInstance().getMouseButtonClickCounter() + 0xfffff;
    startTimer (timerIntervalMs);
}

void BubbleMessageComponent::timerCallback()
{
    if (juce::Desktop::getInstance().getMouseButtonClickCounter() > mouseClickCounter)
    {
        hide (false);
    }
    else if (expiryTime != 0 && getMillisecondCounter() > expiryTime)
    {
        // hide resets expiryTime to 0, so a tick that arrives after hiding does nothing here.
        hide (true);
    }
}

void BubbleMessageComponent::hide (bool fade)
{
    stopTimer();
    expiryTime = 0;

    // The animator draws a snapshot of the bubble fading away while the bubble itself is
    // already hidden; without a screen there is nothing to fade.
    if (fade && isShowing() && fadeOutLength > 0)
        juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeOutLength);

    setVisible (false);

    // Deletion stays last: nothing after it may touch a member.
    if (deleteAfterUse)
        delete this;
}

void BubbleMessageComponent::getContentSize (int& width, int& height)
{
    // Adds 10 px on each side and 7 px above and below, the margins paintContent draws within; a
    // layout of 100.2 x 30 gives 121 x 44.
    width = (int) std::ceil (textLayout.getWidth()) + 20;
    height = (int) std::ceil (textLayout.getHeight()) + 14;
}

void BubbleMessageComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    textLayout.draw (g, { 10.0f, 7.0f, (float) width - 20.0f, (float) height - 14.0f });
}

} // namespace VDQ
