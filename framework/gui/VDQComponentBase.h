#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Base of the framework's and the product's panels: a component with a GUI scale factor that
    places its children from unscaled design coordinates and pushes a change of scale down its
    tree of panels.

    Message thread only.
*/
class VDQComponentBase : public juce::Component
{
public:
    VDQComponentBase();
    ~VDQComponentBase() override;

    /** Places a child from design coordinates at this panel's scale. The left and top edges are
        rounded down and the right and bottom edges up, so neighbouring panels never leave a gap
        between them at a fractional scale. */
    void setScaledBounds (juce::Component& child, float x, float y, float w, float h);

    /** Places a child with each value multiplied by the scale and rounded to the nearest
        integer (a tie goes to the even neighbour). */
    void setScaledBounds (juce::Component& child, int x, int y, int w, int h);

    /** Gives every direct child that is a panel of this kind the new scale and recurses into
        those whose scale changed. A child that already has the scale is skipped together with
        its subtree, and so is anything below a plain juce::Component. Neither repaints nor lays
        anything out: the caller sets its own scale first and resizes afterwards. */
    virtual void scaleChanged (float newScale);

    /** Draws the debug fill and outline when both debug flags are set; otherwise nothing. */
    void paint (juce::Graphics&) override;

    // clang-format off
    float getScale() const noexcept                 { return scale; }
    void setScale (float newScale) noexcept         { scale = newScale; }

    void setDebugColour (juce::Colour colour) noexcept { debugColour = colour; hasDebugColour = true; }
    juce::Colour getDebugColour() const noexcept    { return debugColour; }
    void setDebugDraw (bool shouldDraw) noexcept    { debugDraw = shouldDraw; }
    // clang-format on

protected:
    bool debugDraw = false;
    float scale = 1.0f;
    bool hasDebugColour = false;
    juce::Colour debugColour { 0xff000000 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQComponentBase)
};

//==============================================================================
/** The main view area of the editor: fills itself with its background colour and gives every
    child panel its whole area. */
class VDQViewContainerComponent : public VDQComponentBase
{
public:
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Colour backgroundColour { 0xff000000 };
};

/** The editor's bottom bar: a filled area that its owner lays out. */
class VDQBottomBarComponent : public VDQComponentBase
{
public:
    void paint (juce::Graphics&) override;

    juce::Colour backgroundColour { 0xff000000 };
};

//==============================================================================
/**
    The editor's content area: a top area, the main view container and a bottom bar stacked
    from top to bottom, laid out from the design sizes that the owner sets. The full design
    height is topHeight + mainHeight + bottomHeight.
*/
class VDQMainContainerComponent : public VDQComponentBase
{
public:
    VDQMainContainerComponent();

    void paint (juce::Graphics&) override;
    void resized() override;

    int getDesignHeight() const noexcept { return topHeight + mainHeight + bottomHeight; }

    int width = 0;
    int mainHeight = 0;
    int topHeight = 0;
    int bottomWidth = 0;
    int bottomHeight = 0;

    VDQComponentBase top;
    VDQViewContainerComponent main;
    VDQBottomBarComponent bottomBar;
};

//==============================================================================
/** The name of the equal-tempered note nearest to a frequency, without its octave ("A" for
    440 Hz). At or above 20 kHz "Eb"; an empty text for -1 (no frequency), for anything below
    C0 (16.35 Hz), between D#10 and 20 kHz, and for NaN. */
juce::String getNoteNameForFrequency (float frequency);
