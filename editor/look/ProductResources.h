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

/** An embedded text file (an SVG drawing), or an empty text. */
juce::String getText (const juce::String& fileName);

/** An embedded SVG drawing parsed into a drawable, or null. */
std::unique_ptr<juce::Drawable> getDrawable (const juce::String& fileName);

static constexpr const char* textFontFile = "Montserrat-Regular.ttf";
static constexpr const char* boldFontFile = "Montserrat-Bold.ttf";
} // namespace ProductResources

} // namespace halvorand::gui
