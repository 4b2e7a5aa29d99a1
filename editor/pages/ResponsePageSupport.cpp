/*
 * Supports the pages that carry a response view. setParameterThroughTree writes a real value
 * clamped to its parameter's range. ResponseViewEdits wraps the view's writes in host change
 * gestures, keeping a list of open gestures so a parameter gets one begin per drag and an end when
 * the drag is released or the object is destroyed. setUpResponseView styles the view, connects the
 * container's tick to the page's curve update and draws the curve once. placeResponseView sizes
 * the view to fill its container.
 */
#include "ResponsePageSupport.h"

#include <algorithm>

namespace halvorand::gui
{

void setParameterThroughTree (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID, float value)
{
    auto* parameter = parameters.getParameter (parameterID);

    // An unknown ID writes nothing.
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    // With a range of 20 to 20000, a value of 30000 is written as 20000.
    const auto target = juce::jlimit (range.start, range.end, value);
    // When the tree's value differs, setting it is enough. When the tree is void or already holds
    // the target, the parameter is set directly, so the write still goes out through
    // setValueNotifyingHost.
    auto treeValue = parameters.getParameterAsValue (parameterID);

    // Writing what the tree already holds would change nothing.
    if (treeValue.getValue().isVoid() || (float) treeValue.getValue() == target)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (target));
    else
        treeValue.setValue (target);
}

//==============================================================================
ResponseViewEdits::ResponseViewEdits (juce::AudioProcessorValueTreeState& parameterTree, RemakeEQComponent& responseView)
    : parameters (parameterTree),
      view (responseView)
{
}

ResponseViewEdits::~ResponseViewEdits()
{
    // A gesture still open when the view goes, such as one from a drag never released, is ended
    // here, so the host is not left mid-gesture.
    endGestures();
}

juce::RangedAudioParameter* ResponseViewEdits::startEdit (const juce::String& parameterID)
{
    auto* parameter = parameters.getParameter (parameterID);

    if (parameter == nullptr)
        return nullptr;

    // Repeated writes during one drag reuse the gesture that is already open, so there is only one
    // begin per parameter.
    if (std::find (openGestures.begin(), openGestures.end(), parameter) == openGestures.end())
    {
        parameter->beginChangeGesture();
        openGestures.push_back (parameter);
    }

    return parameter;
}

void ResponseViewEdits::finishEdit (juce::RangedAudioParameter& parameter)
{
    // A drag's gesture stays open until the release; anything else ends at once.
    if (view.isDragging())
        return;

    // The parameter leaves the list before its gesture ends, so endGestures cannot end it a second
    // time.
    openGestures.erase (std::remove (openGestures.begin(), openGestures.end(), &parameter), openGestures.end());
    parameter.endChangeGesture();
}

void ResponseViewEdits::writeRealValue (const juce::String& parameterID, float value)
{
    if (auto* parameter = startEdit (parameterID))
    {
        // The value is in the parameter's real units and is clamped to its range before it is
        // written.
        setParameterThroughTree (parameters, parameterID, value);
        finishEdit (*parameter);
    }
}

void ResponseViewEdits::writeQ (const juce::String& parameterID, float value, bool relative)
{
    if (auto* parameter = startEdit (parameterID))
    {
        // Relative adds to the current normalised value: 0.4 with +0.05 gives 0.45, and 0.4 with
        // -0.5 gives 0. Absolute converts a real value first.
        const auto normalised = juce::jlimit (0.0f, 1.0f, relative ? parameter->getValue() + value : parameter->convertTo0to1 (value));
        parameter->setValue (normalised);
        parameter->sendValueChangedMessageToListeners (normalised);
        finishEdit (*parameter);
    }
}

void ResponseViewEdits::endGestures()
{
    // Every gesture that is still open is ended, and the empty list then allows new begins.
    for (auto* parameter : openGestures)
        parameter->endChangeGesture();

    openGestures.clear();
}

//==============================================================================
void setUpResponseView (juce::Component& page, RemakeEQContainer& container, RemakeEQComponent& view, std::function<void()> updateCurve,
                        bool heightShowsQ)
{
    // The container's tick calls updateCurve, the page's redraw of its curve.
    container.tick = updateCurve;
    page.addAndMakeVisible (container);

    view.backgroundGradient = false;
    view.showTotalFill = false;
    view.centreLine = false;
    view.nodeNumbers = false;
    view.frequencyLabels = false;
    view.dbLabels = false;
    view.qKnobs = false;
    view.showFrequencyValue = true;
    view.unitsInLabels = true;
    // heightShowsQ sets whether the view runs in its Q mode.
    view.qMode = heightShowsQ;
    view.dbLabelsAtRight = 1;
    view.curveColour = juce::Colour (0xff401aff);
    view.totalFillColour = juce::Colour (0x00ffffff);
    view.gradientTop = juce::Colour (0x00ffffff);
    view.gradientBottom = juce::Colour (0x00ffffff);
    view.labelColour = juce::Colour (0xffffffff);
    view.hoverRingColour = juce::Colour (0xff765bff);
    view.nodeScale = 3.0f;

    // ctrl-click reports nothing (no click callback is set); shift drags only the height,
    // shift and alt only the frequency.
    view.clickModifier = juce::ModifierKeys::ctrlModifier;
    view.frequencyLockModifier = juce::ModifierKeys::shiftModifier;
    view.verticalLockModifier = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier;

    // The band is set once before the view is shown, so the first paint already has a curve; a
    // null updateCurve is skipped.
    if (updateCurve != nullptr)
        updateCurve();

    container.addAndMakeVisible (view);
    view.updateResponse();
}

void placeResponseView (VDQComponentBase& page, RemakeEQContainer& container, RemakeEQComponent& view)
{
    page.setScaledBounds (container, 355.0f, 63.0f, 580.0f, 177.0f);
    // The view fills the container's local bounds, so the view and the container share
    // coordinates.
    view.setBounds (container.getLocalBounds());
}

} // namespace halvorand::gui
