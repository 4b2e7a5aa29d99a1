#include "ProductResources.h"

#include "BinaryData.h"

#include "framework/gui/VDQLookAndFeel.h"

namespace halvorand::gui
{

ProductResources::Data ProductResources::get (const juce::String& fileName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (fileName == BinaryData::originalFilenames[i])
        {
            Data result;
            result.data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], result.size);
            return result;
        }
    }

    return {};
}

namespace
{
juce::Typeface::Ptr createTypeface (const char* fileName)
{
    const auto font = ProductResources::get (fileName);
    return font.isValid() ? juce::Typeface::createSystemTypefaceFor (font.data, (size_t) font.size) : nullptr;
}
} // namespace

juce::Typeface::Ptr ProductResources::createTextTypeface()
{
    return createTypeface (textFontFile);
}

juce::Typeface::Ptr ProductResources::createBoldTypeface()
{
    return createTypeface (boldFontFile);
}

juce::Font ProductResources::createTextFont (float height)
{
    if (auto typeface = createTextTypeface())
        return juce::Font (typeface).withHeight (height);

    return juce::Font (height);
}

juce::Image ProductResources::getImage (const juce::String& fileName)
{
    const auto resource = get (fileName);

    if (! resource.isValid())
        return {};

    const auto hash = (juce::int64) (juce::pointer_sized_int) resource.data;
    auto image = juce::ImageCache::getFromHashCode (hash);

    if (! image.isValid())
    {
        image = juce::ImageFileFormat::loadFrom (resource.data, (size_t) resource.size);

        if (image.isValid())
            juce::ImageCache::addImageToCache (image, hash);
    }

    return image;
}

juce::Image ProductResources::getImageForScale (const juce::String& fileName, float pixelScale)
{
    if (pixelScale > 1.0f)
    {
        const auto extension = juce::File::createFileWithoutCheckingPath ("/" + fileName).getFileExtension();
        const auto sharp = getImage (fileName.dropLastCharacters (extension.length()) + "@2x" + extension);

        if (sharp.isValid())
            return sharp;
    }

    return getImage (fileName);
}

void ProductResources::drawImage (juce::Graphics& g, const juce::String& fileName, juce::Rectangle<float> area)
{
    const auto image = getImageForScale (fileName, g.getInternalContext().getPhysicalPixelScaleFactor());

    if (image.isValid())
        VDQ::drawImageWithin (g, image, area);
}

juce::String ProductResources::getText (const juce::String& fileName)
{
    const auto resource = get (fileName);
    return resource.isValid() ? juce::String::fromUTF8 (static_cast<const char*> (resource.data), resource.size) : juce::String();
}

std::unique_ptr<juce::Drawable> ProductResources::getDrawable (const juce::String& fileName)
{
    const auto text = getText (fileName);

    if (text.isEmpty())
        return {};

    if (auto svg = juce::parseXML (text))
        return juce::Drawable::createFromSVG (*svg);

    return {};
}

} // namespace halvorand::gui
