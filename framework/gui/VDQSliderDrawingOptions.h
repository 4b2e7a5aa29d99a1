#pragma once

namespace VDQ
{

/**
    What the framework's look-and-feel reads of the framework's own slider when it draws one:
    where its value bubble goes, the thumb size it wants and whether it is drawn disabled.
    The framework's slider implements it; any other slider is drawn with the defaults (bubble
    above, the thumb image's own size, enabled look).
*/
class SliderDrawingOptions
{
public:
    virtual ~SliderDrawingOptions() = default;

    /** A juce::BubbleComponent placement: 1 above, 2 below, 4 left, 8 right. */
    virtual int getPopupPlacement() const = 0;

    /** The thumb's width and height for drawing, -1 for the thumb image's own. */
    virtual int getThumbWidth() const = 0;
    virtual int getThumbHeight() const = 0;

    /** The slider is drawn desaturated (its look-and-feel's disabled style). */
    virtual bool isDrawnDisabled() const = 0;
};

} // namespace VDQ
