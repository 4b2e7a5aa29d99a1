#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace VDQ
{

/** The transform from a graphics context's user space to its device pixels, when the context is
    JUCE's software renderer (the one that paints every window on Linux and every image);
    nothing for any other kind of context. JUCE 7.0.5 has no accessor for it: this reads the
    renderer's own state. */
std::optional<juce::AffineTransform> getDeviceTransform (juce::Graphics&);

/** Whether a transform lands upright on the pixel grid, so that pictures of device pixels can
    be copied to it pixel for pixel. */
bool isUpright (const juce::AffineTransform&) noexcept;

/** Whether two transforms put things on the same place of the pixel grid: the same scale and
    part-pixel offset (contexts whose origins differ compute the same offset with other
    rounding in its last bits, which no pixel shows). */
bool samePlacement (const juce::AffineTransform& a, const juce::AffineTransform& b) noexcept;

/** Copies an image of device pixels to a context whose device transform is given: image pixel
    p lands on device pixel p + deviceOrigin, without resampling. With a list of parts (image
    pixels), only those of them that the context's clip reaches are copied. */
void copyDevicePixels (juce::Graphics& g, const juce::Image& image, juce::Point<int> deviceOrigin, const juce::AffineTransform& deviceTransform,
                       const std::vector<juce::Rectangle<int>>* parts = nullptr, float opacity = 1.0f);

/** copyDevicePixels for an image whose every pixel is opaque, without the parts: where the
    image has the pixel format of the context's own pixels (JUCE's software renderer), its rows
    are copied as they are rather than blended pixel by pixel. */
void copyOpaqueDevicePixels (juce::Graphics& g, const juce::Image& image, juce::Point<int> deviceOrigin, const juce::AffineTransform& deviceTransform);

/** The pixel format of what a context paints on, for a picture of opaque pixels that is to be
    copied to it: RGB where JUCE's software renderer paints on RGB pixels, ARGB otherwise. */
juce::Image::PixelFormat getDeviceFormat (juce::Graphics&);

/**
    A picture of something that stays as it is, kept in device pixels: painted once into an
    image that lies on the device's pixel grid exactly where painting it directly would put it
    (the same transform, part-pixel offset included), and copied pixel for pixel on later
    draws, without resampling. The parts of the image that stay clear are not copied.

    It is painted again after invalidate(), and when the device transform changes in anything
    but whole pixels (another size or display scale, a move by part of a pixel). A context that
    is not JUCE's software renderer, or that turns or mirrors the picture, is painted directly.

    Message thread only.
*/
class DevicePicture
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    /** Draws the area (in the context's user coordinates) as the painter paints it, painting it
        first when needed; the painter's context is clipped to the area. */
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& painter, float opacity = 1.0f);

    void invalidate() noexcept { valid = false; }
    void release();

    /** How often the picture has been painted (the painter called), for tests. */
    int getPaintCount() const noexcept { return paintCount; }

    /** Side of the square tiles whose clear ones are left out of the copy, in device pixels. */
    static constexpr int tileSize = 32;

private:
    void paintPicture (juce::Rectangle<int> area, const juce::AffineTransform& userToImage, juce::Point<int> size, const Painter& painter);

    juce::Image image;
    juce::AffineTransform userToImage;
    std::vector<juce::Rectangle<int>> paintedParts; // rows of tiles that hold any painted pixel, image pixels
    bool valid = false;
    int paintCount = 0;
};

/**
    A component's cached image (JUCE's setCachedComponentImage hook) as a DevicePicture: the
    component and its children are painted once and copied on later paints, until the
    component or a child repaints itself. For the parts of a face that stay still while an
    animation beneath them repaints its region 30 times a second.

        component.setCachedComponentImage (new VDQ::DevicePixelCache (component));
*/
class DevicePixelCache : public juce::CachedComponentImage
{
public:
    explicit DevicePixelCache (juce::Component& owner);
    ~DevicePixelCache() override;

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>&) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    DevicePicture picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevicePixelCache)
};

} // namespace VDQ
