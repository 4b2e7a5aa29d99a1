#include "ResponseSamples.h"

#include "framework/dsp/StereoFilterProcessor_V3.h"

namespace brolk::screenshot
{
namespace
{
using Coefficients = VDQEQComponent::Coefficients;
using Filter = VDQ::StereoFilterProcessor_V3;

constexpr int displayWidth = 580, displayHeight = 177;

juce::FilterParameters settingsFor (int type, float frequency, float gain, float q, int order = 0)
{
    juce::FilterParameters settings;
    settings.type = type;
    settings.frequency = frequency;
    settings.gain = gain;
    settings.q = q;
    settings.order = order;
    return settings;
}

Coefficients::Ptr copyOf (const Coefficients& coefficients)
{
    Coefficients::Ptr copy = new Coefficients();
    *copy = coefficients;
    return copy;
}

/** The voice filter's design at the display's rate: the coefficients its stages apply. */
void setVoiceFilterBand (VDQEQComponent& display, int bandIndex, const juce::FilterParameters& settings, juce::Colour colour)
{
    Filter filter;
    filter.setParameters (settings);
    filter.prepare (juce::dsp::ProcessSpec { VDQEQComponent::responseSampleRate, 512, 2 });
    filter.updateCoefficients();

    display.setBand (bandIndex, settings, colour, copyOf (filter.getStageCoefficients (0)),
                     filter.runsSecondStage() ? copyOf (filter.getStageCoefficients (1)) : nullptr);
}

/** The mouse over a band's node: inside the display, the band selected and hovered, its
    fill faded in and the knobs placed. */
void pointAt (VDQEQComponent& display, int bandIndex)
{
    display.updateResponse();
    const auto node = display.getNodePosition (bandIndex);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    display.mouseEnter (juce::MouseEvent (source, node, {}, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                          juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                          juce::MouseInputSource::defaultTiltY, &display, &display, now, node, now, 0, false));
    display.selectBandAt (node);

    for (int i = 0; i < 40; ++i)
        display.tick (node, false);
}

/** Lines at the usual frequencies and every 6 dB, labelled, in text large enough to read at
    this size. */
void addGrid (VDQEQComponent& display)
{
    display.gridFrequencies = { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 };
    display.labelledFrequencies = { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 };
    display.dbGridValues = { -6.0f, 0.0f, 6.0f };
    display.nodeScale = 1.6f;
    display.showFrequencyValue = true;
    display.frequencyValueAlways = true;
    display.showDbValue = true;
    display.dbValueAlways = true;
    display.noteNames = true;
}
} // namespace

//==============================================================================
ResponseSamples::ResponseSamples()
    : SampleSheet ("Response display", 24 + 2 * (displayWidth + 24), 48 + 2 * (displayHeight + 40) + 4)
{
    const auto left = 24, right = 48 + displayWidth, top = 52, second = top + displayHeight + 40;

    // A bell boosting 6 dB at 1 kHz.
    {
        auto& display = addDisplay ({ left, top, displayWidth, displayHeight }, "bell, +6 dB at 1 kHz, Q 1.4");
        display.setBand (settingsFor (VDQEQComponent::bell, 1000.0f, 2.0f, 1.4f), juce::Colour (0.59f, 0.72f, 0.86f, 1.0f),
                         Coefficients::makePeakFilter (VDQEQComponent::responseSampleRate, 1000.0f, 1.4f, 2.0f));
        pointAt (display, 0);
    }

    // The voice filter's LP24 with resonance: two equal resonant sections.
    {
        auto& display = addDisplay ({ right, top, displayWidth, displayHeight }, "voice filter LP24 at 2 kHz, resonance 3.0");
        setVoiceFilterBand (display, 0, settingsFor (Filter::lowPass, 2000.0f, 1.0f, 3.0f, 3), juce::Colour (0.59f, 0.72f, 0.86f, 1.0f));
        pointAt (display, 0);
    }

    // A band-pass, drawn as a band of its own type (not a cut): it has Q knobs.
    {
        auto& display = addDisplay ({ left, second, displayWidth, displayHeight }, "voice filter BP12 at 3 kHz, resonance 2.0");
        setVoiceFilterBand (display, 0, settingsFor (Filter::bandPass, 3000.0f, 1.0f, 2.0f, 0), juce::Colour (0.08f, 0.75f, 0.95f, 1.0f));
        pointAt (display, 0);
    }

    // Three bands and their total: a low cut, a dip and a high shelf, the dip selected.
    {
        auto& display = addDisplay ({ right, second, displayWidth, displayHeight }, "three bands: low cut, -5 dB at 400 Hz, high shelf");
        display.addBand();
        display.addBand();
        display.showTotalFill = true;
        setVoiceFilterBand (display, 0, settingsFor (Filter::highPass, 40.0f, 1.0f, 0.707f, 1), juce::Colour (0.33f, 0.65f, 0.85f, 1.0f));
        setVoiceFilterBand (display, 1, settingsFor (Filter::bell, 400.0f, 0.56f, 1.2f), juce::Colour (0.59f, 0.72f, 0.86f, 1.0f));
        setVoiceFilterBand (display, 2, settingsFor (Filter::highShelf, 6000.0f, 1.6f, 0.707f), juce::Colour (0.83f, 0.55f, 0.9f, 1.0f));
        pointAt (display, 1);
    }
}

ResponseSamples::~ResponseSamples() = default;

VDQEQComponent& ResponseSamples::addDisplay (juce::Rectangle<int> bounds, const juce::String& text)
{
    auto display = std::make_unique<VDQEQComponent> (juce::NormalisableRange<float> (0.707f, 3.5f, 0.01f, 1.0f), 12.0f, 30.0f, 10.0f, 30000.0f);
    display->setBounds (bounds);
    addGrid (*display);
    addAndMakeVisible (*display);
    caption ({ bounds.getX(), bounds.getBottom() + 6, bounds.getWidth(), 20 }, text);
    displays.push_back (std::move (display));
    return *displays.back();
}

void ResponseSamples::paint (juce::Graphics& g)
{
    SampleSheet::paint (g);

    // A dark well under each display, which paints a translucent gradient of its own.
    for (const auto& display : displays)
    {
        const auto area = display->getBounds().toFloat();
        g.setColour (juce::Colour (0xff1b1c20));
        g.fillRoundedRectangle (area.expanded (2.0f), 4.0f);
        g.setColour (juce::Colour (0xff484a54));
        g.drawRoundedRectangle (area.expanded (2.5f), 4.0f, 1.0f);
    }
}

} // namespace brolk::screenshot
