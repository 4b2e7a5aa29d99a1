#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvorand::gui
{

/**
    The fonts and pictures compiled into the product, looked up by their file names
    ("Montserrat-Regular.ttf", "bg_main.png", "save_icon.svg"). A picture that is not compiled
    in gives a null image, an empty text or no drawable: the editor then draws without it.

    Message thread for images and drawables (JUCE's image cache); the raw data may be read
    anywhere.
*/
namespace ProductResources
{
struct Data
{
    const void* data = nullptr;
    int size = 0;

    bool isValid() const noexcept { return data != nullptr && size > 0; }
};

/** The embedded file of that name, or an invalid Data. */
Data get (const juce::String& fileName);

/** A new typeface on the embedded Montserrat Regular: the text of every panel and look. */
juce::Typeface::Ptr createTextTypeface();

/** A new typeface on the embedded Montserrat Bold: headings and alert titles. */
juce::Typeface::Ptr createBoldTypeface();

/** The product font: Montserrat Regular at a height. */
juce::Font createTextFont (float height);

/** A decoded embedded picture (kept in JUCE's image cache), or a null image. */
juce::Image getImage (const juce::String& fileName);

/** The picture to draw where one design pixel covers pixelScale device pixels: the "@2x"
    version (bg_main@2x.png for bg_main.png) when the scale is above 1 and that version is
    compiled in, otherwise the picture itself. Below 1 the plain picture resamples better than
    the large one. */
juce::Image getImageForScale (const juce::String& fileName, float pixelScale);

/** Draws a picture stretched over an area, picking the version for the context's physical
    pixel scale and resampling it in high quality, so that it is sharp at every window size
    and on high-density displays. Draws nothing when the picture is not compiled in. The
    resampled pictures are kept for the next paint. Message thread only. */
void drawImage (juce::Graphics& g, const juce::String& fileName, juce::Rectangle<float> area);

/** An embedded text file (an SVG drawing), or an empty text. */
juce::String getText (const juce::String& fileName);

/** An embedded SVG drawing parsed into a drawable, or null. */
std::unique_ptr<juce::Drawable> getDrawable (const juce::String& fileName);

static constexpr const char* textFontFile = "Montserrat-Regular.ttf";
static constexpr const char* boldFontFile = "Montserrat-Bold.ttf";
} // namespace ProductResources

} // namespace halvorand::gui
