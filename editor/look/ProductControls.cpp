/*
 * Helpers that give labels, text buttons and drawable buttons the product's look.
 * setUpProductLabel and setUpProductTextButton also add their control to the parent and make it
 * visible; setUpSvgButton and showPictureOnClearBackground only style a button the caller has
 * placed. setUpSvgButton builds its pictures from SVG text and returns whether that text parsed.
 */
#include "ProductControls.h"

void setUpProductLabel (juce::Component& parent, juce::Label& label, const juce::String& text, const juce::Font& font,
                        float height)
{
    label.setText (text, juce::dontSendNotification);

    if (label.getJustificationType() != juce::Justification::centred)
        label.setJustificationType (juce::Justification::centred);

    label.setFont (font.withHeight (height));
    label.setColour (juce::Label::textColourId, juce::Colour (0xff6a6d78));

    if (label.getMinimumHorizontalScale() != 1.0f)
        label.setMinimumHorizontalScale (1.0f);

    label.setInterceptsMouseClicks (false, false);
    parent.addAndMakeVisible (label);
}

void setUpProductTextButton (juce::Component& parent, juce::TextButton& button, const juce::String& text,
                             juce::LookAndFeel* lookAndFeel)
{
    // getLookAndFeel returns a reference, so a null lookAndFeel always differs from it and resets
    // the button to its default look.
    if (&button.getLookAndFeel() != lookAndFeel)
        button.setLookAndFeel (lookAndFeel);

    button.setButtonText (text);
    button.setClickingTogglesState (true);
    // The parent's mouseEnter and mouseExit then also run when the pointer crosses this button.
    button.addMouseListener (&parent, false);

    // A zero alpha in both states leaves the body clear, so only the text colour shows whether the
    // button is on.
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ffffff));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00ffffff));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff484a54));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffff8080));

    parent.addAndMakeVisible (button);
}

bool setUpSvgButton (juce::DrawableButton& button, const juce::String& svgText, juce::Colour colourToReplace,
                     juce::Colour replacement)
{
    const auto svg = juce::parseXML (svgText);

    // parseXML gives null for malformed text, and a document whose root is not <svg> is turned
    // away before createFromSVG.
    if (svg == nullptr || ! svg->hasTagName ("svg"))
        return false;

    const auto first = juce::Drawable::createFromSVG (*svg);

    if (first == nullptr)
        return false;

    // The colour swap goes into a copy so that the plain drawing stays for the other states.
    const auto copy = first->createCopy();
    copy->replaceColour (colourToReplace, replacement);

    // JUCE's order: normal, over, down, disabled, then the same four when switched on.
    button.setImages (first.get(), first.get(), copy.get(), first.get(), copy.get(), copy.get(), first.get(), copy.get());
    // A transparent background in both states, so only the drawing shows. With the image order
    // above, a switched-on button that is pressed shows the plain drawing.
    button.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    button.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
    return true;
}

void showPictureOnClearBackground (juce::DrawableButton& button)
{
    button.setButtonStyle (juce::DrawableButton::ImageOnButtonBackgroundOriginalSize);
    // Zero alpha on both states, so the body shows nothing of its own when idle.
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    button.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
}
