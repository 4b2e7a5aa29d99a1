/*
 * Stacks panels top to bottom at full width and keeps two parallel vectors in step: holders (each
 * component and any ownership of it) and sizes (each panel's height and limits), so every insert
 * or erase touches both at the same index. Each change goes through distribute, which fixes one
 * panel's height and lets the rest give or take space. Then layOut turns the heights into bounds
 * from y = 0 down, animated or at once. resized re-runs both with the first panel held at its
 * current height.
 */
#include "VDQConcertinaPanel.h"

namespace VDQ
{

// The SafePointer lets layout and lookup cope with a component deleted elsewhere; owned is set
// only with takeOwnership, so only then does erasing the holder delete the component.
struct ConcertinaPanel::Holder
{
    juce::Component::SafePointer<juce::Component> component;
    std::unique_ptr<juce::Component> owned;
};

ConcertinaPanel::ConcertinaPanel() = default;

ConcertinaPanel::~ConcertinaPanel()
{
    // Stops animations before the members, among them any owned panels, are destroyed.
    animator.cancelAllAnimations (false);
}

void ConcertinaPanel::addPanel (int insertIndex, juce::Component* component, bool takeOwnership)
{
    // A null or already added component is ignored, so a panel appears at most once.
    if (component == nullptr || indexOfComp (component) >= 0)
        return;

    auto holder = std::make_unique<Holder>();
    holder->component = component;

    if (takeOwnership)
        holder->owned.reset (component);

    // An index of -1 or past the end appends; the new panel starts at height 0 with no limits, and
    // resized fits it in.
    const auto index = juce::isPositiveAndBelow (insertIndex, getNumPanels()) ? insertIndex : getNumPanels();
    holders.insert (holders.begin() + index, std::move (holder));
    sizes.insert (sizes.begin() + index, PanelSize {});

    addAndMakeVisible (component);
    resized();
}

void ConcertinaPanel::removePanel (juce::Component* component)
{
    const auto index = indexOfComp (component);

    if (index < 0)
        return;

    animator.cancelAnimation (component, false);
    // The child is removed before its holder is erased, and erasing the holder deletes the
    // component if it is owned.
    removeChildComponent (component);
    holders.erase (holders.begin() + index);
    sizes.erase (sizes.begin() + index);
    resized();
}

int ConcertinaPanel::getNumPanels() const noexcept
{
    return (int) holders.size();
}

juce::Component* ConcertinaPanel::getPanel (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumPanels()) ? holders[(size_t) index]->component.getComponent() : nullptr;
}

int ConcertinaPanel::indexOfComp (juce::Component* component) const noexcept
{
    for (size_t i = 0; i < holders.size(); ++i)
        if (component != nullptr && holders[i]->component == component)
            return (int) i;

    return -1;
}

void ConcertinaPanel::setMinimumPanelSize (juce::Component* component, int minimumSize)
{
    const auto index = indexOfComp (component);

    if (index < 0)
        return;

    auto& size = sizes[(size_t) index];
    // A negative minimum becomes 0, and a maximum below the new minimum is raised to it, so
    // minimum never exceeds maximum.
    size.minimum = juce::jmax (0, minimumSize);
    size.maximum = juce::jmax (size.maximum, size.minimum);
    resized();
}

void ConcertinaPanel::setMaximumPanelSize (juce::Component* component, int maximumSize)
{
    const auto index = indexOfComp (component);

    if (index < 0)
        return;

    auto& size = sizes[(size_t) index];
    size.maximum = juce::jmax (0, maximumSize);
    size.minimum = juce::jmin (size.minimum, size.maximum);
    resized();
}

bool ConcertinaPanel::setPanelSize (juce::Component* component, int height, bool animate)
{
    const auto index = indexOfComp (component);

    if (index < 0)
        return false;

    distribute (index, height);
    layOut (animate);
    return true;
}

bool ConcertinaPanel::expandPanelFully (juce::Component* component, bool animate)
{
    return setPanelSize (component, getHeight(), animate);
}

std::vector<int> ConcertinaPanel::getPanelSizes() const
{
    std::vector<int> result;

    for (const auto& size : sizes)
        result.push_back (size.size);

    return result;
}

void ConcertinaPanel::distribute (int fixedIndex, int height)
{
    const auto count = (int) sizes.size();

    if (count == 0)
        return;

    // The others' minimums are reserved first, so the fixed panel never pushes them below it.
    int othersMinimum = 0;

    for (int i = 0; i < count; ++i)
        if (i != fixedIndex)
            othersMinimum += sizes[(size_t) i].minimum;

    auto& fixed = sizes[(size_t) fixedIndex];
    // The request is capped at the height left after the others' minimums; with a height of 300
    // and others' minimums of 50 and 50, a request of 400 gives 200.
    fixed.size = juce::jlimit (fixed.minimum, juce::jmax (fixed.minimum, fixed.maximum), juce::jmin (height, getHeight() - othersMinimum));
    fixed.size = juce::jmax (fixed.minimum, fixed.size);

    // The order in which the others give or take space: below the fixed panel nearest first,
    // then above it nearest first.
    std::vector<int> order;

    for (int i = fixedIndex + 1; i < count; ++i)
        order.push_back (i);

    for (int i = fixedIndex - 1; i >= 0; --i)
        order.push_back (i);

    for (auto i : order)
    {
        auto& size = sizes[(size_t) i];
        size.size = juce::jlimit (size.minimum, size.maximum, size.size);
    }

    auto total = 0;

    for (const auto& size : sizes)
        total += size.size;

    auto excess = total - getHeight();

    // With a height of 300 and three unlimited panels of 100, setting panel 0 to 200 leaves an
    // excess of 100, which panel 1 gives up entirely, for 200, 0, 100. Setting panel 1 to 50
    // instead leaves -50, which panel 2 takes, for 100, 50, 150.
    for (auto i : order)
    {
        auto& size = sizes[(size_t) i];

        if (excess > 0)
        {
            const auto give = juce::jmin (excess, size.size - size.minimum);
            size.size -= give;
            excess -= give;
        }
        else if (excess < 0)
        {
            const auto take = juce::jmin (-excess, size.maximum - size.size);
            size.size += take;
            excess += take;
        }
    }

    // What the others could not absorb goes back to the fixed panel, within its limits.
    if (excess != 0)
        fixed.size = juce::jlimit (fixed.minimum, fixed.maximum, fixed.size - excess);
}

void ConcertinaPanel::layOut (bool animate)
{
    auto y = 0;

    for (size_t i = 0; i < holders.size(); ++i)
    {
        auto* component = holders[i]->component.getComponent();
        const juce::Rectangle<int> bounds { 0, y, getWidth(), sizes[i].size };
        y += sizes[i].size;

        // y advances even for a deleted component, so the panels below it keep their places.
        if (component == nullptr)
            continue;

        if (animate)
            animator.animateComponent (component, bounds, 1.0f, animationLengthMs, false, 1.0, 1.0);
        else
        {
            // Cancelling first keeps an animation in flight from later moving the panel away from
            // these bounds.
            animator.cancelAnimation (component, false);
            component->setBounds (bounds);
        }
    }
}

void ConcertinaPanel::resized()
{
    // Keep the first panel's size where it can be and fit the rest around it.
    if (! sizes.empty())
        distribute (0, sizes.front().size);

    layOut (false);
}

std::unique_ptr<juce::AccessibilityHandler> ConcertinaPanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

} // namespace VDQ
