#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace VDQ
{

/**
    Panels stacked from top to bottom at full width, each with a size and the limits it may be
    given. Setting one panel's size (or expanding it fully) redistributes the others within
    their limits so that together they fill the height: first the panels below it, nearest
    first, then those above it. Changes animate over 150 ms or apply at once; a resize of the
    whole lays the panels out directly.

    Message thread only.
*/
class ConcertinaPanel : public juce::Component
{
public:
    ConcertinaPanel();
    ~ConcertinaPanel() override;

    /** Inserts a panel at an index (-1 or beyond the end appends it). With takeOwnership the
        panel deletes the component when it is removed or the panel is destroyed. */
    void addPanel (int insertIndex, juce::Component* component, bool takeOwnership);
    void removePanel (juce::Component* component);

    int getNumPanels() const noexcept;
    juce::Component* getPanel (int index) const noexcept;
    juce::Component* getFirstPanel() const noexcept { return getPanel (0); }
    int indexOfComp (juce::Component* component) const noexcept;

    /** Limits of a panel's height (the minimum starts at 0, the maximum unlimited). */
    void setMinimumPanelSize (juce::Component* component, int minimumSize);
    void setMaximumPanelSize (juce::Component* component, int maximumSize);

    /** Gives the panel the height within its limits and the others what is left. Returns false
        when the component is not one of the panels. */
    bool setPanelSize (juce::Component* component, int height, bool animate);

    /** Gives the panel as much of the height as its limits and the others' minimums allow. */
    bool expandPanelFully (juce::Component* component, bool animate);

    /** The current heights, top to bottom. */
    std::vector<int> getPanelSizes() const;

    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    static constexpr int animationLengthMs = 150;

private:
    struct PanelSize
    {
        int size = 0;
        int minimum = 0;
        int maximum = std::numeric_limits<int>::max();
    };

    struct Holder;

    void distribute (int fixedIndex, int height);
    void layOut (bool animate);

    std::vector<std::unique_ptr<Holder>> holders;
    std::vector<PanelSize> sizes;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConcertinaPanel)
};

} // namespace VDQ
