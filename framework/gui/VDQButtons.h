#pragma once

#include "VDQLookAndFeel.h"
#include "VDQSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A text button whose font height follows its height (half of it) unless fixed. It owns the
    look-and-feel that carries the height. */
class VDQTextButton : public juce::TextButton
{
public:
    explicit VDQTextButton (const juce::String& buttonText);
    ~VDQTextButton() override;

    void resized() override;

    /** -1: half the button's height. */
    float fontHeight = -1.0f;
    VDQTextButtonLookAndFeel ownLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQTextButton)
};

//==============================================================================
/**
    An image button with a hint for the editor's hint display, a bubble that shows an on or
    off text (it closes 2000 ms after the last hover and does not reopen within 250 ms of
    closing), and an optional custom hit area.

    Message thread only.
*/
class VDQImageButton : public juce::ImageButton,
                       public VDQ::SettableHintClient
{
public:
    /** The on or off bubble: the text in the default font, at the button drawn in by
        popupInset on each side. */
    class PopupDisplayComponent : public VDQ::ControlBubbleComponent
    {
    public:
        explicit PopupDisplayComponent (VDQImageButton& owner);

        void timerCallback() override;

    protected:
        juce::Rectangle<int> getTargetArea (juce::Rectangle<int> buttonArea) override;

    private:
        VDQImageButton& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDisplayComponent)
    };

    VDQImageButton();
    ~VDQImageButton() override;

    /** The three images at full opacity with no overlay, hit-testable everywhere; the button
        becomes a visible child of the parent. */
    void setButtonImages (juce::Component& parent, const juce::Image& normal, const juce::Image& over, const juce::Image& down);

    void showPopup();
    void hidePopup();
    PopupDisplayComponent* getPopup() const noexcept { return popup.get(); }

    /** The bubble's text for the toggle state. */
    juce::String getPopupText() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    using juce::ImageButton::clicked;
    void clicked() override;

    int hitLeft = 0, hitTop = 0, hitRight = 0, hitBottom = 0;
    int imageWidth = 0, imageHeight = 0;
    bool popupEnabled = false;
    std::unique_ptr<PopupDisplayComponent> popup;
    juce::Component* popupParent = nullptr;
    int popupHoverTimeout = 2000;
    double lastPopupDismissal = 0.0;
    juce::Point<int> popupInset;
    bool customHitArea = false;
    juce::String offText, onText;
    bool hintEnabled = true;
    juce::String hintText;
    ContextualHelpManager* hintManager = nullptr;

protected:
    /** JUCE's high-resolution millisecond counter; tests replace it. */
    virtual double getMillisecondCounterHiRes() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQImageButton)
};

//==============================================================================
/**
    An image button bound to a parameter (a switch, say), with the framework slider's
    parameter context menu on a right click when contextMenuEnabled is set.
*/
class VDQSimpleImageButton : public VDQImageButton,
                             public VDQParametrizable
{
public:
    VDQSimpleImageButton();
    ~VDQSimpleImageButton() override;

    // clang-format off
    juce::AudioProcessorParameter* getParameter() override                  { return parameter; }
    void setParameter (juce::AudioProcessorParameter* newParameter) override { parameter = newParameter; }
    // clang-format on

    void mouseDown (const juce::MouseEvent&) override;

    juce::AudioProcessorParameter* parameter = nullptr;
    bool contextMenuEnabled = false;
    ParameterContextMenu contextMenu { this };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQSimpleImageButton)
};

//==============================================================================
/**
    A previous/next button: an open chevron (shape 0) or a filled triangle (shape 1) over an
    optional rounded background, whose corners are square on connected edges.
*/
class VDQArrowButton : public juce::Button
{
public:
    VDQArrowButton (const juce::String& name, bool pointsRight, juce::uint32 arrowColour, int shape);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The arrow in the unit square, pointing the button's way. */
    const juce::Path& getArrowPath() const noexcept { return arrowPath; }

    /** Where the arrow is drawn in a button of a size. */
    static juce::Rectangle<float> getArrowArea (int shape, float width, float height);

    int shape;
    juce::Colour arrowColour;
    juce::Path arrowPath;
    bool drawBackground = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQArrowButton)
};

//==============================================================================
/** The framework's label: a juce::Label with an empty name and text. */
class VDQLabel : public juce::Label
{
public:
    VDQLabel() : juce::Label (juce::String(), juce::String()) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQLabel)
};
