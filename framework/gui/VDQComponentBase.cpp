/*
 * Scales and stacks the framework's panels. A panel places children from design coordinates at its
 * own scale, and scaleChanged pushes a new scale down through nested panels. The view container
 * fills itself with its panels. The main container stacks a top, a main and a bottom bar. A table
 * of equal-tempered frequencies maps a frequency to its nearest note name.
 */
#include "VDQComponentBase.h"

#include <array>
#include <cmath>

VDQComponentBase::VDQComponentBase()
{
    setWantsKeyboardFocus (true);
}

VDQComponentBase::~VDQComponentBase() = default;

void VDQComponentBase::setScaledBounds (juce::Component& child, float x, float y, float w, float h)
{
    const auto s = scale;
    const auto left = (int) std::floor (s * x);
    const auto top = (int) std::floor (s * y);
    // Left and top round down and right and bottom up, so the child covers its whole design area:
    // scale 1.5, x 3.3, w 10 gives left 4, right 20, width 16.
    const auto right = (int) std::ceil (s * w + s * x);
    const auto bottom = (int) std::ceil (s * h + s * y);
    child.setBounds (left, top, right - left, bottom - top);
}

void VDQComponentBase::setScaledBounds (juce::Component& child, int x, int y, int w, int h)
{
    const auto s = scale;
    // Each value is rounded alone, so the right edge can miss the scaled design edge by a pixel:
    // scale 1.4, x 1, w 1 gives right 2, where 2.8 would round to 3.
    child.setBounds (juce::roundToInt ((float) x * s), juce::roundToInt ((float) y * s),
                     juce::roundToInt ((float) w * s), juce::roundToInt ((float) h * s));
}

void VDQComponentBase::scaleChanged (float newScale)
{
    // Only panel children are visited; a panel under a non-panel child, or under a panel already
    // at the new scale, is not reached.
    for (auto* child : getChildren())
    {
        if (auto* panel = dynamic_cast<VDQComponentBase*> (child))
        {
            // A NaN compares unequal to everything, so a panel with a NaN scale is updated too.
            if (! (panel->scale == newScale))
            {
                panel->scale = newScale;
                panel->scaleChanged (newScale);
            }
        }
    }
}

void VDQComponentBase::paint (juce::Graphics& g)
{
    if (! (debugDraw && hasDebugColour))
        return;

    g.fillAll (debugColour);
    g.setColour (juce::Colour (0xffffff00));
    g.drawRect (getLocalBounds(), 1);
}

//==============================================================================
void VDQViewContainerComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void VDQViewContainerComponent::resized()
{
    // Panels fill the container; other children keep their bounds.
    for (auto* child : getChildren())
        if (dynamic_cast<VDQComponentBase*> (child) != nullptr)
            child->setBounds (getLocalBounds());
}

void VDQBottomBarComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

//==============================================================================
VDQMainContainerComponent::VDQMainContainerComponent()
{
    main.setOpaque (true);
    setOpaque (true);

    addAndMakeVisible (top);
    addAndMakeVisible (main);
    // The bottom bar starts hidden.
    addChildComponent (bottomBar);

    top.setDebugColour (juce::Colour (0xff008000));
    main.setDebugColour (juce::Colour (0xffff0000));
    bottomBar.setDebugColour (juce::Colour (0xffffff00));
}

void VDQMainContainerComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void VDQMainContainerComponent::resized()
{
    // top, main and the bottom bar are stacked from the top in design units.
    setScaledBounds (top, 0, 0, width, topHeight);
    setScaledBounds (main, 0, topHeight, width, mainHeight);
    setScaledBounds (bottomBar, 0, mainHeight + topHeight, bottomWidth, bottomHeight);
}

//==============================================================================
namespace
{
constexpr int numNoteFrequencies = 124;

// Equal-tempered notes from C0 (entry 0) to D#10 (entry 123), A4 = 440 Hz at entry 57, each
// rounded to two decimals. Three entries differ from that rule in their last digit; the
// nearest-note decisions close to those notes keep those values.
std::array<float, numNoteFrequencies> makeNoteFrequencies()
{
    std::array<float, numNoteFrequencies> table {};

    for (int i = 0; i < numNoteFrequencies; ++i)
        table[(size_t) i] = (float) (std::round (440.0 * std::pow (2.0, (i - 57) / 12.0) * 100.0) / 100.0);

    table[98] = 4698.63f;
    table[115] = 12543.856f;
    table[119] = 15804.264f;
    return table;
}
} // namespace

juce::String getNoteNameForFrequency (float frequency)
{
    static const auto noteFrequencies = makeNoteFrequencies();
    static const char* const names[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };

    if (frequency >= 20000.0f)
        return "Eb";

    if (frequency == -1.0f)
        return {};

    // For 440 Hz the first matching pair is 415.30 and 440; 440 lies above their midpoint 427.65,
    // so entry 57 is chosen and 57 % 12 = 9 gives "A". Anything below the first entry matches no
    // pair and yields an empty name.
    for (size_t i = 0; i + 1 < noteFrequencies.size(); ++i)
    {
        const auto low = noteFrequencies[i];
        const auto high = noteFrequencies[i + 1];

        if (low <= frequency && frequency <= high)
        {
            const auto note = frequency - (low + high) * 0.5f >= 0.0f ? i + 1 : i;
            return names[note % 12];
        }
    }

    return {};
}
