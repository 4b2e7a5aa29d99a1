#pragma once

#include "framework/gui/VornalisPresetMenuComponent.h"

#include <functional>

namespace halvorand::gui
{

/**
    The preset bar at the bottom of the main face (350 x 35 design pixels): the current
    preset's name in the middle, an arrow to the previous preset on the left and one to the
    next on the right, in a thin outline with a separator beside each arrow. The name keeps
    between the separators: a long one is shortened with an ellipsis, and its tooltip gives it
    whole.

    It is the maker's preset bar with the product's look: the name cannot be edited, and a
    click on it raises onPresetNameClicked (the face switches between the compact and the
    expanded view) instead of opening the preset menu. The arrows step through the bar's
    preset order without wrapping around. The save menu and its "New preset" dialog stay the
    maker's; here the dialog asks for a Type and a Genre and saves into the user folder.

    The face gives the arrows their pictures, the name its fonts and colour.

    Message thread only.
*/
class RemakePresetMenuComponent : public VornalisPresetMenuComponent
{
public:
    explicit RemakePresetMenuComponent (juce::PresetManagerModel& model);
    ~RemakePresetMenuComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Raises onPresetNameClicked; no preset menu is shown. */
    void showPresetMenu() override;

    static constexpr int designWidth = 350;
    static constexpr int designHeight = 35;
    static constexpr int arrowWidth = 75;

    /** Where the two separators stand, as parts of the bar's width. */
    static constexpr float separatorLeft = 0.2f;
    static constexpr float separatorRight = 0.8f;

    std::function<void()> onPresetNameClicked;
    juce::DrawableButton previousPresetButton { "Previous Preset", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton nextPresetButton { "Next Preset", juce::DrawableButton::ImageOnButtonBackground };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakePresetMenuComponent)
};

} // namespace halvorand::gui
