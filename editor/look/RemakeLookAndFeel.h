#pragma once

#include "framework/gui/LayeredShadow.h"
#include "framework/gui/VDQLookAndFeel.h"

namespace halvorand::gui
{

/**
    The look of the product's buttons, toggle switches and sliders on the edit pages: thin
    outlines and arcs in the product's palette, with red glows around what is switched on or
    set when buttonGlows is on. Text is drawn in the product font.

    Panels configure it after construction (applyColourPreset for knobs, rebuildGlows for
    buttons, and the public fields). Message thread only.
*/
class RemakeLookAndFeel : public VDQLookAndFeel
{
public:
    explicit RemakeLookAndFeel (const juce::String& filmstripImageName = {});
    ~RemakeLookAndFeel() override;

    /** The knob colours (grey track, pink value and tick), red glows and a grey bubble text. */
    void applyColourPreset();

    /** Rebuilds the eight glows in a colour, with text glows on and button glows as given. */
    void rebuildGlows (bool shouldGlowButtons, juce::Colour colour);

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    //==============================================================================
    /** The angle that a rotary slider's value arc reaches, and where the arc starts: the start
        angle, or the middle of the range for centred sliders (then ordered so that the arc
        always runs clockwise). */
    static std::pair<float, float> getValueArc (float startAngle, float endAngle, float proportion, bool centred) noexcept;

    /** A slider position in pixels mapped onto the track, which runs 12 pixels in from both
        ends of the slider's extent. */
    static float mapToTrack (float position, int origin, int length) noexcept;

    static constexpr float trackInset = 12.0f;

    //==============================================================================
    bool centredSliders = false;
    bool greyedOut = false;
    bool buttonGlows = false;
    bool textGlows = false;
    float buttonFontHeight = 32.0f;
    bool highlightWhenOff = true;
    float sliderLineRatio = 0.15f;
    float clipLeft = 0.0f;
    float buttonCornerSize = 4.0f;
    juce::Colour greyedOutColour { 0xff232429 };
    LayeredShadow rotaryValueGlow;
    LayeredShadow toggleGlow;
    LayeredShadow buttonGlow;
    LayeredShadow buttonGlowHighlighted;
    LayeredShadow textGlow;
    LayeredShadow textGlowHighlighted;
    LayeredShadow linearValueGlow;
    LayeredShadow thumbGlow;
    juce::Font font;
    juce::Colour toggleOffColour { juce::Colour (0xffedefff).withAlpha (0.4f) };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeLookAndFeel)
};

//==============================================================================
/**
    The main face's large knobs: linear sliders drawn as a short arc (a fifth of a turn) in one
    of four orientations, with a glowing value arc and a glowing round thumb.
*/
class RemakeArcSliderLookAndFeel : public VDQLookAndFeel
{
public:
    explicit RemakeArcSliderLookAndFeel (const juce::String& filmstripImageName = {});
    ~RemakeArcSliderLookAndFeel() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    /** The start and end angle of the arc of an orientation (0..3), as juce::Path::addCentredArc
        takes them: 0 at twelve o'clock, clockwise. Other values give orientation 0's. */
    static std::pair<float, float> getArcAngles (int orientation) noexcept;

    /** Where the thumb's centre lies for an arc knob drawn in an area at a value angle. */
    static juce::Point<float> getThumbCentre (juce::Rectangle<int> area, float angle) noexcept;

    juce::Font font;
    LayeredShadow arcGlow;
    LayeredShadow knobThumbGlow;
    int orientation = 0;
    float centred = 0.0f;

    static constexpr juce::uint32 trackColour = 0xff32343b;
    static constexpr juce::uint32 valueColour = 0xffff8080;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeArcSliderLookAndFeel)
};

} // namespace halvorand::gui
