#pragma once

#include "editor/views/RemakeEQComponent.h"
#include "framework/gui/VDQComponentBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// What the filter and noise pages share: the response view's set-up and the writing of its
// edits into parameters. Message thread only.
namespace halvorand::gui
{

/**
    Sets a parameter to a real value (in its own units) through the parameter tree's value of it,
    as the knobs' undo history records it. The value is first kept to the parameter's range.
    When the tree's copy already held that value (a host had moved the parameter and the tree
    had not followed yet), the parameter is set directly, so the edit is never lost.
*/
void setParameterThroughTree (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID, float value);

/**
    Writes a response view's edits into the parameters, each as one gesture: the edits of one
    drag, from the press to the release, form one gesture per parameter; an edit with no button
    held (the wheel) is a gesture of its own.
*/
class ResponseViewEdits
{
public:
    ResponseViewEdits (juce::AudioProcessorValueTreeState& parameters, RemakeEQComponent& view);

    /** Ends every gesture still open. */
    ~ResponseViewEdits();

    /** A real value (Hz, Amount) through the tree (see setParameterThroughTree). */
    void writeRealValue (const juce::String& parameterID, float value);

    /** A Q edit of the view: relative, the value is added to the parameter's normalised value;
        absolute, the value is converted with the parameter's range. The result is kept to 0..1
        and set on the parameter, then announced to its listeners. */
    void writeQ (const juce::String& parameterID, float value, bool relative);

    /** Ends the gestures of a drag (the view's mouse release). */
    void endGestures();

private:
    juce::RangedAudioParameter* startEdit (const juce::String& parameterID);
    void finishEdit (juce::RangedAudioParameter& parameter);

    juce::AudioProcessorValueTreeState& parameters;
    RemakeEQComponent& view;
    std::vector<juce::RangedAudioParameter*> openGestures;

    JUCE_DECLARE_NON_COPYABLE (ResponseViewEdits)
};

/**
    The response view's set-up on a page: the container takes the page's curve update as its tick
    and joins the page; the view gets the pages' display settings (no grid labels, no Q knobs,
    the node's frequency written while it is dragged; on the filter page the node's height is
    its Q), its curve once, and joins the container.
*/
void setUpResponseView (juce::Component& page, RemakeEQContainer& container, RemakeEQComponent& view, std::function<void()> updateCurve,
                        bool heightShowsQ);

/** The response view's place, the same on both pages; the view fills its container. */
void placeResponseView (VDQComponentBase& page, RemakeEQContainer& container, RemakeEQComponent& view);

} // namespace halvorand::gui
