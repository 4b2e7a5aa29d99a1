#include "ProductResources.h"

#include "BinaryData.h"

#include "framework/gui/VDQLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace
{
/** Pictures already resampled to the device pixels they cover, by name and size. */
struct ResampledPicture
{
    juce::String fileName;
    juce::Image source, resampled;
};

std::vector<ResampledPicture>& resampledPictures()
{
    static std::vector<ResampledPicture> pictures;
    return pictures;
}

/** The picture resampled in high quality to a size, made once and kept: the large panels are
    painted again with every frame of the speaker's animation, and resampling them each time
    would cost that frame most of its time. A few sizes of each picture are kept (several
    editors may be open at different sizes); a picture's older sizes go first. */
juce::Image resampledTo (const juce::String& fileName, const juce::Image& source, int width, int height)
{
    constexpr size_t sizesKept = 4;
    auto& pictures = resampledPictures();
    size_t sizesOfThisPicture = 0;

    for (auto it = pictures.begin(); it != pictures.end(); ++it)
    {
        if (it->fileName != fileName)
            continue;

        if (it->source == source && it->resampled.getWidth() == width && it->resampled.getHeight() == height)
        {
            // The most recently used last.
            auto found = std::move (*it);
            pictures.erase (it);
            pictures.push_back (std::move (found));
            return pictures.back().resampled;
        }

        ++sizesOfThisPicture;
    }

    if (sizesOfThisPicture >= sizesKept)
        pictures.erase (std::find_if (pictures.begin(), pictures.end(), [&] (const ResampledPicture& p) { return p.fileName == fileName; }));

    pictures.push_back ({ fileName, source, source.rescaled (width, height, juce::Graphics::highResamplingQuality) });
    return pictures.back().resampled;
}
} // namespace

void ProductResources::drawImage (juce::Graphics& g, const juce::String& fileName, juce::Rectangle<float> area)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto image = getImageForScale (fileName, scale);

    if (! image.isValid() || area.isEmpty())
        return;

    // Where the area covers whole device pixels closely enough for JUCE to blit a picture of
    // that many pixels without resampling it again (within 0.002 of a pixel per pixel), the
    // picture is resampled once to that size. Small pictures at odd sizes are resampled as
    // they are drawn.
    const auto deviceWidth = area.getWidth() * scale, deviceHeight = area.getHeight() * scale;
    const auto width = juce::roundToInt (deviceWidth), height = juce::roundToInt (deviceHeight);
    const auto whole = [] (float exact, int rounded) { return rounded > 0 && std::abs (exact / (float) rounded - 1.0f) < 0.001f; };

    if (! whole (deviceWidth, width) || ! whole (deviceHeight, height))
    {
        VDQ::drawImageWithin (g, image, area);
        return;
    }

    const auto picture = width == image.getWidth() && height == image.getHeight() ? image : resampledTo (fileName, image, width, height);
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (picture, juce::AffineTransform::scale (area.getWidth() / (float) width, area.getHeight() / (float) height)
                                         .translated (area.getX(), area.getY()));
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
