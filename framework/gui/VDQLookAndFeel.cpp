/*
 * Draws sliders and popup bubbles from images. Rotary sliders show one frame of a filmstrip loaded
 * through VDQImageLoader, and fall back to LookAndFeel_V2 when no strip has loaded. Linear sliders
 * draw a track image clipped where the fill ends, plus a thumb image, and both use
 * getTrackPosition so the thumb stays on the track's ends. Sliders that also derive from
 * VDQ::SliderDrawingOptions can override the thumb size, the popup placement and the disabled
 * drawing.
 */
#include "VDQLookAndFeel.h"

#include "VDQImageLoader.h"
#include "VDQSliderDrawingOptions.h"

#include <cmath>

//==============================================================================
void VDQLookAndFeel::Filmstrip::load (const juce::String& imageName, const juce::String& alternateImageName, int frames,
                                      const juce::String& folder)
{
    auto* loader = VDQImageLoader::getInstance();

    // With no loader the strip keeps whatever it held before.
    if (loader == nullptr)
        return;

    auto main = loader->getImage (imageName, folder);
    auto alternate = loader->getImage (alternateImageName, folder);

    // A strip of no frames would divide by zero; it stays empty like a strip without image.
    if (! main.isValid() || frames < 1)
        return;

    // A missing hover image makes hover draw the same frames as the normal state.
    if (! alternate.isValid())
        alternate = main;

    image = main;
    hoverImage = alternate;
    numFrames = frames;
    horizontal = false;
    frameWidth = main.getWidth();
    // Integer division drops leftover rows: a 645-pixel strip of 64 frames gives 10-pixel frames,
    // and its last 5 rows are never shown.
    frameHeight = main.getHeight() / frames;
}

juce::Image VDQLookAndFeel::Filmstrip::getFrame (int index, bool alternate) const
{
    // The alternate (hover) image uses the same frame geometry as the main one.
    const auto& source = alternate ? hoverImage : image;
    // load always sets a vertical strip, so frame n starts n * frameHeight pixels down.
    const auto origin = horizontal ? juce::Point<int> { index * frameWidth, 0 } : juce::Point<int> { 0, index * frameHeight };
    return source.getClippedImage ({ origin.x, origin.y, frameWidth, frameHeight });
}

void VDQLookAndFeel::Filmstrip::clear()
{
    // numFrames 0 is what drawRotarySlider takes as "no strip" and hands to LookAndFeel_V2.
    image = {};
    hoverImage = {};
    numFrames = 0;
    frameWidth = 0;
    frameHeight = 0;
    horizontal = false;
}

//==============================================================================
VDQLookAndFeel::VDQLookAndFeel (const juce::String& filmstripImageName, int numFrames)
{
    // With no folder given, only images registered in memory can supply this strip.
    filmstrip.load (filmstripImageName, filmstripImageName, numFrames, {});
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xffffffff));
}

VDQLookAndFeel::~VDQLookAndFeel() = default;

int VDQLookAndFeel::getFrameIndex (float proportion, int numFrames, bool invert, int offset, bool round) noexcept
{
    if (numFrames < 1)
        return 0;

    // NaN maps to the first frame, and out-of-range proportions clamp to the ends.
    auto q = std::isnan (proportion) ? 0.0f : juce::jlimit (0.0f, 1.0f, proportion);

    if (invert)
        q = 1.0f - q;

    const auto v = (float) (numFrames - 1) * q;
    // With round, frames on the upper half round up and the rest round down. For 64 frames, q 0.3
    // gives v 18.9 and frame 18, and q 0.7 gives v 44.1 and frame 45. Without round, both
    // truncate, giving 18 and 44.
    auto index = round ? (int) (q > 0.5f ? std::ceil (v) : std::floor (v)) : (int) v;

    if (offset != 0)
        index += offset;

    // The offset is added before clamping, so an offset of 2 at the last frame still gives 63 of
    // 64.
    return juce::jlimit (0, numFrames - 1, index);
}

float VDQLookAndFeel::getTrackPosition (float sliderPos, int origin, int length, int thumbLength, int margin) noexcept
{
    // Maps sliderPos from origin..length onto a range shrunk by half a thumb plus margin at each
    // end. With origin 0, length 200, thumb 20 and margin 5, the range is 15..185, and sliderPos
    // 100 maps to 170 * 100 / 200 + 15 = 100.
    const auto half = thumbLength / 2;
    const auto a = (float) (origin + half + margin);
    const auto b = (float) (length - half - margin);
    const auto span = (float) (length - origin);

    // A zero span would divide by zero; the start of the range is returned instead.
    if (span == 0.0f)
        return a;

    return (b - a) * (sliderPos - (float) origin) / span + a;
}

juce::Point<int> VDQLookAndFeel::getThumbSize (juce::Slider& slider) const
{
    juce::Point<int> size { thumbImage.getWidth(), thumbImage.getHeight() };

    if (auto* options = dynamic_cast<VDQ::SliderDrawingOptions*> (&slider))
    {
        // -1 means the option is unset and the thumb image's own size is kept.
        if (options->getThumbWidth() != -1)
            size.x = options->getThumbWidth();

        if (options->getThumbHeight() != -1)
            size.y = options->getThumbHeight();
    }

    return size;
}

//==============================================================================
void VDQLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>&,
                                 const juce::Rectangle<float>& body)
{
    // Inset by 0.1 on each side, with the size clamped at zero so a tiny body cannot become
    // negative.
    const juce::Rectangle<float> inner { body.getX() + 0.1f, body.getY() + 0.1f,
                                         juce::jmax (0.0f, body.getWidth() - 0.2f), juce::jmax (0.0f, body.getHeight() - 0.2f) };

    g.setColour (bubbleFillColour.withMultipliedAlpha (bubbleOpacity));

    // A radius of zero or less draws square corners; the outline below follows the same choice.
    if (bubbleCornerRadius <= 0)
        g.fillRect (inner);
    else
        g.fillRoundedRectangle (inner, (float) bubbleCornerRadius);

    g.setColour (bubbleOutlineColour);

    if (bubbleCornerRadius <= 0)
        g.drawRect (body, bubbleOutlineThickness);
    else
        g.drawRoundedRectangle (body, (float) bubbleCornerRadius, bubbleOutlineThickness);
}

void VDQLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                 float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Without a track image, or with an empty area, nothing is drawn.
    if (! trackImage.isValid() || width <= 0 || height <= 0)
        return;

    const auto thumb = getThumbSize (slider);
    const auto vertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical;

    // The track is stretched over the slider and clipped where the fill ends, which draws the
    // same pixels as cutting a rescaled copy, resampled once at the display's resolution.
    juce::Graphics::ScopedSaveState state (g);

    if (vertical)
    {
        const auto end = (int) getTrackPosition (sliderPos, y, height, thumb.y, trackMargin);
        // For a vertical slider the kept part runs from the fill's end down to the bottom. For a
        // horizontal one it runs from the left edge up to the fill's end.
        g.reduceClipRegion (0, end, width, height - end);
    }
    else
    {
        const auto end = (int) getTrackPosition (sliderPos, x, width, thumb.x, trackMargin);
        g.reduceClipRegion (0, 0, end, height);
    }

    VDQ::drawImageWithin (g, trackImage, { 0.0f, 0.0f, (float) width, (float) height });
}

void VDQLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (! thumbImage.isValid())
        return;

    const auto thumb = getThumbSize (slider);
    // Two- and three-value vertical styles also count here, unlike for the track.
    const auto vertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
                          || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;

    // Half a thumb in whole pixels, as the track's ends are computed.
    const auto halfWidth = thumb.x / 2, halfHeight = thumb.y / 2;
    juce::Rectangle<float> area;

    if (vertical)
    {
        const auto centre = getTrackPosition (sliderPos, y, height, thumb.y, trackMargin);
        // thumbOffset moves the thumb across the track; its position along the track is centred on
        // the mapped value.
        area = { (float) (x + thumbOffset), centre - (float) halfHeight, (float) thumb.x, (float) thumb.y };
    }
    else
    {
        const auto centre = getTrackPosition (sliderPos, x, width, thumb.x, trackMargin);
        area = { centre - (float) halfWidth, (float) (y + thumbOffset), (float) thumb.x, (float) thumb.y };
    }

    VDQ::drawImageWithin (g, thumbImage, area);
}

void VDQLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    if (filmstrip.numFrames < 1)
    {
        juce::LookAndFeel_V2::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    const auto index = getFrameIndex (sliderPos, filmstrip.numFrames, invertFrames, frameOffset, roundFrames);
    // The hover frame is used while the mouse is over the slider or dragging it.
    auto frame = filmstrip.getFrame (index, slider.isMouseOverOrDragging());

    if (! frame.isValid())
        return;

    const juce::Rectangle<float> area { (float) x, (float) y, (float) width, (float) height };
    const auto placement = juce::RectanglePlacement (imagePlacement);
    const auto* options = dynamic_cast<VDQ::SliderDrawingOptions*> (&slider);

    if (options != nullptr && options->isDrawnDisabled())
    {
        // disabledStyle 0 desaturates and 1 also fades alpha to 30%. Other values, and
        // single-channel frames, are drawn unchanged, though still through this branch.
        if ((disabledStyle == 0 || disabledStyle == 1) && ! frame.isSingleChannel())
        {
            // The frame shares its pixels with the cached filmstrip: change a copy only.
            frame = frame.getFormat() == juce::Image::RGB ? frame.convertedToFormat (juce::Image::ARGB) : frame.createCopy();
            frame.desaturate();

            if (disabledStyle == 1)
                frame.multiplyAllAlphas (0.3f);
        }

        if (g.isClipEmpty())
            return;

        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (frame, placement.getTransformToFit (frame.getBounds().toFloat(), area));
        return;
    }

    VDQ::drawImageWithin (g, frame, area, placement);
}

juce::Font VDQLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return juce::Font (popupFontHeight);
}

int VDQLookAndFeel::getSliderPopupPlacement (juce::Slider& slider)
{
    if (auto* options = dynamic_cast<VDQ::SliderDrawingOptions*> (&slider))
        return options->getPopupPlacement();

    // Sliders without drawing options show their popup above.
    return juce::BubbleComponent::above;
}

juce::Slider::SliderLayout VDQLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // JUCE's layout asks getSliderThumbRadius() for its indent, which is 0 here.
    return juce::LookAndFeel_V2::getSliderLayout (slider);
}

//==============================================================================
void VDQ::drawImageWithin (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                           juce::RectanglePlacement placement)
{
    // A null image or empty area draws nothing.
    if (! image.isValid() || area.isEmpty())
        return;

    juce::Graphics::ScopedSaveState state (g);
    // The raised resampling quality is undone when the saved state is restored, so the caller's
    // setting survives.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, placement.getTransformToFit (image.getBounds().toFloat(), area));
}
