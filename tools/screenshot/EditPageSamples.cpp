/*
 * Builds screenshot subjects of the whole editor with one edit page open. create turns text
 * options into a GUI size, a mouse state and the "param" settings. The constructor writes those
 * settings into the processor's parameters, selects the page and refreshes its curve. It then
 * sends mouse events built by mouseAt to the page's response view, so that its first node appears
 * hovered or held.
 */
#include "EditPageSamples.h"

#include "editor/VornalisHalvorandAudioProcessorEditor.h"
#include "engine/VornalisHalvorandAudioProcessor.h"

namespace brolk::screenshot
{

namespace
{
// The event comes from the desktop's main mouse source, uses the component as both event and
// original component, counts as one click, and takes the current time as both event time and
// mouse-down time.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods, bool dragged)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, position, mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
             &component, &component, now, position, now, 1, dragged };
}
} // namespace

EditPageSample::EditPageSample (const juce::String& page, int sizeId, Mouse mouse, const juce::StringPairArray& settings)
    : editor (true, sizeId)
{
    auto& window = editor.getEditor();
    auto& tree = window.audioProcessor.getParameterTree();

    // Each key is looked up as a parameter ID, and keys that name no parameter are skipped. A real
    // value such as 3 for resonance is converted to 0..1 before it is set.
    for (const auto& id : settings.getAllKeys())
        if (auto* parameter = tree.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (settings[id].getFloatValue()));

    auto& panel = window.root.editPanel;

    // The envelopes page has no response view, so it returns here and the mouse argument has no
    // effect.
    if (page == "envelopes")
    {
        panel.selectTab (halvorand::gui::RemakeEditComponent::envelopesTab);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        setOpaque (true);
        return;
    }

    // Any page name other than "noise", including an unknown one, shows the filter page.
    const auto filter = page != "noise";
    panel.selectTab (filter ? halvorand::gui::RemakeEditComponent::filterTab : halvorand::gui::RemakeEditComponent::noiseTab);

    auto& view = filter ? panel.filterPage.view : panel.noisePage.view;

    // The curve is recomputed from the settings written above before the view refreshes its
    // response, so the picture shows those settings.
    if (filter)
        panel.filterPage.updateFilterCurve();
    else
        panel.noisePage.updateNoiseCurve();

    view.updateResponse();

    if (mouse != Mouse::away)
    {
        // The hover is simulated at node 0: enter the view at the node, then tick with the node's
        // position.
        const auto node = view.getNodePosition (0);
        view.mouseEnter (mouseAt (view, node, {}, false));
        view.tick (node, false);

        if (mouse == Mouse::dragging)
        {
            // Pressed on the node: the display draws the frequency while a node is held.
            view.mouseDown (mouseAt (view, node, juce::ModifierKeys::leftButtonModifier, false));
            // The band callbacks are cleared after the press, so any change the view reports
            // afterwards reaches no listener.
            view.onBandFrequencyChanged = nullptr;
            view.onBandQChanged = nullptr;
            view.onBandGainChanged = nullptr;
        }
    }

    addAndMakeVisible (editor);
    setSize (editor.getWidth(), editor.getHeight());
    setOpaque (true);
}

EditPageSample::~EditPageSample() = default;

std::unique_ptr<juce::Component> EditPageSample::create (const juce::String& page, const juce::StringPairArray& options)
{
    // Without a size option the largest size, 5, is used. EditorSample clamps any value to 1..5.
    const auto size = options.containsKey ("size") ? options["size"].getIntValue() : 5;
    const auto mouseText = options["mouse"];
    // Any mouse text other than "dragging" or "over", including none, leaves the mouse away.
    const auto mouse = mouseText == "dragging" ? Mouse::dragging : (mouseText == "over" ? Mouse::over : Mouse::away);

    juce::StringPairArray settings;

    // Only keys that start with "param" are passed on, so size and mouse never reach the parameter
    // lookup. For example, paramFilterResonance=3 is passed and size=2 is not.
    for (const auto& key : options.getAllKeys())
        if (key.startsWith ("param"))
            settings.set (key, options[key]);

    return std::make_unique<EditPageSample> (page, size, mouse, settings);
}

} // namespace brolk::screenshot
