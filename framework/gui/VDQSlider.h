#pragma once

#include "VDQControlBubbleComponent.h"
#include "VDQSliderDrawingOptions.h"
#include "framework/core/VDQMidiMappingsModel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/** A control bound to a host parameter: the editor asks it for the parameter under the mouse
    (the host's query) and for the target of MIDI learn. */
class VDQParametrizable
{
public:
    virtual ~VDQParametrizable() = default;

    /** The bound parameter, or null. */
    virtual juce::AudioProcessorParameter* getParameter() = 0;
    virtual void setParameter (juce::AudioProcessorParameter* parameter) = 0;
};

namespace VDQ
{

/** A component that carries a hint for the editor's hint display, as
    juce::SettableTooltipClient carries a tooltip. */
class SettableHintClient
{
public:
    virtual ~SettableHintClient() = default;

    // clang-format off
    virtual juce::String getHint() const                    { return hint; }
    virtual void setHint (const juce::String& newHint)      { hint = newHint; }
    // clang-format on

protected:
    juce::String hint;
};

} // namespace VDQ

/** Where controls send their hints while the mouse moves over them (the editor). */
class ContextualHelpManager
{
public:
    virtual ~ContextualHelpManager() = default;

    virtual void showHint (juce::Component* component, const juce::String& text) = 0;
};

//==============================================================================
/**
    The right-click menu of a parameter control: a "Param: " header with the parameter's name,
    "Lock parameter" and "MIDI learn..." as the flags allow. It is shown through the dialog
    service and acts only while its owner still exists.
*/
struct ParameterContextMenu
{
    explicit ParameterContextMenu (juce::Component* ownerComponent);

    /** Fills the menu for a parameter (the header only for parameters with an ID). */
    void build (juce::AudioProcessorParameter* parameter);

    /** Builds the menu and shows it at a screen area; the choice runs handleResult. */
    void show (juce::Rectangle<int> screenArea, juce::AudioProcessorParameter* parameter);

    /** What a chosen item does: MIDI learn of the parameter, or the lock toggle. */
    void handleResult (int result, juce::AudioProcessorParameter* parameter);

    static constexpr int midiLearnItemId = 100;
    static constexpr int lockItemId = 101;

    std::function<bool()> isLocked;
    std::function<void (juce::VDQMidiMapping)> onMidiLearn;
    std::function<void()> onToggleLock;
    juce::Component* owner;
    bool midiLearnEnabled = false;
    bool lockEnabled = false;
    juce::LookAndFeel_V4 menuLookAndFeel;
    juce::PopupMenu menu;
};

//==============================================================================
/**
    The framework's parameter knob: a juce::Slider with its own value bubble (while dragging
    and on hover), a fine-drag mode on shift, a reset gesture (ctrl; alt alone in AAX hosts),
    typed value entry in its own text editor, special value texts, a custom hit area, hints,
    and a parameter context menu.

    A change of drag sensitivity in the middle of a drag (shift pressed or released) continues
    the drag from the present point and value at the new rate: the slider moves the mouse
    positions it hands to JUCE's drag so that JUCE's anchor lies where the new rate needs it.

    Message thread only.
*/
class VDQSlider : public juce::Slider,
                  public juce::TextEditor::Listener,
                  public juce::FocusChangeListener,
                  public VDQParametrizable,
                  public VDQ::SettableHintClient,
                  public VDQ::SliderDrawingOptions
{
public:
    /** The value bubble: the value's text in the look-and-feel's slider popup font, at the
        slider moved by popupOffset, or beside the thumb with popupFollowsThumb. */
    class PopupDisplayComponent : public VDQ::ControlBubbleComponent
    {
    public:
        explicit PopupDisplayComponent (VDQSlider& owner);

        void timerCallback() override;

    protected:
        juce::Rectangle<int> getTargetArea (juce::Rectangle<int> sliderArea) override;
        float getHeightFactor() const override { return owner.popupHeightFactor; }
        juce::Justification getTextJustification() const override { return juce::Justification (owner.popupJustification); }

    private:
        VDQSlider& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDisplayComponent)
    };

    /** JUCE's attachment under the framework's name. */
    class SliderAttachment : public juce::AudioProcessorValueTreeState::SliderAttachment
    {
    public:
        using juce::AudioProcessorValueTreeState::SliderAttachment::SliderAttachment;
    };

    VDQSlider();
    ~VDQSlider() override;

    //==============================================================================
    /** The common set-up: child of the parent (when given), the style, JUCE's own popup on
        drag and hover with a 2000 ms timeout, no text box, the look-and-feel; the value editor
        opens in the parent and takes the slider's look. */
    static void setUp (VDQSlider& slider, juce::Component* parent, juce::LookAndFeel* lookAndFeel,
                       juce::Slider::SliderStyle style);

    /** The value editor's size, font height (-1: JUCE's) and justification. */
    void setValueEditorStyle (int width, int height, float fontHeight, juce::Justification justification);

    /** The value editor's look-and-feel (null: its parent's). */
    void setValueEditorLookAndFeel (juce::LookAndFeel* look);
    void setSpecialValueText (float value, const juce::String& text);

    juce::AudioProcessorParameter* getParameter() override { return parameter; }
    void setParameter (juce::AudioProcessorParameter* newParameter) override;

    /** Shows a bubble unless one is shown, the value editor is open or the slider is disabled. */
    void showValuePopup();
    void setValuePopupText (double value);
    void updateValuePopup();

    /** Closes the bubble (if any) and notes when. */
    void hideValuePopup();

    PopupDisplayComponent* getValuePopup() const noexcept { return popup.get(); }

    /** The hovered thumb to its reset value: minDefault, maxDefault, or the double-click value. */
    void resetToDefault();

    /** Sets the value at once, wrapped in a drag notification so that a bound parameter
        changes inside a begin/end gesture. */
    void setValueAsGesture (double newValue);

    /** Opens the value editor over the slider with the value's text, selected, and the
        keyboard focus. */
    void showValueEditor (const juce::MouseEvent& e);
    void hideValueEditor();

    /** The text editor in which a value is typed, while one is; null otherwise. JUCE's text
        editor blinks its caret on a timer of its own and watches the mouse through the desktop
        (whose timer then asks the X server for the pointer ten to fifty times a second) for as
        long as it exists, seen or not: a window of knobs, open or hidden by its host, would run
        both for every knob. So the editor exists only while a value is typed. */
    juce::TextEditor* getValueEditor() const noexcept { return valueEditor.get(); }

    /** Sets the pixels for the full range; during a drag the drag continues from the present
        point and value at the new rate. */
    void setDragSensitivity (int pixelsForFullRange);

    /** The pixels for the full range of a normal (not fine) drag: every press takes its rate
        from normalDragSensitivity, so this sets both that and JUCE's setting (during a drag
        as setDragSensitivity does). Hides juce::Slider's function of the same name. */
    void setMouseDragSensitivity (int pixelsForFullRange);

    /** The drag sensitivity that a press or drag with these modifiers uses. */
    int getSensitivityFor (bool fine) const noexcept;

    /** True for the reset gesture of the host format: alt alone in AAX, ctrl alone elsewhere. */
    bool isResetGesture (const juce::ModifierKeys& mods) const noexcept;

    /** The thumb nearer to a position (two-value styles): 1 minimum, 2 maximum. */
    int getNearerThumb (juce::Point<float> position);

    /** A thumb's position along the slider in pixels (see the two-value styles). */
    float getThumbPixelPosition (double value);

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    // clang-format off
    int getPopupPlacement() const override      { return popupPlacement; }
    int getThumbWidth() const override          { return thumbWidth; }
    int getThumbHeight() const override         { return thumbHeight; }
    bool isDrawnDisabled() const override       { return drawDisabled; }
    // clang-format on

    //==============================================================================
    std::function<void (const juce::MouseEvent&, int thumb)> onDoubleClick;
    juce::AudioProcessorParameter* parameter = nullptr;
    bool isAAX = false;
    bool stepOnClick = false;
    bool customHitArea = false;
    int hitLeft = 0, hitRight = 0, hitTop = 0, hitBottom = 0;
    int initialDragSensitivity = 100;
    int fineDragSensitivity = 1000;
    float fineDragFactor = 0.0f;
    float normalDragSensitivity = 100.0f;
    bool doubleClickEditsValue = true;
    ContextualHelpManager* hintManager = nullptr;
    int popupPlacement = juce::BubbleComponent::above;
    int thumbWidth = -1, thumbHeight = -1;
    bool contextMenuEnabled = false;
    ParameterContextMenu contextMenu { this };
    juce::Point<int> popupOffset;
    juce::Point<int> valueEditorOffset;
    bool doubleClickResets = false;
    bool popupEnabled = false;
    std::unique_ptr<PopupDisplayComponent> popup;
    juce::Component* popupParent = nullptr;
    int popupHoverTimeout = 2000;
    double lastPopupDismissal = 0.0;
    int popupJustification = juce::Justification::centred;
    float specialValue1 = 0.0f;
    juce::String specialText1;
    float specialValue2 = 0.0f;
    juce::String specialText2;
    float minDefault = 0.0f, maxDefault = 0.0f;
    int hoveredThumb = -1;
    float popupHeightFactor = 1.0f;
    bool fineDragActive = false;
    bool drawDisabled = false;
    bool thumbOnlyHit = false;
    bool popupFollowsThumb = false;
    int popupSide = 0;
    bool rawValueEditing = false;
    bool clickSetsValue = false;

    /** The bubble does not reopen on hover within this time after it closed. */
    static constexpr double popupReopenDelayMs = 250.0;

protected:
    /** JUCE's high-resolution millisecond counter; tests replace it. */
    virtual double getMillisecondCounterHiRes() const;

    /** The value (two-value styles: the hovered thumb's) that the bubble and editor show. */
    double getShownValue();

private:
    /** What the value editor is made with when it opens. */
    struct ValueEditorStyle
    {
        juce::Component::SafePointer<juce::Component> parent; // null: the slider
        juce::WeakReference<juce::LookAndFeel> lookAndFeel;   // null: the parent's
        int width = 40, height = 28;
        std::optional<juce::Font> font;
        std::optional<juce::Justification> justification;
    };

    void createValueEditor();
    void applyValueEditorStyle();
    void updateHoveredThumb (const juce::MouseEvent&);
    bool usesDragSensitivity() const;
    float getDragDistance (juce::Point<float> from, juce::Point<float> to) const;
    juce::Point<float> getDragAxis() const;
    double getThumbValue (int thumb);
    void reanchorDrag (juce::Point<float> position);
    juce::MouseEvent withDragOffset (const juce::MouseEvent&) const;

    // The drag as JUCE started it: where, and the proportion of the dragged thumb's value.
    juce::Point<float> dragStartPosition, lastDragPosition, dragOffset;
    double valuesAtPress[3] {};
    double dragStartProportion = 0.0;
    bool pressSkipsDrag = false;
    bool listeningToFocus = false;
    ValueEditorStyle valueEditorStyle;
    std::unique_ptr<juce::TextEditor> valueEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQSlider)
};

//==============================================================================
/** A VDQSlider that draws nothing and can run backwards (top or right end = minimum). The
    tempo box and the response display's Q knobs lay it over their own drawing. */
class InvisibleSlider : public VDQSlider
{
public:
    void paint (juce::Graphics&) override {}

    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

    bool inverted = false;
};
