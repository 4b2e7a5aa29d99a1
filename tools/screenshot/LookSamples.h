#pragma once

#include "editor/look/RemakeDefaultLookAndFeel.h"
#include "editor/look/RemakeLookAndFeel.h"
#include "framework/gui/VDQBubbleMessageComponent.h"

#include <memory>
#include <vector>

namespace brolk::screenshot
{

/** A sheet of samples on a dark panel of the product's palette, with a title and a caption
    under each sample. */
class SampleSheet : public juce::Component
{
public:
    SampleSheet (const juce::String& title, int width, int height);
    ~SampleSheet() override;

    void paint (juce::Graphics&) override;

protected:
    /** Writes a caption centred under (or in) an area. */
    void caption (juce::Rectangle<int> area, const juce::String& text);

    juce::Font font;

private:
    juce::String title;
    std::vector<std::pair<juce::Rectangle<int>, juce::String>> captions;
};

/** Rotary knobs of the edit pages. */
class KnobSamples : public SampleSheet
{
public:
    KnobSamples();
    ~KnobSamples() override;

private:
    halvorand::gui::RemakeLookAndFeel knobLook, centredLook, greyLook;
    std::vector<std::unique_ptr<juce::Slider>> knobs;
};

/** The four arc knobs of the main face around one centre. */
class ArcKnobSamples : public SampleSheet
{
public:
    ArcKnobSamples();
    ~ArcKnobSamples() override;

private:
    halvorand::gui::RemakeArcSliderLookAndFeel looks[4];
    juce::Slider knobs[4];
};

/** Vertical and horizontal faders. */
class FaderSamples : public SampleSheet
{
public:
    FaderSamples();
    ~FaderSamples() override;

private:
    halvorand::gui::RemakeLookAndFeel faderLook, centredLook, greyLook;
    std::vector<std::unique_ptr<juce::Slider>> faders;
};

/** Text buttons, tabs and toggle switches in their states. */
class ButtonSamples : public SampleSheet
{
public:
    ButtonSamples();
    ~ButtonSamples() override;

private:
    halvorand::gui::RemakeLookAndFeel editLook, tabLook, glowLook;
    std::vector<std::unique_ptr<juce::Button>> buttons;
};

/** Value bubbles and the hint bubble. */
class BubbleSamples : public SampleSheet
{
public:
    BubbleSamples();
    ~BubbleSamples() override;

private:
    VDQLookAndFeel frameworkLook;
    halvorand::gui::RemakeLookAndFeel knobLook;
    RemakeDefaultLookAndFeel defaultLook;
    juce::Slider knob;
    std::vector<std::unique_ptr<juce::Component>> bubbles;
};

/** Layered shadows and glows on a few shapes. */
class ShadowSamples : public SampleSheet
{
public:
    ShadowSamples();
    ~ShadowSamples() override;

    void paint (juce::Graphics&) override;

private:
    LayeredShadow ringGlow, speakerGlow, dropShadow, innerShadow, curveGlow;
};

/** The product's popup menus and scroll bar, drawn by its default look. */
class MenuSamples : public SampleSheet
{
public:
    MenuSamples();
    ~MenuSamples() override;

    void paint (juce::Graphics&) override;

private:
    RemakeDefaultLookAndFeel look;
    juce::ScrollBar scrollBar { true };
};

/** Every sheet on one page. */
class AllSamples : public juce::Component
{
public:
    AllSamples();
    ~AllSamples() override;

    void paint (juce::Graphics&) override;

private:
    std::vector<std::unique_ptr<juce::Component>> sheets;
};

} // namespace brolk::screenshot
