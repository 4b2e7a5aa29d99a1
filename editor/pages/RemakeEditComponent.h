#pragma once

#include "RemakeEnvelopesComponent.h"
#include "RemakeFilterComponent.h"
#include "RemakeNoiseComponent.h"
#include "RemakeSampleComponent.h"
#include "RemakeWidthComponent.h"
#include "editor/look/ProductImageComponent.h"
#include "editor/look/RemakeLookAndFeel.h"
#include "framework/gui/VDQAudioProcessorEditorBase.h"

#include <array>
#include <functional>

class VornalisHalvorandAudioProcessor;

namespace halvorand::gui
{

/**
    The edit panel below the main face in the expanded view (1200 x 303 design pixels): a
    column of five tabs ("SAMPLE", "ENVELOPES", "WIDTH", "NOISE", "FILTER") on the left and the
    five pages, of which exactly the selected tab's is visible. A new panel opens on SAMPLE.

    The tabs join into one column: every tab is connected to its neighbours except that the
    ones above and below the selected tab round their corner towards it.

    Message thread only.
*/
class RemakeEditComponent : public VDQComponentBase
{
public:
    enum Tab
    {
        sampleTab,
        envelopesTab,
        widthTab,
        noiseTab,
        filterTab,
        numTabs
    };

    RemakeEditComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory,
                         VornalisHalvorandAudioProcessor& processor);
    ~RemakeEditComponent() override;

    /** Shows a tab's page (as a click on the tab does, the tab switched on first). */
    void selectTab (Tab tab);

    /** The selected tab: the first switched on, in tab order. */
    Tab getSelectedTab() const;

    /** Every tab connected on left, top and bottom; then the tabs next to the selected one lose
        their connection towards it. */
    void updateTabEdges();

    /** The page of a tab. */
    VDQComponentBase& getPage (Tab tab);

    void resized() override;

    static constexpr int designWidth = 1200;
    static constexpr int designHeight = 303;

    std::function<void (juce::String)> onSampleChosen;
    std::function<void()> onPreviewNotePlayed;
    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;
    ProductImageComponent background;
    RemakeLookAndFeel tabLookAndFeel;
    juce::TextButton sampleButton, envelopesButton, widthButton, noiseButton, filterButton;
    RemakeSampleComponent samplePage;
    RemakeEnvelopesComponent envelopesPage;
    RemakeWidthComponent widthPage;
    RemakeNoiseComponent noisePage;
    RemakeFilterComponent filterPage;

private:
    std::array<juce::TextButton*, numTabs> tabs() noexcept;
    std::array<const juce::TextButton*, numTabs> tabs() const noexcept;
    void hideAllPages();
    void showPage (Tab tab);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeEditComponent)
};

} // namespace halvorand::gui
