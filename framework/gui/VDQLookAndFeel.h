#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The framework's knob look-and-feel: rotary sliders from a filmstrip image (one frame per
    position), linear sliders from a track and a thumb image, value bubbles as a plain or
    rounded rectangle, and the slider popup's font and placement. Products derive from it and
    change its public fields after construction.

    Images are drawn with high-quality resampling through the graphics context's transform, so
    they are resampled once, at the display's resolution.

    Message thread only.
*/
class VDQLookAndFeel : public juce::LookAndFeel_V3
{
public:
    /** Frames cut out of one image: stacked vertically unless horizontal. */
    struct Filmstrip
    {
        /** Fetches both images through the image loader. When the main image is found (and the
            frame count is at least 1) the filmstrip takes it, the alternate image or, when that
            is missing, the main one again, and frames of the image's width and height / count.
            Otherwise nothing changes. */
        void load (const juce::String& imageName, const juce::String& alternateImageName, int frames,
                   const juce::String& folder);

        /** One frame of the main or the alternate image; an index outside the strip gives the
            part of the frame that lies inside the image, or a null image. */
        juce::Image getFrame (int index, bool alternate) const;

        void clear();

        int numFrames = 0;
        juce::Image image;
        juce::Image hoverImage;
        bool horizontal = false;
        int frameWidth = 0;
        int frameHeight = 0;
    };

    VDQLookAndFeel (const juce::String& filmstripImageName, int numFrames);
    ~VDQLookAndFeel() override;

    //==============================================================================
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override { return 0; }
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    //==============================================================================
    /** The filmstrip frame shown at a slider position (0..1): frame (count - 1) x position,
        truncated, or with roundFrames rounded away from the middle (up above one half, down at
        or below it); run backwards when inverted; then moved by the offset. Always a frame of
        the strip. */
    static int getFrameIndex (float proportion, int numFrames, bool invert, int offset, bool round) noexcept;

    /** Where a linear slider's fill ends (and its thumb's centre lies) along the track: the
        slider position mapped from [origin, length] onto the track between half a thumb plus
        the margin from both ends. */
    static float getTrackPosition (float sliderPos, int origin, int length, int thumbLength, int margin) noexcept;

    //==============================================================================
    juce::Colour bubbleOutlineColour { 0xffffff00 };
    juce::Colour bubbleFillColour { 0xff000000 };
    float bubbleOpacity = 0.5f;
    float bubbleOutlineThickness = 1.0f;
    int bubbleCornerRadius = 0;
    float popupFontHeight = 15.0f;
    Filmstrip filmstrip;
    juce::Image thumbImage;
    bool invertFrames = false;
    int frameOffset = 0;
    juce::Image trackImage;
    int trackMargin = 0;
    int thumbOffset = 0;
    int imagePlacement = juce::RectanglePlacement::stretchToFit;
    bool roundFrames = false;

    /** How a slider drawn as disabled looks: 0 desaturated, 1 desaturated at 30 % opacity. */
    int disabledStyle = 0;

private:
    juce::Point<int> getThumbSize (juce::Slider&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQLookAndFeel)
};

namespace VDQ
{

/** A look-and-feel whose popup-menu font height can be set (the editor's options menu and its
    GUI-size list). */
class PopupMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Font getPopupMenuFont() override { return juce::Font (menuFontHeight); }

    float menuFontHeight = 32.0f;
};

/** Draws an image into an area with the graphics context's transform and high-quality
    resampling, so that it is resampled once, at the resolution of the display. */
void drawImageWithin (juce::Graphics&, const juce::Image&, juce::Rectangle<float> area,
                      juce::RectanglePlacement placement = juce::RectanglePlacement::stretchToFit);

} // namespace VDQ

/** A look-and-feel whose text-button font height can be set; every framework text button owns
    one. */
class VDQTextButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Font getTextButtonFont (juce::TextButton&, int) override { return juce::Font (buttonFontHeight); }

    float buttonFontHeight = 32.0f;
};
