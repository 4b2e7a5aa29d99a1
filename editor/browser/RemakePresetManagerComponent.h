#pragma once

#include "editor/look/ProductImageComponent.h"
#include "framework/core/PresetManagerModel.h"
#include "framework/gui/VDQComponentBase.h"

namespace halvorand::gui
{

/**
    The preset browser on the left of the expanded view (300 x 700 design pixels), on the
    preset model: its plate, with the mode buttons at the top and the lists below them.

    Message thread only.
*/
class RemakePresetManagerComponent : public VDQComponentBase
{
public:
    explicit RemakePresetManagerComponent (juce::PresetManagerModel& model);
    ~RemakePresetManagerComponent() override;

    void resized() override;

    static constexpr int designWidth = 300;
    static constexpr int designHeight = 700;

    juce::PresetManagerModel& model;
    ProductImageComponent background;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakePresetManagerComponent)
};

} // namespace halvorand::gui
