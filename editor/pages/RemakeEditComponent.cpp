/*
 * Builds the edit panel: a background picture, the five pages as children, and a radio group of
 * five tab buttons whose clicks call showPage. Tab order, page lookup and edge joining all index
 * tabs() by the Tab enum, so the array's order must follow the enum. showPage hides every page,
 * rejoins the tab edges from the current toggle states, then shows the chosen page. selectTab
 * switches the toggle on first, so updateTabEdges sees the new selection. The sample page's two
 * callbacks are forwarded to the panel's own.
 */
#include "RemakeEditComponent.h"

#include "editor/look/ProductControls.h"
#include "engine/VornalisHalvorandAudioProcessor.h"

namespace halvorand::gui
{

RemakeEditComponent::RemakeEditComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                          VDQAudioProcessorEditorBase::ControlFactory& factory,
                                          VornalisHalvorandAudioProcessor& processor)
    : parameters (parameterTree),
      controlFactory (factory),
      samplePage (parameterTree, factory, processor),
      envelopesPage (parameterTree, factory),
      widthPage (parameterTree, factory),
      noisePage (parameterTree, factory, processor),
      filterPage (parameterTree, factory, processor)
{
    // All five tabs share this one look, so these settings apply to every tab.
    tabLookAndFeel.rebuildGlows (false, juce::Colour (0xffff0000));
    tabLookAndFeel.buttonFontHeight = 17.08f;
    tabLookAndFeel.highlightWhenOff = false;
    tabLookAndFeel.clipLeft = 15.0f;
    tabLookAndFeel.buttonCornerSize = 8.0f;

    // A picture that is not there leaves the panel without background; tabs and pages work.
    background.setPicture ("bg_edit.png");
    addAndMakeVisible (background);

    // The forwarding lambdas read the panel's callbacks at call time, so those callbacks may be
    // set or cleared after construction.
    samplePage.onSampleChosen = [this] (juce::String path) {
        if (onSampleChosen != nullptr)
            onSampleChosen (path);
    };
    samplePage.onPreviewNotePlayed = [this] {
        if (onPreviewNotePlayed != nullptr)
            onPreviewNotePlayed();
    };

    // addChildComponent keeps each page's visibility as it is, so only the sample page starts
    // visible and the other four start hidden.
    samplePage.setVisible (true);

    for (auto* page : std::initializer_list<juce::Component*> { &samplePage, &envelopesPage, &filterPage, &noisePage, &widthPage })
        addChildComponent (page);

    // The text order follows the Tab enum and tabs(), not the order in which the pages were added.
    const char* texts[numTabs] = { "SAMPLE", "ENVELOPES", "WIDTH", "NOISE", "FILTER" };

    for (int i = 0; i < numTabs; ++i)
    {
        auto& tab = *tabs()[(size_t) i];
        setUpProductTextButton (*this, tab, texts[i], &tabLookAndFeel);
        // Triggered on mouse down, so the page switches as soon as a tab is pressed.
        tab.setTriggeredOnMouseDown (true);
        tab.setRadioGroupId (1);
        tab.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff484a54));
        // The selected tab's fill is fully transparent, while the tabs that are off are grey.
        tab.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
        tab.onClick = [this, i] { showPage ((Tab) i); };

        // SAMPLE is switched on without a notification, so onClick does not run; the
        // updateTabEdges call after the loop joins the edges around it.
        if (i == sampleTab)
            tab.setToggleState (true, juce::dontSendNotification);
    }

    updateTabEdges();
}

RemakeEditComponent::~RemakeEditComponent()
{
    // Each tab drops its pointer to tabLookAndFeel before the members are destroyed.
    for (auto* tab : tabs())
        tab->setLookAndFeel (nullptr);
}

std::array<juce::TextButton*, RemakeEditComponent::numTabs> RemakeEditComponent::tabs() noexcept
{
    return { &sampleButton, &envelopesButton, &widthButton, &noiseButton, &filterButton };
}

std::array<const juce::TextButton*, RemakeEditComponent::numTabs> RemakeEditComponent::tabs() const noexcept
{
    return { &sampleButton, &envelopesButton, &widthButton, &noiseButton, &filterButton };
}

VDQComponentBase& RemakeEditComponent::getPage (Tab tab)
{
    // sampleTab, numTabs and any other out-of-range value all give the sample page.
    switch (tab)
    {
        case envelopesTab:
            return envelopesPage;
        case widthTab:
            return widthPage;
        case noiseTab:
            return noisePage;
        case filterTab:
            return filterPage;
        case sampleTab:
        case numTabs:
        default:
            return samplePage;
    }
}

void RemakeEditComponent::hideAllPages()
{
    for (int i = 0; i < numTabs; ++i)
        getPage ((Tab) i).setVisible (false);
}

void RemakeEditComponent::showPage (Tab tab)
{
    hideAllPages();
    updateTabEdges();
    getPage (tab).setVisible (true);
}

void RemakeEditComponent::selectTab (Tab tab)
{
    // Tabs out of range, numTabs included, change nothing.
    if (tab < 0 || tab >= numTabs)
        return;

    // As a click does: the radio group switches the others off before the page changes.
    tabs()[(size_t) tab]->setToggleState (true, juce::dontSendNotification);
    showPage (tab);
}

RemakeEditComponent::Tab RemakeEditComponent::getSelectedTab() const
{
    // When no tab is switched on the result is numTabs, which updateTabEdges takes as no
    // selection.
    const auto all = tabs();

    for (int i = 0; i < numTabs; ++i)
        if (all[(size_t) i]->getToggleState())
            return (Tab) i;

    return numTabs;
}

void RemakeEditComponent::updateTabEdges()
{
    constexpr int left = juce::Button::ConnectedOnLeft, top = juce::Button::ConnectedOnTop, bottom = juce::Button::ConnectedOnBottom;
    auto all = tabs();

    for (auto* tab : all)
    {
        // Every tab is reset first, so edges left from the previous selection do not stay.
        tab->setConnectedEdges (left | top | bottom);
        tab->repaint();
    }

    const auto selected = getSelectedTab();

    if (selected == numTabs)
        return;

    // With WIDTH (2) selected, ENVELOPES keeps only left and top and NOISE keeps only left and
    // bottom, so both free the corner facing WIDTH; with SAMPLE selected, only ENVELOPES changes.
    if (selected > 0)
        all[(size_t) selected - 1]->setConnectedEdges (left | top);

    if (selected + 1 < numTabs)
        all[(size_t) selected + 1]->setConnectedEdges (left | bottom);
}

void RemakeEditComponent::resized()
{
    // The background takes its picture's size in design pixels; a missing picture gives a null
    // image of size 0 x 0.
    setScaledBounds (background, 0.0f, 0.0f, (float) background.getImage().getWidth(), (float) background.getImage().getHeight());

    // The tabs overlap by 27 pixels: their outlines are drawn 14 pixels inside, so neighbours
    // share one edge.
    setScaledBounds (sampleButton, -9.0f, -10.0f, 315.0f, 86.0f);
    // Each tab sits 59 below the one before it; the last tab is 2 pixels shorter.
    setScaledBounds (envelopesButton, -9.0f, 49.0f, 315.0f, 86.0f);
    setScaledBounds (widthButton, -9.0f, 108.0f, 315.0f, 86.0f);
    setScaledBounds (noiseButton, -9.0f, 167.0f, 315.0f, 86.0f);
    setScaledBounds (filterButton, -9.0f, 226.0f, 315.0f, 84.0f);

    // Every page covers the whole panel, tab column included.
    for (int i = 0; i < numTabs; ++i)
        setScaledBounds (getPage ((Tab) i), 0.0f, 0.0f, (float) getWidth(), (float) getHeight());
}

} // namespace halvorand::gui
