#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A knob or section label of the product: centred, grey, in the given font at a height, and
    transparent to the mouse so that the control beneath it gets the clicks. */
void setUpProductLabel (juce::Component& parent, juce::Label& label, const juce::String& text, const juce::Font& font,
                        float height);

/** A product text button that toggles on click, with a transparent body, grey text when off and
    pink text when on; its parent hears its mouse events. */
void setUpProductTextButton (juce::Component& parent, juce::TextButton& button, const juce::String& text,
                             juce::LookAndFeel* lookAndFeel);

/** A drawable button from an SVG document: the drawing as it is, and a copy with one colour
    replaced by another for the pressed and switched-on states, on a transparent background.
    Returns false (and leaves the button without images) when the text is not an SVG document. */
bool setUpSvgButton (juce::DrawableButton& button, const juce::String& svgText, juce::Colour colourToReplace,
                     juce::Colour replacement);

/** Shows a drawable button's picture at its own size, centred, on a background that is clear
    until the mouse is over it or presses it (a faint light then). A drawable button of the
    style ImageOnButtonBackground would shrink the picture to half its height and draw an
    outlined box around it. */
void showPictureOnClearBackground (juce::DrawableButton& button);
