#pragma once

#include "framework/gui/VDQButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorand::gui
{

/**
    An image component for one of the product's embedded pictures. It holds the plain picture
    (its size is the picture's) and paints, stretched over its bounds, the version that suits
    the display: the "@2x" picture where one design pixel covers more than one device pixel,
    both in high-quality resampling (see ProductResources::drawImage). A picture that is not
    compiled in, or does not decode, leaves the component empty.

    Message thread only.
*/
class ProductImageComponent : public juce::ImageComponent
{
public:
    ProductImageComponent();
    ~ProductImageComponent() override;

    /** Takes the embedded picture of that name; false when there is none. */
    bool setPicture (const juce::String& fileName);

    void paint (juce::Graphics&) override;

private:
    juce::String pictureName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductImageComponent)
};

/**
    An image button of the framework whose picture is one of the product's embedded pictures,
    drawn in the version that suits the display, as ProductImageComponent draws.
*/
class ProductImageButton : public VDQImageButton
{
public:
    ProductImageButton();
    ~ProductImageButton() override;

    /** The picture as the button's normal, over and down image, the button sized to it and
        added to the parent; false when the picture is not compiled in. */
    bool setPicture (juce::Component& parent, const juce::String& fileName);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::String pictureName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductImageButton)
};

} // namespace halvorand::gui
