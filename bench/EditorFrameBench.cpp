// Cost of one frame of the open editor, in this process and without a window: the editor at a
// size, expanded, as it first opens; one tick of the speaker's animation and of the editor's
// own timers, then the parts of the window that the tick asked to repaint painted into an
// image, as the window's peer paints them. Idle (the rings only) and with a note (the flash
// too). brolk_editor_cost measures the same through the VST3 module on a display.
//
//   editorFrame/<size id>/<note>    size 3 "Medium", 5 "Very Large"; note 1 with a note

#include "EditorSamples.h"
#include "editor/VornalisHalvorandAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

namespace
{
/** Collects what the window's content asks to repaint, in its own pixels. */
class RepaintCollector : public juce::CachedComponentImage
{
public:
    explicit RepaintCollector (juce::Component& ownerToWatch) : owner (ownerToWatch) {}

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override
    {
        areas.add (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area.getIntersection (owner.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}

    juce::RectangleList<int> areas;

private:
    juce::Component& owner;
};
} // namespace

static void editorFrame (benchmark::State& state)
{
    brolk::screenshot::EditorSample sample (true, (int) state.range (0));
    auto& editor = sample.getEditor();
    auto& speaker = editor.root.mainFace.speaker;
    auto* collector = new RepaintCollector (sample);
    sample.setCachedComponentImage (collector);
    sample.setVisible (true);

    juce::Image window (juce::Image::ARGB, sample.getWidth(), sample.getHeight(), true);
    int tick = 0;

    for (auto _ : state)
    {
        collector->areas.clear();

        if (state.range (1) != 0 && tick % 15 == 0)
            speaker.trigger();

        speaker.advance();
        editor.editorTick();
        ++tick;

        if (collector->areas.isEmpty())
            continue;

        for (const auto& area : collector->areas)
            window.clear (area);

        juce::Graphics g (window);
        g.reduceClipRegion (collector->areas);
        sample.paintEntireComponent (g, true);
    }
}
BENCHMARK (editorFrame)->ArgsProduct ({ { 3, 5 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
