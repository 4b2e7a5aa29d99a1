#include "DevicePicture.h"

#include <cstring>

namespace VDQ
{

namespace
{
/** Reads the software renderer's transform. The renderer keeps it in a protected state stack;
    a pointer to that member, formed through a derived class, reaches it without a cast. */
struct SoftwareRendererState : public juce::LowLevelGraphicsSoftwareRenderer
{
    static juce::AffineTransform transformOf (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        return stateOf (renderer).transform.getTransform();
    }

    static juce::RenderingHelpers::SoftwareRendererSavedState& stateOf (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        auto& states = renderer.*(&SoftwareRendererState::stack);
        return *states.operator->();
    }
};

/** The parts of an ARGB image that hold any pixel that is not clear: the runs of neighbouring
    tiles that do, row of tiles by row of tiles. */
std::vector<juce::Rectangle<int>> findPaintedParts (const juce::Image& image, int tileSize)
{
    std::vector<juce::Rectangle<int>> parts;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int top = 0; top < image.getHeight(); top += tileSize)
    {
        for (int left = 0; left < image.getWidth(); left += tileSize)
        {
            const auto tile = juce::Rectangle<int> (left, top, tileSize, tileSize).getIntersection (image.getBounds());
            auto painted = false;

            for (int y = tile.getY(); y < tile.getBottom() && ! painted; ++y)
            {
                const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (tile.getX(), y));

                for (int x = 0; x < tile.getWidth() && ! painted; ++x)
                    painted = pixel[x].getAlpha() != 0;
            }

            if (! painted)
                continue;

            if (! parts.empty() && parts.back().getY() == tile.getY() && parts.back().getRight() == tile.getX())
                parts.back().setRight (tile.getRight());
            else
                parts.push_back (tile);
        }
    }

    return parts;
}
} // namespace

std::optional<juce::AffineTransform> getDeviceTransform (juce::Graphics& g)
{
    if (auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext()))
        return SoftwareRendererState::transformOf (*renderer);

    return std::nullopt;
}

bool isUpright (const juce::AffineTransform& t) noexcept
{
    return t.mat01 == 0.0f && t.mat10 == 0.0f && t.mat00 > 0.0f && t.mat11 > 0.0f;
}

bool samePlacement (const juce::AffineTransform& a, const juce::AffineTransform& b) noexcept
{
    constexpr float scaleTolerance = 1.0e-5f, offsetTolerance = 1.0f / 512.0f;
    return std::abs (a.mat00 - b.mat00) < scaleTolerance && std::abs (a.mat11 - b.mat11) < scaleTolerance
           && std::abs (a.mat01 - b.mat01) < scaleTolerance && std::abs (a.mat10 - b.mat10) < scaleTolerance
           && std::abs (a.mat02 - b.mat02) < offsetTolerance && std::abs (a.mat12 - b.mat12) < offsetTolerance;
}

void copyDevicePixels (juce::Graphics& g, const juce::Image& image, juce::Point<int> deviceOrigin, const juce::AffineTransform& deviceTransform,
                       const std::vector<juce::Rectangle<int>>* parts, float opacity)
{
    // Image pixel p lands on device pixel p + the origin: the user transform undoes the
    // context's own. Low resampling quality makes JUCE round the position instead of
    // interpolating when the float products miss whole pixels by a hair.
    const auto imageToUser = juce::AffineTransform::translation ((float) deviceOrigin.x, (float) deviceOrigin.y)
                                 .followedBy (deviceTransform.inverted());

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (opacity);

    if (parts == nullptr)
    {
        g.drawImageTransformed (image, imageToUser);
        return;
    }

    // Each part on its own: a clip of many rectangles would make JUCE cut every copy by each.
    for (const auto& part : *parts)
    {
        const auto partInUserSpace = part.toFloat().transformedBy (imageToUser).getSmallestIntegerContainer();

        if (g.getInternalContext().clipRegionIntersects (partInUserSpace))
            g.drawImageTransformed (image.getClippedImage (part),
                                    juce::AffineTransform::translation ((float) part.getX(), (float) part.getY()).followedBy (imageToUser));
    }
}

void copyOpaqueDevicePixels (juce::Graphics& g, const juce::Image& image, juce::Point<int> deviceOrigin, const juce::AffineTransform& deviceTransform)
{
    using Region = juce::RenderingHelpers::ClipRegions<juce::RenderingHelpers::SoftwareRendererSavedState>::RectangleListRegion;
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());

    if (renderer == nullptr)
    {
        copyDevicePixels (g, image, deviceOrigin, deviceTransform);
        return;
    }

    auto& state = SoftwareRendererState::stateOf (*renderer);
    auto* clip = dynamic_cast<Region*> (state.clip.get());

    // JUCE blends every pixel of an ARGB image, opaque or not, and copies rows only between
    // RGB images: where the pixels share the target's format and the clip is made of
    // rectangles, the rows are copied here.
    if (clip == nullptr || state.image.isNull() || state.image.getFormat() != image.getFormat() || state.fillType.getOpacity() < 1.0f
        || ! samePlacement (state.transform.getTransform(), deviceTransform))
    {
        copyDevicePixels (g, image, deviceOrigin, deviceTransform);
        return;
    }

    const auto imageArea = image.getBounds() + deviceOrigin;
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (state.image, juce::Image::BitmapData::readWrite);

    for (const auto& part : clip->clip)
    {
        const auto area = part.getIntersection (imageArea).getIntersection (state.image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (area.getX(), y), from.getPixelPointer (area.getX() - deviceOrigin.x, y - deviceOrigin.y),
                         (size_t) (area.getWidth() * to.pixelStride));
    }
}

juce::Image::PixelFormat getDeviceFormat (juce::Graphics& g)
{
    if (auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext()))
        if (SoftwareRendererState::stateOf (*renderer).image.getFormat() == juce::Image::RGB)
            return juce::Image::RGB;

    return juce::Image::ARGB;
}

//==============================================================================
void DevicePicture::release()
{
    image = {};
    paintedParts.clear();
    valid = false;
}

void DevicePicture::draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& painter, float opacity)
{
    const auto transform = getDeviceTransform (g);

    // Only a picture that lands upright on the pixel grid can be copied pixel for pixel.
    if (! transform.has_value() || ! isUpright (*transform))
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);

        if (opacity < 1.0f)
            g.beginTransparencyLayer (opacity);

        painter (g);

        if (opacity < 1.0f)
            g.endTransparencyLayer();

        return;
    }

    // The device pixels that the area touches: where JUCE clips a component's painting to.
    const auto device = area.toFloat().transformedBy (*transform).getSmallestIntegerContainer();

    if (device.isEmpty())
        return;

    const auto toImage = transform->translated ((float) -device.getX(), (float) -device.getY());

    if (! valid || image.getWidth() != device.getWidth() || image.getHeight() != device.getHeight() || ! samePlacement (toImage, userToImage))
        paintPicture (area, toImage, { device.getWidth(), device.getHeight() }, painter);

    copyDevicePixels (g, image, device.getPosition(), *transform, &paintedParts, opacity);
}

void DevicePicture::paintPicture (juce::Rectangle<int> area, const juce::AffineTransform& toImage, juce::Point<int> size,
                                  const Painter& painter)
{
    if (image.getWidth() == size.x && image.getHeight() == size.y)
        image.clear (image.getBounds());
    else
        image = juce::Image (juce::Image::ARGB, size.x, size.y, true);

    {
        juce::Graphics pictureGraphics (image);
        pictureGraphics.addTransform (toImage);
        pictureGraphics.reduceClipRegion (area);
        painter (pictureGraphics);
    }

    userToImage = toImage;
    paintedParts = findPaintedParts (image, tileSize);
    valid = true;
    ++paintCount;
}

//==============================================================================
DevicePixelCache::DevicePixelCache (juce::Component& ownerToPaint)
    : owner (ownerToPaint)
{
}

DevicePixelCache::~DevicePixelCache() = default;

void DevicePixelCache::paint (juce::Graphics& g)
{
    picture.draw (
        g, owner.getLocalBounds(), [this] (juce::Graphics& pictureGraphics) { owner.paintEntireComponent (pictureGraphics, true); },
        owner.getAlpha());
}

bool DevicePixelCache::invalidateAll()
{
    picture.invalidate();
    return true;
}

bool DevicePixelCache::invalidate (const juce::Rectangle<int>&)
{
    picture.invalidate();
    return true;
}

void DevicePixelCache::releaseResources()
{
    picture.release();
}

} // namespace VDQ
