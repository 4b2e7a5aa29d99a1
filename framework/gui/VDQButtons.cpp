/*
 * Holds the framework's buttons. A text button sizes its font through its own look-and-feel. An
 * image button shows a hint on hover and an on/off bubble whose life it times from its own mouse
 * moves and exits. A parameter-bound variant takes right clicks for a context menu. An arrow
 * button draws a unit-square path scaled into an area that depends on its shape.
 */
#include "VDQButtons.h"

//==============================================================================
VDQTextButton::VDQTextButton (const juce::String& buttonText)
    : juce::TextButton (buttonText)
{
    setLookAndFeel (&ownLookAndFeel);
}

VDQTextButton::~VDQTextButton()
{
    // Members are destroyed after this body and the Component base after them, so the pointer to
    // ownLookAndFeel must be dropped here, before that object goes.
    setLookAndFeel (nullptr);
}

void VDQTextButton::resized()
{
    juce::TextButton::resized();
    // With fontHeight at -1, a 30 px high button gets a 15 px font; the height is refreshed on
    // every resize.
    ownLookAndFeel.buttonFontHeight = fontHeight == -1.0f ? (float) getHeight() / 2.0f : fontHeight;
}

//==============================================================================
VDQImageButton::PopupDisplayComponent::PopupDisplayComponent (VDQImageButton& ownerButton)
    : VDQ::ControlBubbleComponent (ownerButton, juce::Font()),
      owner (ownerButton)
{
}

juce::Rectangle<int> VDQImageButton::PopupDisplayComponent::getTargetArea (juce::Rectangle<int> buttonArea)
{
    // Draws the button's area in by the inset on each side, clamping at zero: a width of 10 with
    // inset.x 8 gives 0, not -6.
    const auto inset = owner.popupInset;
    return { buttonArea.getX() + inset.x, buttonArea.getY() + inset.y,
             juce::jmax (0, buttonArea.getWidth() - 2 * inset.x), juce::jmax (0, buttonArea.getHeight() - 2 * inset.y) };
}

void VDQImageButton::PopupDisplayComponent::timerCallback()
{
    // hidePopup destroys this bubble, so the timer is stopped first and nothing follows the call.
    stopTimer();
    owner.hidePopup(); // deletes this bubble
}

//==============================================================================
VDQImageButton::VDQImageButton() = default;

VDQImageButton::~VDQImageButton()
{
    // offText and onText are declared after popup and would be destroyed before it; resetting here
    // removes the bubble while everything it may read is still intact.
    popup.reset();
}

void VDQImageButton::setButtonImages (juce::Component& parent, const juce::Image& normal, const juce::Image& over,
                                      const juce::Image& down)
{
    const juce::Colour noOverlay (0x00000000);
    // No resizing or rescaling of the images, no kept proportions, and an alpha threshold of 0, so
    // every pixel takes the mouse.
    setImages (false, false, false, normal, 1.0f, noOverlay, over, 1.0f, noOverlay, down, 1.0f, noOverlay, 0.0f);
    imageWidth = normal.getWidth();
    imageHeight = normal.getHeight();
    parent.addAndMakeVisible (*this);
}

double VDQImageButton::getMillisecondCounterHiRes() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

juce::String VDQImageButton::getPopupText() const
{
    return getToggleState() ? onText : offText;
}

void VDQImageButton::showPopup()
{
    if (popup != nullptr)
        return;

    popup = std::make_unique<PopupDisplayComponent> (*this);
    // The bubble takes the button's look-and-feel so that it draws in the same style.
    popup->setLookAndFeel (&getLookAndFeel());

    popup->showIn (popupParent, getPopupText());
}

void VDQImageButton::hidePopup()
{
    if (popup == nullptr)
        return;

    popup.reset();
    // mouseMove compares against this stamp, so a bubble closed by an exit or timeout does not
    // reopen at once.
    lastPopupDismissal = getMillisecondCounterHiRes();
}

void VDQImageButton::mouseMove (const juce::MouseEvent& e)
{
    juce::ImageButton::mouseMove (e);

    if (hintManager != nullptr && hintText.isNotEmpty() && hintEnabled)
        hintManager->showHint (this, hintText);

    if (popupEnabled && getMillisecondCounterHiRes() - lastPopupDismissal > VDQSlider::popupReopenDelayMs)
    {
        if (popup == nullptr)
            showPopup();

        // Each move restarts the bubble's timer, so it closes popupHoverTimeout after the last
        // movement; -1 keeps it open until the mouse leaves.
        if (popup != nullptr && popupHoverTimeout != -1)
            popup->startTimer (popupHoverTimeout);
    }
}

void VDQImageButton::mouseExit (const juce::MouseEvent& e)
{
    // The base is not called: the button stays pressed while a button is still held after leaving
    // it, and goes back to normal otherwise.
    const auto held = isEnabled() && isVisible() && ! isCurrentlyBlockedByAnotherModalComponent() && e.mods.isAnyMouseButtonDown();
    setState (held ? juce::Button::buttonDown : juce::Button::buttonNormal);

    if (popupEnabled)
        hidePopup();
}

bool VDQImageButton::hitTest (int x, int y)
{
    // The bounds are strict and hitRight and hitBottom are offsets from the right and bottom
    // edges: width 40, hitLeft 5, hitRight -5 accepts x from 6 to 34.
    if (customHitArea)
        return x > hitLeft && y > hitTop && x < getWidth() + hitRight && y < getHeight() + hitBottom;

    return juce::ImageButton::hitTest (x, y);
}

void VDQImageButton::clicked()
{
    juce::ImageButton::clicked();

    // The base may have toggled the state, so an open bubble shows the text for the new state.
    if (popup != nullptr)
        popup->updateText (getPopupText());
}

//==============================================================================
VDQSimpleImageButton::VDQSimpleImageButton() = default;
VDQSimpleImageButton::~VDQSimpleImageButton() = default;

void VDQSimpleImageButton::mouseDown (const juce::MouseEvent& e)
{
    // The menu takes the right click: the button neither presses nor toggles under it.
    if (e.mods.isPopupMenu() && contextMenuEnabled)
    {
        contextMenu.show (getScreenBounds(), parameter);
        return;
    }

    VDQImageButton::mouseDown (e);
}

//==============================================================================
VDQArrowButton::VDQArrowButton (const juce::String& name, bool pointsRight, juce::uint32 colour, int shapeToUse)
    : juce::Button (name), shape (shapeToUse), arrowColour (colour)
{
    if (shape == 1)
        arrowPath.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    else
    {
        arrowPath.startNewSubPath (1.0f, 0.0f);
        arrowPath.lineTo (0.0f, 0.5f);
        arrowPath.lineTo (1.0f, 1.0f);
    }

    // The triangle points right and the chevron left as drawn; turn whichever points the
    // other way.
    if ((shape == 1 && ! pointsRight) || (shape != 1 && pointsRight))
        arrowPath.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi, 0.5f, 0.5f));
}

juce::Rectangle<float> VDQArrowButton::getArrowArea (int shape, float width, float height)
{
    // The triangle fills the button less 6 px on every side: 30 x 20 gives 18 x 8 at (6, 6).
    if (shape == 1)
        return juce::Rectangle<float> (width, height).reduced (6.0f);

    // The chevron sits from a third of the width, a quarter wide, over the middle half of the
    // height: 30 x 20 gives (10, 5, 7.5, 10).
    return { width / 3.0f, height * 0.25f, width * 0.25f, height * 0.5f };
}

void VDQArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto lookColour = getLookAndFeel().findColour (juce::TextButton::buttonColourId);
    // Keyboard focus brightens the base by 30 %, otherwise it is dimmed to 90 %, capped at full
    // brightness.
    const auto brightness = juce::jmin (1.0f, lookColour.getBrightness() * (hasKeyboardFocus (true) ? 1.3f : 0.9f));
    auto base = lookColour.withBrightness (brightness);

    if (! isEnabled())
        base = base.withMultipliedAlpha (0.5f);

    if (down)
        base = base.brighter (0.2f);
    else if (highlighted)
        base = base.brighter (0.05f);

    const auto width = (float) getWidth(), height = (float) getHeight();
    auto shadowColour = lookColour;

    if (drawBackground)
    {
        // Inset by half a pixel so that the 1 px outline falls on whole pixels.
        const juce::Rectangle<float> area { 0.5f, 0.5f, width - 1.0f, height - 1.0f };
        const auto outline = findColour (juce::ComboBox::outlineColourId);
        juce::Path background;

        if (isConnectedOnLeft() || isConnectedOnRight())
        {
            // A corner is rounded only on a side that is not connected; the four flags are
            // top-left, top-right, bottom-left and bottom-right.
            const auto left = ! isConnectedOnLeft(), right = ! isConnectedOnRight();
            background.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 6.0f, 6.0f,
                                            left, right, left, right);
        }
        else
        {
            background.addRoundedRectangle (area, 6.0f);
        }

        g.setColour (base);
        g.fillPath (background);
        g.setColour (outline);
        g.strokePath (background, juce::PathStrokeType (1.0f));
        shadowColour = outline;
    }

    auto arrow = arrowPath;
    // false: the arrow is stretched to fill the area, not kept square.
    arrow.applyTransform (arrow.getTransformToScaleToFit (getArrowArea (shape, width, height), false));

    // The shadow follows the outline when a background is drawn and the look's button colour
    // otherwise, and tightens from 4 to 2 px while pressed.
    juce::DropShadow (shadowColour.withAlpha ((juce::uint8) 0x4c), down ? 2 : 4, {}).drawForPath (g, arrow);

    g.setColour (arrowColour);

    if (shape == 1)
        g.fillPath (arrow);
    else
        g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
