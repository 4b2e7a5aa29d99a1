/*
 * Picture holders for the product's embedded images. Each class keeps the file name it was given
 * and paints through ProductResources::drawImage by that name, so the version that suits the
 * display is chosen at paint time. An unknown name leaves the earlier state unchanged.
 */
#include "ProductImageComponent.h"

#include "ProductResources.h"

namespace halvorand::gui
{

ProductImageComponent::ProductImageComponent()
{
    setImagePlacement (juce::RectanglePlacement::centred);
}

ProductImageComponent::~ProductImageComponent() = default;

bool ProductImageComponent::setPicture (const juce::String& fileName)
{
    const auto picture = ProductResources::getImage (fileName);

    if (! picture.isValid())
        return false;

    // Stored only after the picture decoded, so paint never looks up a name that failed.
    pictureName = fileName;

    if (picture != getImage())
        setImage (picture);

    return true;
}

void ProductImageComponent::paint (juce::Graphics& g)
{
    // Until a picture has been set, nothing is painted.
    if (pictureName.isNotEmpty())
        ProductResources::drawImage (g, pictureName, getLocalBounds().toFloat());
}

//==============================================================================
ProductImageButton::ProductImageButton() = default;
ProductImageButton::~ProductImageButton() = default;

bool ProductImageButton::setPicture (juce::Component& parent, const juce::String& fileName)
{
    const auto picture = ProductResources::getImage (fileName);

    if (! picture.isValid())
        return false;

    pictureName = fileName;
    setButtonImages (parent, picture, picture, picture);
    // The size comes from the plain picture, so the button is as large in design pixels as the 1x
    // image.
    setSize (picture.getWidth(), picture.getHeight());
    return true;
}

void ProductImageButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Normal, over and down are the same picture.
    if (pictureName.isNotEmpty())
        ProductResources::drawImage (g, pictureName, getLocalBounds().toFloat());
}

} // namespace halvorand::gui
