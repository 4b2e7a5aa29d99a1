#pragma once

#include "EditorSamples.h"

namespace brolk::screenshot
{

/**
    The whole editor in the expanded view with one edit page showing, at one of the five GUI
    sizes (as EditorSample). With the mouse "over" the page's response view, its node shows, and
    "dragging" it also writes the node's frequency beside it; the processor's settings can be
    moved first so that the curve (or the drawn envelope) has something to show.
*/
class EditPageSample : public juce::Component
{
public:
    enum class Mouse
    {
        away,
        over,
        dragging
    };

    /** page: "filter", "noise" or "envelopes" (which has no response view: the mouse stays
        away); settings: parameter IDs and the real values to give them. */
    EditPageSample (const juce::String& page, int sizeId, Mouse mouse, const juce::StringPairArray& settings);
    ~EditPageSample() override;

    /** The options of the filter-page and noise-page subjects: size=1..5, mouse=away|over|dragging,
        and any parameter ID with a real value (paramFilterType=1 paramFilterResonance=3). */
    static std::unique_ptr<juce::Component> create (const juce::String& page, const juce::StringPairArray& options);

private:
    EditorSample editor;
};

} // namespace brolk::screenshot
