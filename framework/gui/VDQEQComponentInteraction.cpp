/*
 * Handles the mouse on the EQ display: hit-testing band nodes, creating a band where the pointer
 * meets the total curve, dragging frequency, gain or Q, box-selecting a group of nodes, and
 * turning the wheel to change Q or a cut's slope. It also places the two Q knobs and the band
 * panel next to the selected node. A press resets the per-drag flags and sets `selectedBand`.
 * Drags then move that band and the `group` by the pointer's motion since the last event. Release
 * clears the flags and reports an edit step. Most edits go out through the `onBand...` callbacks;
 * only some paths also write the `bands` entries directly.
 */
#include "VDQEQComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Frequency drags, group moves and `allowedRange` are clamped to these bounds, in Hz.
constexpr float lowestFrequency = 20.0f;
constexpr float highestFrequency = 20000.0f;
// Half-width in pixels of the square a click must fall in. Hover uses `pickRadius` instead.
constexpr float selectRadius = 10.0f;
} // namespace

// Returns the nearest active band whose node lies within `pickRadius` of the point on both axes,
// and makes it the hovered band. Returns -1 outside `outerArea` or when no node is close enough.
// On equal distances the lower index wins, because the comparison is strict.
int VDQEQComponent::findHoveredBand (juce::Point<float> position)
{
    auto found = -1;

    if (outerArea.toFloat().contains (position))
    {
        auto nearest = std::numeric_limits<float>::max();
        const auto radius = (float) pickRadius;

        for (int i = 0; i < (int) bands.size(); ++i)
        {
            if (! bands[(size_t) i].active)
                continue;

            const auto node = getNodePosition (i);

            // A cheap square test first; only nodes inside the square get the Euclidean distance.
            if (std::abs (node.x - position.x) <= radius && std::abs (node.y - position.y) <= radius)
            {
                const auto distance = node.getDistanceFrom (position);

                if (distance < nearest)
                {
                    nearest = distance;
                    found = i;
                }
            }
        }
    }

    setHoveredBand (found);
    return found;
}

// Resets `hoverFade` only when the hovered band really changes, so the fade-in restarts for each
// new band rather than on every move.
void VDQEQComponent::setHoveredBand (int bandIndex)
{
    if (bandIndex != hoveredBand)
    {
        hoveredBand = bandIndex;
        hoverFade = 0.0f;
    }
}

// Unlike hover, this keeps the highest-index active band within `selectRadius`, not the nearest
// one. Clicking a group member keeps the group, so the whole group can be dragged. Clicking
// elsewhere drops the group.
int VDQEQComponent::selectBandAt (juce::Point<float> position)
{
    auto found = -1;

    if (outerArea.toFloat().contains (position))
    {
        for (int i = 0; i < (int) bands.size(); ++i)
        {
            if (! bands[(size_t) i].active)
                continue;

            const auto node = getNodePosition (i);

            if (std::abs (node.x - position.x) <= selectRadius && std::abs (node.y - position.y) <= selectRadius)
                found = i;
        }
    }

    selectedBand = found;

    if (found < 0 || ! isInGroup (found))
        group.clear();

    return found;
}

// Takes the first slot that is neither active nor listed in `reservedBands`, resets it for the
// click point, and returns its index. Returns -1 when every slot is used or reserved. The new band
// is not selected here.
int VDQEQComponent::createBandAt (juce::Point<float> position, bool drawnSeparately)
{
    for (int i = 0; i < (int) bands.size(); ++i)
    {
        auto& band = bands[(size_t) i];

        if (band.active || std::find (reservedBands.begin(), reservedBands.end(), i) != reservedBands.end())
            continue;

        // The frequency of the click as it is: only drags keep to 20 Hz..20 kHz.
        const auto frequency = xToFrequency (position.x);
        band.active = true;
        band.enabled = true;
        band.frequency = frequency;
        band.frequency2 = frequency;
        // With `bellOnly` every new band is a bell; otherwise the type is chosen from where the
        // click falls in frequency.
        band.type = bellOnly ? bell : bandTypeForFrequency (frequency);
        band.isCut = ! bellOnly && (band.type == lowCut || band.type == highCut);
        // Cuts start at a linear gain of 1, that is 0 dB; other types take their gain from the
        // click height.
        band.gain = band.isCut ? 1.0f : yToGain (position.y);
        band.extraA = 0;
        band.extraB = 0;
        band.slope = 0;
        band.drawnSeparately = drawnSeparately;
        band.Q = band.type == bell ? defaultBellQ : 0.707f;

        // Every field is reported, each callback only if it is set, so listeners see the whole new
        // band.
        if (onBandFrequencyChanged != nullptr)
            onBandFrequencyChanged (i, frequency);
        if (onBandGainChanged != nullptr)
            onBandGainChanged (i, band.gain);
        if (onBandTypeChanged != nullptr)
            onBandTypeChanged (i, band.type);
        if (onBandExtraAChanged != nullptr)
            onBandExtraAChanged (i, 0);
        if (onBandExtraBChanged != nullptr)
            onBandExtraBChanged (i, 0);
        if (onBandQChanged != nullptr)
            onBandQChanged (i, band.Q, false);
        if (onBandDrawnSeparatelyChanged != nullptr)
            onBandDrawnSeparatelyChanged (i, drawnSeparately);
        if (onBandEnabledChanged != nullptr)
            onBandEnabledChanged (i, true);
        if (onBandActiveChanged != nullptr)
            onBandActiveChanged (i, true);
        if (onBandSlopeChanged != nullptr)
            onBandSlopeChanged (i, 0);

        return i;
    }

    return -1;
}

//==============================================================================
void VDQEQComponent::placeQKnobs()
{
    // Puts the knobs either side of the node, slightly above it. Each knob is 5% of the component
    // width wide and 1% tall. For a width of 1000 the knobs are 50 x 10, the low one starts 57.5
    // px left of the node and the high one 8.5 px right of it. Bounds change only while a target
    // exists; visibility is recomputed every call.
    const auto target = getSelectionTarget();
    const auto hasTarget = isValidBand (target);

    if (qKnobs && hasTarget)
    {
        const auto& band = bands[(size_t) target];
        const auto width = (float) getWidth();
        const auto knobWidth = 0.05f * width;
        const auto knobHeight = 0.01f * width;
        const auto x = frequencyToX (band.frequency);
        const auto y = getNodePosition (target).y - 0.003f * width;

        qKnobLow.setBounds (juce::Rectangle<float> (x - knobWidth - 0.0075f * width, y, knobWidth, knobHeight).toNearestInt());
        qKnobHigh.setBounds (juce::Rectangle<float> (x + 0.0085f * width, y, knobWidth, knobHeight).toNearestInt());

        for (auto* knob : { &qKnobLow, &qKnobHigh })
        {
            // No notification: showing the band's Q is not an edit of it.
            knob->slider.setValue ((double) band.Q, juce::dontSendNotification);
            knob->value = (float) knob->slider.getValue();
            knob->shownEnabled = band.enabled;
            knob->knobColour = band.colour;
            knob->repaint();
        }
    }

    // Knobs show only while the mouse is inside and the target is an active, non-cut band.
    const auto visible = qKnobs && mouseInside && hasTarget && bands[(size_t) target].active && ! bands[(size_t) target].isCut;
    qKnobLow.setVisible (visible);
    qKnobHigh.setVisible (visible);
}

// Without an `onBandQChanged` callback the knob's value is neither stored nor mirrored. The Q is
// sent with `false`, as an absolute value; the drag and wheel code pass `true` with relative
// steps.
void VDQEQComponent::qKnobChanged (VDQ::QComponent& knob)
{
    const auto target = getSelectionTarget();

    if (onBandQChanged == nullptr || ! isValidBand (target))
        return;

    const auto q = (float) knob.slider.getValue();
    bands[(size_t) target].Q = q;

    // The other knob shows the same Q at once.
    auto& other = &knob == &qKnobLow ? qKnobHigh : qKnobLow;
    other.slider.setValue ((double) q, juce::dontSendNotification);
    other.value = q;
    other.repaint();

    onBandQChanged (target, q, false);
}

// Detaches the previous panel only if this component is still its parent. The panel is held by raw
// pointer and is not deleted here. The new one is added without being made visible.
void VDQEQComponent::attachBandPanel (BandPanel* panel)
{
    if (bandPanel != nullptr && bandPanel->getParentComponent() == this)
        removeChildComponent (bandPanel);

    bandPanel = panel;

    if (bandPanel != nullptr)
    {
        // -1 makes the next `refreshBandPanel` load every value from the band.
        bandPanel->bandIndex = -1;
        addChildComponent (bandPanel);
    }
}

// Hides the panel when there is no target or the mouse is outside. Otherwise it loads the band's
// values, but only when the target changed, so the panel's own edits are not overwritten on each
// refresh. It then centres the panel on the node.
void VDQEQComponent::refreshBandPanel()
{
    if (bandPanel == nullptr)
        return;

    const auto target = getSelectionTarget();

    if (! isValidBand (target) || ! mouseInside)
    {
        bandPanel->setVisible (false);
        bandPanel->bandIndex = -1;
    }
    else
    {
        const auto& band = bands[(size_t) target];

        if (bandPanel->bandIndex != target)
        {
            bandPanel->bandIndex = target;
            bandPanel->setBandEnabled (band.enabled);
            bandPanel->setBandDrawnSeparately (band.drawnSeparately);
            bandPanel->setBandQ (band.Q);
            bandPanel->setBandType (band.type);
            bandPanel->setBandExtraA (band.extraA);
            bandPanel->setBandFrequency (band.frequency);
            bandPanel->setBandGain (band.gain);
            bandPanel->setBandSlope (band.slope);
            bandPanel->setBandExtraB (band.extraB);
        }

        const auto panelWidth = bandPanel->getWidth();
        const auto x = juce::roundToInt (frequencyToX (band.frequency) - (float) panelWidth * 0.5f);
        const auto y = juce::roundToInt (getNodePosition (target).y - (float) bandPanel->getHeight() * 0.5f);
        // Only x is clamped to the component. Example: component width 800, panel width 200, node
        // at x 750 gives x = 650, clamped to 600.
        bandPanel->setTopLeftPosition (std::max (0, std::min (getWidth() - panelWidth, x)), y);
        bandPanel->setVisible (true);
    }

    // Fires whenever the panel is enabled, including with an invalid target after the panel was
    // hidden.
    if (bandPanel->isEnabled() && onBandSelected != nullptr)
        onBandSelected (target);
}

//==============================================================================
bool VDQEQComponent::matches (int modifierSetting, const juce::ModifierKeys& mods) const
{
    // A setting of 0 disables the modifier. Otherwise the held keys must equal it exactly, so an
    // extra key breaks the match.
    return modifierSetting != 0 && mods.withoutMouseButtons().getRawFlags() == modifierSetting;
}

void VDQEQComponent::updateOverCreatableSpot (juce::Point<float> position)
{
    // A vertical segment of ±0.54% of the width around the pointer is tested against the total
    // curve; with a width of 1000 that is ±5.4 px.
    const auto reach = 0.0054f * (float) getWidth();
    overCreatableSpot = totalCurvePath.intersectsLine ({ position.x, position.y - reach, position.x, position.y + reach });
    hoverPointSet = overCreatableSpot;

    if (overCreatableSpot)
        hoverPoint = position;
}

void VDQEQComponent::mouseMove (const juce::MouseEvent& e)
{
    if (onHoverFrequencyPosition != nullptr)
        onHoverFrequencyPosition (e.position.x);

    // `overCreatableSpot` is only refreshed here and only while creation is allowed. Drags rely on
    // the value from the last move.
    if (allowCreate)
    {
        updateOverCreatableSpot (e.position);
        repaint();
    }
}

void VDQEQComponent::mouseEnter (const juce::MouseEvent&)
{
    mouseInside = true;
    repaint();
}

void VDQEQComponent::mouseExit (const juce::MouseEvent& e)
{
    // Moving onto a Q knob also leaves the display: only leaving the outer area counts.
    if (! outerArea.toFloat().contains (e.position))
    {
        mouseInside = false;
        hoverPointSet = false;

        if (bandPanel != nullptr)
            bandPanel->setVisible (false);
    }

    if (onHoverFrequencyPosition != nullptr)
        onHoverFrequencyPosition (-1.0f);

    repaint();
}

void VDQEQComponent::mouseDown (const juce::MouseEvent& e)
{
    // Per-drag state is reset before selecting, so flags from an earlier drag never carry over.
    dragging = true;
    createdThisDrag = false;
    selectBandAt (e.position);
    lastDragPosition = e.position;

    if (isValidBand (selectedBand))
    {
        const auto& band = bands[(size_t) selectedBand];

        if (matches (toggleModifier, e.mods) && onBandEnabledChanged != nullptr)
            onBandEnabledChanged (selectedBand, ! band.enabled);

        if (matches (clickModifier, e.mods) && onBandModifierClick != nullptr)
            onBandModifierClick (selectedBand);
    }
    else if (rangeSelect && ! overCreatableSpot)
    {
        // Box selection starts only on empty space away from the curve; a press on the curve is
        // left free to create a band when dragged.
        rangeSelecting = true;
        rangeStart = e.position;
        rangeSelection = { e.position, e.position };
    }

    if (onBandSelected != nullptr)
        onBandSelected (getSelectionTarget());

    repaint();
}

void VDQEQComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Ignores events until the pointer has moved past the drag threshold, so a plain click never
    // edits.
    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    const auto position = e.position;
    const auto motion = position - lastDragPosition;
    hoverPointSet = false;

    if (onHoverFrequencyPosition != nullptr)
        onHoverFrequencyPosition (position.x);

    if (! isValidBand (selectedBand))
    {
        if (rangeSelecting)
        {
            // The group is rebuilt from scratch on each event, from the rectangle spanning the
            // press point and the pointer.
            rangeSelection = { rangeStart, position };
            group.clear();

            for (int i = 0; i < (int) bands.size(); ++i)
                if (bands[(size_t) i].active && rangeSelection.contains (getNodePosition (i)))
                    group.push_back (i);
        }

        // At most one band per drag. The new band becomes `selectedBand`, so the rest of the drag
        // moves it through the other branch.
        if (allowCreate && overCreatableSpot && ! createdThisDrag)
        {
            const auto created = createBandAt (position, createDrawnSeparatelyWithAlt && e.mods.isAltDown());

            if (created >= 0)
            {
                createdThisDrag = true;
                selectedBand = created;
                setHoveredBand (created);
                refreshBandPanel();

                if (onBandSelected != nullptr)
                    onBandSelected (getSelectionTarget());
            }
        }
    }
    else
    {
        const auto& band = bands[(size_t) selectedBand];

        // The band's -3 dB neighbourhood, for the range lines.
        const auto q = std::max (band.Q, 0.01f);
        // With Q = 0.707, k = sqrt(1.5) + 0.707 ≈ 1.932, so a band at 1000 Hz gets about 517.6 to
        // 1932 Hz. Q is floored at 0.01 to keep the divisions finite.
        const auto k = std::sqrt (1.0f + 1.0f / (4.0f * q * q)) + 1.0f / (2.0f * q);
        allowedRange = { std::max (lowestFrequency, band.frequency / k), std::min (highestFrequency, band.frequency * k) };

        // Q-dragging needs both the option enabled and its modifier held exactly.
        const auto qDrag = qDragModifierEnabled && matches (qDragModifier, e.mods);

        // Frequency follows the pointer absolutely, clamped to 20 Hz to 20 kHz. It stays put under
        // the frequency lock or while Q-dragging.
        if (! (matches (frequencyLockModifier, e.mods) || qDrag) && onBandFrequencyChanged != nullptr)
            onBandFrequencyChanged (selectedBand, juce::jlimit (lowestFrequency, highestFrequency, xToFrequency (position.x)));

        if (! matches (verticalLockModifier, e.mods))
        {
            if (qMode)
            {
                if (onBandQChanged != nullptr)
                    onBandQChanged (selectedBand, yToQ (position.y), false);
            }
            else if (qDrag)
            {
                if (onBandQChanged != nullptr)
                    onBandQChanged (selectedBand, motion.y < 0.0f ? qDragStep : (motion.y > 0.0f ? -qDragStep : 0.0f), true);
            }
            else if (! modifierDragActive && ! band.isCut && onBandGainChanged != nullptr)
            {
                // Gain is left alone for cuts and while a modifier drag owns the vertical axis.
                onBandGainChanged (selectedBand, yToGain (position.y));
            }
        }

        moveGroup (motion, e.mods);
    }

    lastDragPosition = position;
    // Runs on every drag event, including box selection and creation, so it can start or end a
    // modifier drag or report an edit step.
    applyModifierDrag (e.mods, position.y);
    repaint();
}

// Moves the other group members by the same on-screen distance as the pointer. Frequency goes
// through pixel space, and the member's `frequency2` is what gets changed. The selected band is
// skipped because `mouseDrag` already moved it. Gain is not clamped here.
void VDQEQComponent::moveGroup (juce::Point<float> motion, const juce::ModifierKeys& mods)
{
    // The same locks as `mouseDrag`, so members and the selected band stay in step.
    const auto frequencyLocked = matches (frequencyLockModifier, mods) || (qDragModifierEnabled && matches (qDragModifier, mods));
    const auto verticalLocked = matches (verticalLockModifier, mods);

    for (const auto member : group)
    {
        if (member == selectedBand || ! isValidBand (member) || ! bands[(size_t) member].active)
            continue;

        auto& band = bands[(size_t) member];

        if (! frequencyLocked)
        {
            band.frequency2 = juce::jlimit (lowestFrequency, highestFrequency, xToFrequency (frequencyToX (band.frequency2) + motion.x));

            if (onBandFrequencyChanged != nullptr)
                onBandFrequencyChanged (member, band.frequency2);
        }

        if (! verticalLocked && ! modifierDragActive && ! band.isCut)
        {
            band.gain = yToGain (gainToY (band.gain) + motion.y);

            if (onBandGainChanged != nullptr)
                onBandGainChanged (member, band.gain);
        }
    }
}

// While `dragModifier` is held with a band selected, the mouse height goes to
// `onBandModifierDrag`. `modifierDragActive` is set, which stops ordinary gain edits. Otherwise
// the flag is cleared and an edit step is reported.
void VDQEQComponent::applyModifierDrag (juce::ModifierKeys mods, float mouseY)
{
    if (matches (dragModifier, mods) && isValidBand (selectedBand) && onBandModifierDrag != nullptr)
    {
        modifierDragActive = true;
        onBandModifierDrag (selectedBand, yToGain (mouseY));
        return;
    }

    modifierDragActive = false;

    if (onEditStep != nullptr)
        onEditStep();
}

void VDQEQComponent::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    // The base class is called first so its handling of the change still takes place.
    juce::Component::modifierKeysChanged (mods);

    // A key pressed or released in the middle of a drag starts or ends a modifier drag; with
    // no drag under way a key changes nothing.
    if (dragging)
    {
        applyModifierDrag (mods, getMouseXYRelative().toFloat().y);
        repaint();
    }
}

void VDQEQComponent::mouseUp (const juce::MouseEvent&)
{
    // The group is kept after release; only the box outline is cleared.
    dragging = false;
    createdThisDrag = false;
    modifierDragActive = false;

    if (onEditStep != nullptr)
        onEditStep();

    rangeSelecting = false;
    rangeSelection = {};
    repaint();
}

void VDQEQComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Relies on the selection made by the press that came just before.
    if (isValidBand (selectedBand))
    {
        if (doubleClickToggles && onBandEnabledChanged != nullptr)
            onBandEnabledChanged (selectedBand, ! bands[(size_t) selectedBand].enabled);

        if (onBandDoubleClicked != nullptr)
            onBandDoubleClicked (selectedBand);
    }
    else if (allowCreate)
    {
        // The created band is not selected, unlike creation by dragging.
        createBandAt (e.position, createDrawnSeparatelyWithAlt && e.mods.isAltDown());
    }

    repaint();
}

void VDQEQComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Events from children, purely horizontal scrolls, and scrolls with no hovered band go to the
    // base class.
    if (e.eventComponent != this || wheel.deltaY == 0.0f || ! isValidBand (hoveredBand))
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // A tenth of the wheel's motion, never less than the smallest step.
    auto step = 0.1f * wheel.deltaY;

    // Keeps the sign and raises the size to the minimum. For example, a deltaY of 0.5 gives a step
    // of 0.05 unless `minimumWheelStep` is larger.
    if (std::abs (step) < minimumWheelStep)
        step = std::copysign (minimumWheelStep, step);

    // A boosted band narrows as the wheel turns up, a cut one widens: the step runs the
    // other way when the gain is above 1.
    auto stepFor = [step] (const Band& band) { return band.gain > 1.0f ? -step : step; };

    auto& hovered = bands[(size_t) hoveredBand];

    if (hovered.isCut && wheelChangesSlope)
    {
        // Small wheel motions add up. Once the total passes ±0.1 the slope moves one notch within
        // 0 to 2 and the total resets; two events of 0.06 make one notch up.
        wheelAccumulator += wheel.deltaY;

        if (wheelAccumulator < -0.1f || wheelAccumulator > 0.1f)
        {
            hovered.slope = juce::jlimit (0, 2, hovered.slope + (wheelAccumulator > 0.0f ? 1 : -1));
            wheelAccumulator = 0.0f;

            if (onBandSlopeChanged != nullptr)
                onBandSlopeChanged (hoveredBand, hovered.slope);
        }
    }
    else if (onBandQChanged != nullptr)
    {
        onBandQChanged (hoveredBand, stepFor (hovered), true);
    }

    // Each group member gets its own signed step, even when the hovered band changed slope instead
    // of Q.
    for (const auto member : group)
        if (member != hoveredBand && isValidBand (member) && onBandQChanged != nullptr)
            onBandQChanged (member, stepFor (bands[(size_t) member]), true);

    repaint();
}
