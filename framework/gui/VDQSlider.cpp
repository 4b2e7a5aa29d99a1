/*
 * Implements the framework's parameter knob, its right-click parameter menu, its value bubble and
 * the invertible invisible slider. VDQSlider wraps juce::Slider's mouse handling: mouseDown picks
 * the normal or fine rate from shift and records the press, mouseDrag hands JUCE positions shifted
 * by dragOffset, and a rate change in the middle of a drag recomputes that offset in reanchorDrag
 * so the value continues from where it is. The bubble is created on press or hover and deleted by
 * hideValuePopup, whose timestamp holds back reopening on hover. The value editor is created when
 * it opens and destroyed when it closes, and a desktop focus listener is registered only while it
 * is open.
 */
#include "VDQSlider.h"

#include "VDQDialogService.h"

#include <cmath>

//==============================================================================
ParameterContextMenu::ParameterContextMenu (juce::Component* ownerComponent)
    : owner (ownerComponent)
{
    // The menu draws with its own look-and-feel, so these colours do not depend on the slider's
    // look.
    menuLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff2a2a2a));
    menuLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff464646));
    menu.setLookAndFeel (&menuLookAndFeel);
}

// Rebuilds the items from the current flags and the lock state on every call, so a menu shown
// twice never holds stale or doubled items.
void ParameterContextMenu::build (juce::AudioProcessorParameter* parameter)
{
    // Without clearing, each show would append another header and another set of items.
    menu.clear();

    // The name is cut to at most 28 characters so the header stays narrow.
    if (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter) != nullptr)
        menu.addSectionHeader ("Param: " + parameter->getName (28));

    if (lockEnabled)
    {
        menu.addSeparator();
        // The item is ticked only when an isLocked callback exists and returns true; with no
        // callback it shows unticked.
        menu.addItem (lockItemId, "Lock parameter", true, isLocked != nullptr && isLocked());
    }

    if (midiLearnEnabled)
    {
        menu.addSeparator();
        menu.addItem (midiLearnItemId, "MIDI learn...");
    }
}

// Building happens even without an owner, but the menu is then never shown and handleResult never
// runs.
void ParameterContextMenu::show (juce::Rectangle<int> screenArea, juce::AudioProcessorParameter* parameter)
{
    build (parameter);

    if (owner == nullptr)
        return;

    // The menu belongs to the owner: its answer is dropped once the owner is gone.
    VDQ::DialogService::getDefault().showMenu (*owner, menu, juce::PopupMenu::Options().withTargetScreenArea (screenArea),
                                               [this, parameter] (int result) { handleResult (result, parameter); });
}

// A dismissed menu returns 0, which matches neither item id and so does nothing.
void ParameterContextMenu::handleResult (int result, juce::AudioProcessorParameter* parameter)
{
    if (result == midiLearnItemId)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);

        // MIDI learn needs both a receiver and a parameter with an ID, because the mapping names
        // its target by that ID.
        if (onMidiLearn == nullptr || withId == nullptr)
            return;

        juce::VDQMidiMapping mapping;
        mapping.type = juce::VDQMidiMapping::parameterType;
        mapping.signal = 0;
        // The parameter's ID string is the only field taken from the parameter; every other field
        // is fixed.
        mapping.data1 = withId->getParameterID();
        mapping.customValue = -1;
        mapping.number = -1;
        mapping.value = -1;
        mapping.isMomentary = false;
        onMidiLearn (mapping);
    }
    else if (result == lockItemId)
    {
        // The lock state itself lives with whoever supplies onToggleLock; the menu only reads it
        // through isLocked.
        if (onToggleLock != nullptr)
            onToggleLock();
    }
}

//==============================================================================
VDQSlider::PopupDisplayComponent::PopupDisplayComponent (VDQSlider& ownerSlider)
    : VDQ::ControlBubbleComponent (ownerSlider, ownerSlider.getLookAndFeel().getSliderPopupFont (ownerSlider)),
      owner (ownerSlider)
{
}

// Without popupFollowsThumb the bubble sits at the slider's area moved by popupOffset; with it,
// the bubble's top follows the thumb's vertical pixel position.
juce::Rectangle<int> VDQSlider::PopupDisplayComponent::getTargetArea (juce::Rectangle<int> sliderArea)
{
    auto target = sliderArea + owner.popupOffset;

    if (owner.popupFollowsThumb)
    {
        const auto shown = owner.getShownValue();
        const auto thumb = owner.getThumbPixelPosition (shown);
        // The offset's y is taken out and put back, so top is the slider's y plus popupOffset.y
        // plus the thumb position; for a slider at y 10, offset y 5 and thumb at 40, top is 55.
        auto top = (float) (target.getY() - owner.popupOffset.y) + thumb + (float) owner.popupOffset.y;

        // An empty range (maximum not above minimum) counts as the middle, so popupSide 0 leaves
        // the bubble where it is.
        const auto proportion = owner.getMaximum() > owner.getMinimum() ? owner.valueToProportionOfLength (shown) : 0.5;

        // popupSide 1 always lifts the bubble; side 0 lifts it only in the lower half of the
        // range. With a 14-pixel font the lift is 2 × (14 × 1.6 + 13) = 70.8 pixels.
        if (owner.popupSide == 1 || (owner.popupSide == 0 && proportion < 0.5))
            top -= 2.0f * (getFont().getHeight() * 1.6f + 13.0f);

        target.setY ((int) top);
    }

    return target;
}

void VDQSlider::PopupDisplayComponent::timerCallback()
{
    // The timer is stopped before hideValuePopup deletes this bubble, so it cannot fire into a
    // deleted object.
    stopTimer();
    owner.hideValuePopup(); // deletes this bubble; nothing of it is touched afterwards
}

//==============================================================================
VDQSlider::VDQSlider()
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxLeft)
{
    setWantsKeyboardFocus (true);
    // The base class's setter is called directly; the overriding setMouseDragSensitivity would
    // also overwrite normalDragSensitivity. Each press later resets the rate from
    // normalDragSensitivity and the shift key.
    juce::Slider::setMouseDragSensitivity (initialDragSensitivity);
    // Velocity mode uses sensitivity 1.0, a threshold of 1 pixel, no offset, and no key to swap
    // modes.
    setVelocityModeParameters (1.0, 1, 0.0, false);
    popupPlacement = juce::BubbleComponent::above;
}

VDQSlider::~VDQSlider()
{
    // The bubble keeps a reference to this slider and is destroyed here, while the whole slider
    // still exists.
    popup.reset();

    // The desktop keeps a pointer to each focus listener, so it must be removed before this object
    // goes.
    if (listeningToFocus)
        juce::Desktop::getInstance().removeFocusChangeListener (this);

    if (valueEditor != nullptr)
        valueEditor->removeListener (this);
}

// Created on demand only, and destroyed by hideValueEditor; see getValueEditor for why it does not
// live as long as the slider.
void VDQSlider::createValueEditor()
{
    valueEditor = std::make_unique<juce::TextEditor>();
    valueEditor->addListener (this);
    valueEditor->setSelectAllWhenFocused (true);
    // Only digits, signs and the decimal point can be typed; setText and getValueFromText still
    // handle any text already in the box.
    valueEditor->setInputRestrictions (0, "+-.0123456789");
    applyValueEditorStyle();

    // The SafePointer turns null if the chosen parent is deleted, and the editor then opens inside
    // the slider instead.
    auto* parent = valueEditorStyle.parent != nullptr ? valueEditorStyle.parent.getComponent() : this;
    parent->addChildComponent (*valueEditor);
}

void VDQSlider::applyValueEditorStyle()
{
    valueEditor->setSize (valueEditorStyle.width, valueEditorStyle.height);
    valueEditor->setLookAndFeel (valueEditorStyle.lookAndFeel.get());

    if (valueEditorStyle.font.has_value())
    {
        valueEditor->setFont (*valueEditorStyle.font);
        // setFont alone affects only text typed afterwards; applying it to all text restyles what
        // is already shown.
        valueEditor->applyFontToAllText (*valueEditorStyle.font);
    }

    if (valueEditorStyle.justification.has_value())
        valueEditor->setJustification (*valueEditorStyle.justification);
}

void VDQSlider::setUp (VDQSlider& slider, juce::Component* parent, juce::LookAndFeel* lookAndFeel, juce::Slider::SliderStyle style)
{
    // Without a parent the slider is not added anywhere, and the value editor later opens inside
    // the slider itself.
    if (parent != nullptr)
        parent->addAndMakeVisible (slider);

    slider.setSliderStyle (style);
    // This enables juce::Slider's own popup display, which is separate from the popupEnabled
    // bubble drawn by PopupDisplayComponent.
    slider.setPopupDisplayEnabled (true, true, parent, 2000);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setLookAndFeel (lookAndFeel);

    if (parent != nullptr)
        slider.valueEditorStyle.parent = parent;

    // The editor takes the look-and-feel the slider has at this point; a later change of the
    // slider's look does not reach it.
    slider.valueEditorStyle.lookAndFeel = &slider.getLookAndFeel();
}

void VDQSlider::setValueEditorStyle (int width, int height, float fontHeight, juce::Justification justification)
{
    valueEditorStyle.width = width;
    valueEditorStyle.height = height;

    // -1 keeps whatever font was set before, or JUCE's default if none was.
    if (fontHeight != -1.0f)
        valueEditorStyle.font = juce::Font (fontHeight);

    valueEditorStyle.justification = justification;

    // An editor that is open now gets the style at once; otherwise it is applied when the editor
    // is next created.
    if (valueEditor != nullptr)
        applyValueEditorStyle();
}

void VDQSlider::setValueEditorLookAndFeel (juce::LookAndFeel* look)
{
    valueEditorStyle.lookAndFeel = look;

    if (valueEditor != nullptr)
        valueEditor->setLookAndFeel (look);
}

void VDQSlider::setSpecialValueText (float value, const juce::String& text)
{
    specialValue1 = value;
    specialText1 = text;
}

void VDQSlider::setParameter (juce::AudioProcessorParameter* newParameter)
{
    // Setting the same parameter again skips the text refresh and the repaint.
    if (newParameter == parameter)
        return;

    parameter = newParameter;
    updateText();
    repaint();
}

double VDQSlider::getMillisecondCounterHiRes() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

//==============================================================================
double VDQSlider::getShownValue()
{
    // Thumb 1 shows the minimum; any other hovered thumb, including -1 for none, shows the
    // maximum.
    if (isTwoValue())
        return hoveredThumb == 1 ? getMinValue() : getMaxValue();

    return getValue();
}

void VDQSlider::showValuePopup()
{
    // Only one bubble exists at a time, and none is shown over an open value editor or on a
    // disabled slider.
    if (valueEditor != nullptr || popup != nullptr || ! isEnabled())
        return;

    popup = std::make_unique<PopupDisplayComponent> (*this);
    popup->setLookAndFeel (&getLookAndFeel());
    // The allowed placement comes from the look-and-feel; the popupPlacement field is only a
    // default for it.
    popup->setAllowedPlacement (getLookAndFeel().getSliderPopupPlacement (*this));

    popup->showIn (popupParent, getTextFromValue (getShownValue()));
}

void VDQSlider::setValuePopupText (double value)
{
    if (popup != nullptr)
        popup->updateText (getTextFromValue (value));
}

void VDQSlider::updateValuePopup()
{
    // With no bubble this creates one, subject to the same conditions as showValuePopup, rather
    // than only updating its text.
    if (popup == nullptr)
        showValuePopup();
    else
        popup->updateText (getTextFromValue (getShownValue()));
}

void VDQSlider::hideValuePopup()
{
    if (popup == nullptr)
        return;

    popup.reset();
    // mouseMove compares against this time so that a bubble closed just now does not reopen at
    // once under a moving mouse.
    lastPopupDismissal = getMillisecondCounterHiRes();
}

void VDQSlider::valueChanged()
{
    // Only refreshes a bubble already shown; a value change never opens one.
    if (popupEnabled && popup != nullptr)
        popup->updateText (getTextFromValue (getShownValue()));
}

//==============================================================================
void VDQSlider::resetToDefault()
{
    // The two thumbs reset without a gesture wrapper and notify asynchronously; a single value
    // resets through setValueAsGesture so a bound parameter records it.
    if (hoveredThumb == 1)
        setMinValue (minDefault, juce::sendNotificationAsync, false);
    else if (hoveredThumb == 2)
        setMaxValue (maxDefault, juce::sendNotificationAsync, false);
    else
        setValueAsGesture (getDoubleClickReturnValue());
}

void VDQSlider::setValueAsGesture (double newValue)
{
    // A bound parameter hears begin, value and end, as for a drag: hosts record automation
    // only inside a gesture.
    const juce::Slider::ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

bool VDQSlider::isResetGesture (const juce::ModifierKeys& mods) const noexcept
{
    // With both keys held neither format resets: the gesture is one key alone.
    if (isAAX)
        return mods.isAltDown() && ! mods.isCtrlDown();

    return mods.isCtrlDown() && ! mods.isAltDown();
}

int VDQSlider::getSensitivityFor (bool fine) const noexcept
{
    // With fineDragFactor 0 the fine rate is the fixed fineDragSensitivity (1000 pixels by
    // default); with factor 10 and a normal rate of 100 it is 1000 pixels.
    const auto pixels = fine ? (fineDragFactor == 0.0f ? (float) fineDragSensitivity : fineDragFactor * normalDragSensitivity)
                             : normalDragSensitivity;

    // JUCE divides by it: a zero or negative extent would send the value to infinity.
    return juce::jmax (1, (int) pixels);
}

//==============================================================================
bool VDQSlider::usesDragSensitivity() const
{
    // Velocity mode measures speed rather than distance, so no pixel rate exists to reanchor.
    if (getVelocityBasedMode())
        return false;

    switch (getSliderStyle())
    {
        case RotaryHorizontalDrag:
        case RotaryVerticalDrag:
        case RotaryHorizontalVerticalDrag:
            return true;

        case LinearHorizontal:
        case LinearVertical:
        case LinearBar:
        case LinearBarVertical:
            // A linear slider that snaps to the mouse places the value at the pointer rather than
            // by pixels dragged, so the rate does not apply.
            return ! getSliderSnapsToMousePosition();

        case Rotary:
        case TwoValueHorizontal:
        case TwoValueVertical:
        case ThreeValueHorizontal:
        case ThreeValueVertical:
        case IncDecButtons:
        default:
            return false;
    }
}

float VDQSlider::getDragDistance (juce::Point<float> from, juce::Point<float> to) const
{
    // The distance along the slider's drag direction that JUCE's absolute drag measures.
    const auto delta = to - from;

    switch (getSliderStyle())
    {
        case RotaryHorizontalDrag:
        case LinearHorizontal:
        case LinearBar:
            return delta.x;

        case RotaryHorizontalVerticalDrag:
            // Dragging right or up both increase the value: 10 pixels right and 5 up give 10 −
            // (−5) = 15.
            return delta.x - delta.y;

        case RotaryVerticalDrag:
        case LinearVertical:
        case LinearBarVertical:
        case Rotary:
        case TwoValueHorizontal:
        case TwoValueVertical:
        case ThreeValueHorizontal:
        case ThreeValueVertical:
        case IncDecButtons:
        default:
            return -delta.y;
    }
}

// The direction along which dragOffset is applied; the combined drag style uses the vertical axis,
// where one pixel counts as −1 of distance.
juce::Point<float> VDQSlider::getDragAxis() const
{
    switch (getSliderStyle())
    {
        case RotaryHorizontalDrag:
        case LinearHorizontal:
        case LinearBar:
            return { 1.0f, 0.0f };

        case RotaryVerticalDrag:
        case RotaryHorizontalVerticalDrag:
        case LinearVertical:
        case LinearBarVertical:
        case Rotary:
        case TwoValueHorizontal:
        case TwoValueVertical:
        case ThreeValueHorizontal:
        case ThreeValueVertical:
        case IncDecButtons:
        default:
            return { 0.0f, 1.0f };
    }
}

double VDQSlider::getThumbValue (int thumb)
{
    if (thumb == 1)
        return getMinValue();

    if (thumb == 2)
        return getMaxValue();

    // Thumb 0 or -1 (no thumb dragged) reads the single value.
    return getValue();
}

// The offset is computed afresh from the raw mouse position each time, not added to an earlier
// offset. Example: pressed at proportion 0.2 with 100 pixels, dragged 30 pixels up to 0.5, then
// shift makes it 1000: wanted = 0.3 × 1000 − 30 = 270, offset (0, −270), so JUCE next sees 300
// pixels and 0.2 + 300 / 1000 = 0.5.
void VDQSlider::reanchorDrag (juce::Point<float> position)
{
    if (! usesDragSensitivity())
        return;

    // JUCE keeps where the drag started and the value there, and places the value at
    // start proportion + distance / pixels. Moving the positions it is given by an offset
    // makes that equal to current proportion + distance from here / new pixels.
    const auto current = valueToProportionOfLength (getThumbValue (getThumbBeingDragged()));
    const auto pixels = (double) getMouseDragSensitivity();
    const auto wanted = (current - dragStartProportion) * pixels + (double) getDragDistance (position, dragStartPosition);
    const auto axis = getDragAxis();
    // Dividing by this turns the wanted distance into an offset along the axis and gets the sign
    // right, −1 for the vertical axis.
    const auto alongAxis = (double) getDragDistance ({}, axis);

    dragOffset = axis * (float) (wanted / alongAxis);
}

juce::MouseEvent VDQSlider::withDragOffset (const juce::MouseEvent& e) const
{
    return e.withNewPosition (e.position + dragOffset);
}

void VDQSlider::setMouseDragSensitivity (int pixelsForFullRange)
{
    normalDragSensitivity = (float) pixelsForFullRange;

    // During a fine drag the new normal rate is only stored; it takes effect when shift is
    // released or on the next press.
    if (! fineDragActive || getThumbBeingDragged() < 0)
        setDragSensitivity (getSensitivityFor (false));
}

void VDQSlider::setDragSensitivity (int pixelsForFullRange)
{
    juce::Slider::setMouseDragSensitivity (pixelsForFullRange);

    // A press that skipped JUCE's drag, such as a reset or a menu click, has no anchor to move.
    if (getThumbBeingDragged() >= 0 && ! pressSkipsDrag)
        reanchorDrag (lastDragPosition);
}

//==============================================================================
float VDQSlider::getThumbPixelPosition (double value)
{
    // An empty range places every value in the middle.
    double p = 0.5;

    if (getMaximum() > getMinimum())
        p = value < getMinimum() ? 0.0 : (value > getMaximum() ? 1.0 : valueToProportionOfLength (value));

    const auto style = getSliderStyle();

    // Vertical styles run upwards, so a value at 25% of the range lies 75% of the way down.
    if (style == LinearVertical || style == LinearBarVertical || style == TwoValueVertical || style == ThreeValueVertical)
        p = 1.0 - p;

    if (style == LinearHorizontal || style == LinearBar || style == TwoValueHorizontal || style == ThreeValueHorizontal)
        return (float) (p * getWidth());

    const auto area = getLookAndFeel().getSliderLayout (*this).sliderBounds;
    // Styles that are not linear-horizontal give a vertical position within the look-and-feel's
    // slider bounds.
    return (float) area.getY() + (float) (p * area.getHeight());
}

int VDQSlider::getNearerThumb (juce::Point<float> position)
{
    const auto minimum = getThumbPixelPosition (getMinValue());
    const auto maximum = getThumbPixelPosition (getMaxValue());
    float toMinimum, toMaximum;

    if (getSliderStyle() == TwoValueHorizontal)
    {
        // The 0.1-pixel shifts break ties between coinciding thumbs: both at x 50 with the mouse
        // at 49 give 0.9 against 1.1, so the minimum; at 51 the maximum.
        toMinimum = std::abs (minimum - 0.1f - position.x);
        toMaximum = std::abs (maximum + 0.1f - position.x);
    }
    else
    {
        toMinimum = std::abs (minimum + 0.1f - position.y);
        toMaximum = std::abs (maximum - 0.1f - position.y);
    }

    // An exact tie, with the mouse right on coinciding thumbs, goes to the maximum because the
    // comparison is strict.
    return toMinimum < toMaximum ? 1 : 2;
}

void VDQSlider::updateHoveredThumb (const juce::MouseEvent& e)
{
    if (! isTwoValue())
    {
        hoveredThumb = -1;
        return;
    }

    const auto nearer = getNearerThumb (e.getEventRelativeTo (this).position);

    // The bubble showed the other thumb's value, so it closes; the next mouseMove reopens it for
    // the new thumb.
    if (nearer != hoveredThumb && popupEnabled)
        hideValuePopup();

    hoveredThumb = nearer;
}

//==============================================================================
void VDQSlider::mouseDown (const juce::MouseEvent& e)
{
    // Fine mode is decided at the press and then followed by mouseDrag whenever shift changes.
    fineDragActive = e.mods.isShiftDown();
    juce::Slider::setMouseDragSensitivity (getSensitivityFor (fineDragActive));
    // A new drag starts without the previous drag's shift.
    dragOffset = {};

    if (popupEnabled)
    {
        // Closing and reopening gives a fresh bubble for this press, even if one was already
        // shown.
        hideValuePopup();
        showValuePopup();
    }

    pressSkipsDrag = isResetGesture (e.mods);

    // The reset gesture does nothing else: no drag for this press.
    if (pressSkipsDrag)
    {
        resetToDefault();
        return;
    }

    // The context menu takes the right click for itself: a drag begun under the menu would
    // leave the host's change gesture open, as the menu takes the mouse-up.
    if (e.mods.isPopupMenu() && contextMenuEnabled)
    {
        pressSkipsDrag = true;
        contextMenu.show (getScreenBounds(), getParameter());
        updateHoveredThumb (e);
        return;
    }

    // Indexed as JUCE numbers thumbs: 0 the single value, 1 the minimum, 2 the maximum; unused
    // slots hold 0.
    valuesAtPress[0] = isTwoValue() ? 0.0 : getValue();
    valuesAtPress[1] = isTwoValue() || isThreeValue() ? getMinValue() : 0.0;
    valuesAtPress[2] = isTwoValue() || isThreeValue() ? getMaxValue() : 0.0;
    dragStartPosition = lastDragPosition = e.position;

    juce::Slider::mouseDown (e);

    // The thumb is known only after JUCE's mouseDown has chosen it; -1 for none is clamped to slot
    // 0.
    const auto thumb = juce::jlimit (0, 2, getThumbBeingDragged());
    dragStartProportion = valueToProportionOfLength (valuesAtPress[thumb]);

    updateHoveredThumb (e);
}

void VDQSlider::mouseDrag (const juce::MouseEvent& e)
{
    lastDragPosition = e.position;

    // A change of shift in either direction switches the rate and reanchors the drag through
    // setDragSensitivity.
    if (e.mods.isShiftDown() != fineDragActive)
    {
        fineDragActive = ! fineDragActive;
        setDragSensitivity (getSensitivityFor (fineDragActive));
    }

    // JUCE sees the offset position, so its anchor arithmetic gives the value reanchorDrag asked
    // for.
    if (isEnabled() && ! pressSkipsDrag)
        juce::Slider::mouseDrag (withDragOffset (e));
}

void VDQSlider::mouseUp (const juce::MouseEvent& e)
{
    // JUCE's mouseUp is skipped when its mouseDown was, so it never ends a gesture it did not
    // begin.
    if (! pressSkipsDrag)
        juce::Slider::mouseUp (e);

    const auto moved = e.mouseWasDraggedSinceMouseDown();

    // Each plain click steps by the interval and wraps to 0 past the maximum: value 3, interval 1,
    // maximum 3 gives 4, then 0. Ctrl-clicks do not step.
    if (stepOnClick && ! moved && ! e.mods.isCtrlDown())
    {
        auto next = getValue() + getInterval();

        if (next > getMaximum())
            next = 0.0;

        setValue (next, juce::sendNotificationAsync);
    }

    // Releasing outside the slider closes the bubble, since no mouseExit follows in that case.
    if (popupEnabled && (e.x < 0 || e.y < 0 || e.x >= getWidth() || e.y >= getHeight()))
        hideValuePopup();

    if (clickSetsValue && ! moved && ! isResetGesture (e.mods) && getWidth() > 0)
        setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, (double) e.position.x / getWidth())), juce::sendNotificationAsync);

    pressSkipsDrag = false;
}

void VDQSlider::mouseMove (const juce::MouseEvent& e)
{
    // JUCE's hover handling runs first; the hovered thumb is then taken from the same event.
    juce::Slider::mouseMove (e);
    updateHoveredThumb (e);

    const auto over = isMouseOver (true) || getLocalBounds().toFloat().contains (e.getEventRelativeTo (this).position);

    // Within popupReopenDelayMs (250 ms) of the last close, hovering does not bring the bubble
    // back.
    if (popupEnabled && getMillisecondCounterHiRes() - lastPopupDismissal > popupReopenDelayMs && over)
    {
        if (popup == nullptr)
            showValuePopup();

        if (popup != nullptr && popupHoverTimeout != -1)
            popup->startTimer (popupHoverTimeout);
    }

    if (hintManager != nullptr)
        hintManager->showHint (this, getHint());
}

void VDQSlider::mouseEnter (const juce::MouseEvent& e)
{
    // The entry is handed to juce::Slider as a move event, and the thumb under the entry point
    // becomes the hovered thumb.
    juce::Slider::mouseMove (e);
    updateHoveredThumb (e);
}

void VDQSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);

    if (popupEnabled)
        hideValuePopup();
}

void VDQSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // With stepOnClick the clicks only step, so a double-click neither edits nor resets;
    // onDoubleClick still hears it.
    if (! stepOnClick && isEnabled())
    {
        juce::Slider::mouseDoubleClick (e);

        // Editing takes precedence when both editing and resetting on double-click are on.
        if (doubleClickEditsValue)
            showValueEditor (e);
        else if (doubleClickResets)
            resetToDefault();
    }

    if (onDoubleClick != nullptr)
        onDoubleClick (e, hoveredThumb);
}

void VDQSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Slider::mouseWheelMove (e, wheel);

    // The wheel has changed the value, so the text in an open editor no longer matches it.
    if (valueEditor != nullptr)
        hideValueEditor();
}

void VDQSlider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    juce::Slider::modifierKeysChanged (modifiers);

    // The parent hears modifier changes too, so it can react to them while the mouse is over this
    // slider.
    if (auto* parent = getParentComponent())
        parent->modifierKeysChanged (modifiers);
}

bool VDQSlider::hitTest (int x, int y)
{
    const auto style = getSliderStyle();
    const auto linear = style == LinearHorizontal || style == LinearVertical || style == LinearBar || style == LinearBarVertical;

    if (thumbOnlyHit && (linear || isTwoValue() || isThreeValue()))
    {
        // With thumbWidth -1 the hit box is 40 pixels wide around the centre: for width 100, x
        // must lie strictly between 30 and 70.
        const auto gx = thumbWidth == -1 ? 20 : thumbWidth / 2;
        const auto gy = thumbHeight == -1 ? 20 : thumbHeight / 2;
        const auto width = getWidth(), height = getHeight();

        if (! (x > width / 2 - gx && x < width / 2 + gx))
            return false;

        // The thumb's position mapped from [0, height] onto [gy, height - gy].
        const auto position = getThumbPixelPosition (getShownValue());
        // For height 200 and half-height 20, a position of 0 gives centre 20, 100 gives 100, and
        // 200 gives 180.
        const auto centre = height > 0 ? (float) gy + position * (float) (height - 2 * gy) / (float) height : (float) gy;
        return (float) y > centre - (float) gy && (float) y < centre + (float) gy;
    }

    if (customHitArea)
        return x > hitLeft && x < getWidth() + hitRight && y > hitTop && y < getHeight() + hitBottom;

    return juce::Slider::hitTest (x, y);
}

//==============================================================================
double VDQSlider::getValueFromText (const juce::String& text)
{
    // Special texts are matched exactly, and an empty special text never matches.
    if (specialText1.isNotEmpty() && text == specialText1)
        return specialValue1;

    if (specialText2.isNotEmpty() && text == specialText2)
        return specialValue2;

    return juce::Slider::getValueFromText (text);
}

juce::String VDQSlider::getTextFromValue (double value)
{
    // The value is compared as a float, since the special values are stored as floats.
    if (specialText1.isNotEmpty() && (float) value == specialValue1)
        return specialText1;

    if (specialText2.isNotEmpty() && (float) value == specialValue2)
        return specialText2;

    return juce::Slider::getTextFromValue (value);
}

//==============================================================================
void VDQSlider::showValueEditor (const juce::MouseEvent& e)
{
    if (valueEditor == nullptr)
        createValueEditor();

    auto* editorParent = valueEditor->getParentComponent();
    auto area = getBounds();

    // The editor is centred on the slider in its parent's coordinates: local bounds when it lives
    // in the slider, bounds mapped into another parent otherwise.
    if (editorParent == this)
        area = getLocalBounds();
    else if (editorParent != nullptr)
        area = editorParent->getLocalArea (this, getLocalBounds());

    valueEditor->setCentrePosition (area.getCentre() + valueEditorOffset);

    double value;

    if (isTwoValue())
    {
        // For two-value sliders the click chooses which thumb the typed value will set, and
        // textEditorReturnKeyPressed reads that choice.
        hoveredThumb = getNearerThumb (e.getEventRelativeTo (this).position);
        value = getThumbValue (hoveredThumb);
    }
    else
    {
        hoveredThumb = -1;
        value = getValue();
    }

    juce::String text;

    if (rawValueEditing)
    {
        const auto places = getNumDecimalPlacesToDisplay();
        // Two places for 1.5 give "1.50"; zero places round to a whole number; the value suffix is
        // appended either way.
        text = (places > 0 ? juce::String (value, places) : juce::String (juce::roundToInt (value))) + getTextValueSuffix();
    }
    else
    {
        // The plain number: special texts such as "Off" could not be typed back.
        text = juce::Slider::getTextFromValue (value);
    }

    valueEditor->setText (text, true);
    valueEditor->setVisible (true);
    valueEditor->toFront (false);
    valueEditor->grabKeyboardFocus();
    valueEditor->selectAll();

    // The listener is added once per opening and removed in hideValueEditor, so the desktop is
    // watched only while the editor exists.
    if (! listeningToFocus)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        listeningToFocus = true;
    }
}

void VDQSlider::hideValueEditor()
{
    if (listeningToFocus)
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        listeningToFocus = false;
    }

    // Also from the editor's own callbacks, which JUCE lets delete it (as its label does).
    valueEditor.reset();
}

void VDQSlider::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    const auto text = editor.getText();
    auto value = getValueFromText (text);

    // A unit written with a lower-case k (kHz) scales the number, so "2.50 kHz" means 2500.
    if (text.containsChar ('k'))
        value *= 1000.0;

    // Text that parses to infinity or NaN leaves the value unchanged but still closes the editor.
    if (std::isfinite (value))
    {
        // The thumbs are set without a gesture wrapper; a single value goes through
        // setValueAsGesture so the host records it.
        if (hoveredThumb == 1)
            setMinValue (value, juce::sendNotificationAsync, false);
        else if (hoveredThumb == 2)
            setMaxValue (value, juce::sendNotificationAsync, false);
        else
            setValueAsGesture (value);
    }

    hideValueEditor();
}

void VDQSlider::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    hideValueEditor();
}

void VDQSlider::textEditorFocusLost (juce::TextEditor&)
{
    // The editor may already be gone when this callback arrives.
    if (valueEditor == nullptr)
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // Focus moving within the editor or its children keeps it open.
    if (focused != valueEditor.get() && ! valueEditor->isParentOf (focused))
        hideValueEditor();
}

void VDQSlider::globalFocusChanged (juce::Component* focusedComponent)
{
    // The editor's own focus (which it takes when it opens) must not close it.
    if (valueEditor != nullptr && focusedComponent != valueEditor.get() && ! valueEditor->isParentOf (focusedComponent))
        hideValueEditor();
}

//==============================================================================
double InvisibleSlider::proportionOfLengthToValue (double proportion)
{
    // Inverted, proportion 0.25 maps to the value at 0.75; the opposite mapping below uses the
    // same flip, so the two stay inverse.
    return VDQSlider::proportionOfLengthToValue (inverted ? 1.0 - proportion : proportion);
}

double InvisibleSlider::valueToProportionOfLength (double value)
{
    const auto proportion = VDQSlider::valueToProportionOfLength (value);
    return inverted ? 1.0 - proportion : proportion;
}
