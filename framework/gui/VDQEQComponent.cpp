/*
 * Computes and draws the response of the display's bands. The constructor builds a logarithmic
 * frequency table. setBand turns a band's IIR coefficient objects into magnitudes on that table,
 * updateResponse multiplies the active, enabled bands into a total, and rebuildPaths turns every
 * magnitude vector into curve and fill paths. The paths depend on the plot's size, so resized
 * rebuilds them. The timer's tick refreshes the hover, selection, Q knobs and total, and repaints
 * only when something shown has changed.
 */
#include "VDQEQComponent.h"

#include "VDQEQComponentShared.h"

#include <algorithm>
#include <cmath>
#include <limits>

using VDQ::EQDisplay::decibelsOf;

namespace
{
/** A coefficient object that describes a whole filter: b0..bN, a1..aN. */
bool isUsable (const VDQEQComponent::Coefficients* coefficients)
{
    // A first-order section has 3 values and a biquad 5. An even count, or fewer than 3, is drawn
    // as a flat response.
    return coefficients != nullptr && coefficients->coefficients.size() >= 3 && coefficients->coefficients.size() % 2 == 1;
}
} // namespace

// Every magnitude vector starts at 1.0 (flat) with one entry per table frequency, which the loops
// in computeBandMagnitudes and updateResponse rely on.
VDQEQComponent::Band::Band (int bandIndex, const std::vector<double>& bandFrequencies)
    : frequencies (bandFrequencies),
      magnitudesA (bandFrequencies.size(), 1.0),
      magnitudesB (bandFrequencies.size(), 1.0),
      magnitudesA2 (bandFrequencies.size(), 1.0),
      index (bandIndex)
{
}

//==============================================================================
VDQEQComponent::VDQEQComponent (juce::NormalisableRange<float> qRangeToUse, float dbRangeToShow, float pointsPerOctaveToUse,
                                float minFrequency, float maxFrequency)
    : dbRange (dbRangeToShow),
      minimumFrequency (minFrequency),
      maximumFrequency (maxFrequency),
      pointsPerOctave (pointsPerOctaveToUse),
      qRange (qRangeToUse),
      qKnobLow (qRangeToUse),
      qKnobHigh (qRangeToUse),
      onScreen (*this, [this] (bool inWindow) {
          if (inWindow)
              startTimer (timerIntervalMs);
          else
              stopTimer();
      })
{
    // A range that is not a positive, rising one, or a table density that is not positive,
    // would give an empty or endless table: keep to a usable one.
    jassert (minFrequency > 0.0f && maxFrequency > minFrequency && pointsPerOctaveToUse > 0.0f);

    // The negated tests also catch NaN, which fails every comparison: a NaN minimum becomes 10 Hz,
    // and a NaN or infinite maximum becomes twice the minimum.
    if (! (minimumFrequency > 0.0f))
        minimumFrequency = 10.0f;

    if (! (maximumFrequency > minimumFrequency) || ! std::isfinite (maximumFrequency))
        maximumFrequency = 2.0f * minimumFrequency;

    if (! (pointsPerOctave > 0.0f))
        pointsPerOctave = 1.0f;

    // Capping the density bounds the table, for example to about 10,000 entries over 10 octaves.
    pointsPerOctave = std::min (pointsPerOctave, 1000.0f);

    const auto octaves = std::log2 ((double) maximumFrequency / (double) minimumFrequency);
    // For 20 Hz to 20 kHz at 12 points per octave, log2(1000) ≈ 9.97 octaves gives 119 + 2 = 121
    // entries. The last is 20 · 2^10 = 20480 Hz, so the table ends past the maximum.
    const auto size = (int) (octaves * (double) pointsPerOctave) + 2;

    frequencyTable.reserve ((size_t) size);

    for (int i = 0; i < size; ++i)
        frequencyTable.push_back ((double) minimumFrequency * std::pow (2.0, (double) i / (double) pointsPerOctave));

    totalMagnitudes.assign (frequencyTable.size(), 1.0);
    bands.emplace_back (0, frequencyTable);

    // Both knobs report through qKnobChanged, which is told which knob moved.
    qKnobHigh.setInverted (true);
    qKnobLow.onValueChange = [this] { qKnobChanged (qKnobLow); };
    qKnobHigh.onValueChange = [this] { qKnobChanged (qKnobHigh); };

    // Builds paths against still-empty areas; resized rebuilds them once the size is known.
    updateResponse();

    addChildComponent (qKnobLow);
    addChildComponent (qKnobHigh);
}

VDQEQComponent::~VDQEQComponent()
{
    stopTimer();

    // The panel belongs to the owner: it is only detached, and only while it is still this
    // display's child.
    if (bandPanel != nullptr && bandPanel->getParentComponent() == this)
        removeChildComponent (bandPanel);
}

//==============================================================================
float VDQEQComponent::frequencyToX (float frequency) const
{
    // A non-positive or NaN frequency becomes the smallest positive float, so the log stays finite
    // and the point lands far to the left.
    if (! (frequency > 0.0f))
        frequency = std::numeric_limits<float>::min();

    const auto w = (float) plotArea.getWidth();
    // The x is measured from the component's left edge, not plotArea's. At width 800, the
    // geometric mean sqrt(min · max) lands at 0.5 · 799.99 − 0.016 ≈ 400.
    return std::log (frequency / minimumFrequency) / std::log (maximumFrequency / minimumFrequency) * (w - margin) - 2.0f * margin;
}

float VDQEQComponent::xToFrequency (float x) const
{
    const auto w = (float) plotArea.getWidth();
    return minimumFrequency * std::pow (maximumFrequency / minimumFrequency, (x + 2.0f * margin) / (w - margin));
}

float VDQEQComponent::gainToY (float gain) const
{
    const auto top = (float) plotArea.getY();
    const auto bottom = (float) plotArea.getBottom();
    // -dbRange maps to the bottom and +dbRange to the top. With dbRange 12 and a plot from y 10 to
    // 210, 0 dB lands at 110.
    return (decibelsOf (gain) + dbRange) * (top - bottom) / (2.0f * dbRange) + bottom;
}

float VDQEQComponent::yToGain (float y) const
{
    const auto top = (float) plotArea.getY();
    const auto bottom = (float) plotArea.getBottom();

    if (top == bottom)
        return 1.0f;

    y = juce::jlimit (top, bottom, y);
    const auto db = 2.0f * dbRange * (y - bottom) / (top - bottom) - dbRange;
    // With that plot, y 10 gives 12 dB, a gain of about 3.98.
    return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

float VDQEQComponent::qToY (float q) const
{
    const auto top = (float) plotArea.getY();
    const auto middle = top + (float) plotArea.getHeight() * 0.5f;
    const auto span = qRange.end - qRange.start;
    // With qRange 0.1 to 10 and that plot, Q 0.1 sits at y 110 and Q 10 at y 10. A zero span puts
    // every Q at the middle.
    return span != 0.0f ? (q - qRange.start) * (top - middle) / span + middle : middle;
}

float VDQEQComponent::yToQ (float y) const
{
    const auto top = (float) plotArea.getY();
    const auto middle = top + (float) plotArea.getHeight() * 0.5f;

    if (top == middle)
        return qRange.start;

    // Any y below the middle reads as the range's start.
    y = juce::jlimit (top, middle, y);
    return (qRange.end - qRange.start) * (y - middle) / (top - middle) + qRange.start;
}

juce::Point<float> VDQEQComponent::getNodePosition (int bandIndex) const
{
    // The index is not checked here.
    const auto& band = bands[(size_t) bandIndex];
    return { frequencyToX (band.frequency), qMode ? qToY (band.Q) : gainToY (band.gain) };
}

int VDQEQComponent::bandTypeForFrequency (float frequency)
{
    if (frequency <= 20.0f)
        return lowCut;

    if (frequency <= 50.0f)
        return lowShelf;

    if (frequency <= 10000.0f)
        return bell;

    if (frequency <= 20000.0f)
        return highShelf;

    return highCut;
}

int VDQEQComponent::getSelectionTarget() const noexcept
{
    return qKnobsFollowHover ? hoveredBand : selectedBand;
}

bool VDQEQComponent::isValidBand (int bandIndex) const noexcept
{
    return bandIndex >= 0 && bandIndex < (int) bands.size();
}

bool VDQEQComponent::isInGroup (int bandIndex) const
{
    return std::find (group.begin(), group.end(), bandIndex) != group.end();
}

//==============================================================================
void VDQEQComponent::setBand (const juce::FilterParameters& settings, juce::Colour colour, Coefficients::Ptr sectionA,
                              Coefficients::Ptr sectionB)
{
    // The constructor creates band 0, so this overload has a band to set.
    setBand (0, settings, colour, std::move (sectionA), std::move (sectionB));
}

void VDQEQComponent::setBand (int bandIndex, const juce::FilterParameters& settings, juce::Colour colour,
                              Coefficients::Ptr sectionA, Coefficients::Ptr sectionB)
{
    if (! isValidBand (bandIndex))
        return;

    // Makes the next tick repaint even when the hover and selection are unchanged.
    unshownChange = true;
    auto& band = bands[(size_t) bandIndex];
    band.colour = colour;
    band.frequency = settings.frequency;
    band.frequency2 = settings.frequency;
    band.Q = settings.q;
    band.gain = settings.gain;
    band.enabled = settings.enabled;
    band.active = settings.active;
    band.drawnSeparately = settings.dynamic;
    band.type = settings.type;
    band.isCut = settings.type == lowCut || settings.type == highCut;
    band.extraB = settings.transientMode;
    band.extraA = settings.channelMode;
    band.coefficientsA = std::move (sectionA);
    band.coefficientsB = std::move (sectionB);
    // Must come after the fields above, since the series product reads active, enabled and
    // drawnSeparately. The total is not recomputed here.
    computeBandMagnitudes (band);
    band.slope = settings.order;
}

int VDQEQComponent::addBand()
{
    const auto bandIndex = (int) bands.size();
    // The new band starts flat, and while inactive updateResponse leaves it out of the total.
    bands.emplace_back (bandIndex, frequencyTable);
    bands.back().active = false;
    return bandIndex;
}

void VDQEQComponent::computeBandMagnitudes (Band& band)
{
    // JUCE's response asks for frequencies up to Nyquist; a table that reaches beyond it
    // repeats the value at the last frequency below.
    const auto below = (size_t) std::distance (frequencyTable.begin(),
                                               std::upper_bound (frequencyTable.begin(), frequencyTable.end(), 0.5 * responseSampleRate));

    // below counts the table frequencies at or under 48 kHz; only those are passed to the
    // coefficients.
    auto compute = [this, below] (const Coefficients::Ptr& coefficients, std::vector<double>& magnitudes) {
        if (! isUsable (coefficients.get()))
        {
            std::fill (magnitudes.begin(), magnitudes.end(), 1.0);
            return;
        }

        coefficients->getMagnitudeForFrequencyArray (frequencyTable.data(), magnitudes.data(), below, responseSampleRate);

        // When below is 0 (a table starting above 48 kHz), every entry is 1.0.
        for (size_t i = below; i < magnitudes.size(); ++i)
            magnitudes[i] = below > 0 ? magnitudes[below - 1] : 1.0;

        // Any non-finite magnitude reads as unity, so the paths stay finite.
        for (auto& magnitude : magnitudes)
            if (! std::isfinite (magnitude))
                magnitude = 1.0;
    };

    compute (band.coefficientsA, band.magnitudesA);
    // magnitudesA2 holds section A alone, taken before B is multiplied in; both are then scaled.
    band.magnitudesA2 = band.magnitudesA;
    compute (band.coefficientsB, band.magnitudesB);

    for (size_t i = 0; i < frequencyTable.size(); ++i)
    {
        band.magnitudesA[i] *= (double) band.magnitudeScale;
        band.magnitudesA2[i] *= (double) band.magnitudeScale;
    }

    // Section B in series with A, so that magnitudesA holds the whole band.
    if (band.active && band.enabled && isUsable (band.coefficientsB.get()) && ! band.drawnSeparately)
        for (size_t i = 0; i < frequencyTable.size(); ++i)
            band.magnitudesA[i] *= band.magnitudesB[i];
}

void VDQEQComponent::updateResponse()
{
    std::fill (totalMagnitudes.begin(), totalMagnitudes.end(), 1.0);

    for (auto& band : bands)
    {
        if (! (band.active && band.enabled))
            continue;

        // A gainDb of 6 gives about 1.995; at or below -100 dB the factor is 0.
        const auto factor = band.gainDb > -100.0f ? std::pow (10.0, 0.05 * (double) band.gainDb) : 0.0;

        for (size_t i = 0; i < totalMagnitudes.size(); ++i)
        {
            // Overwrites the magnitudesA2 from computeBandMagnitudes, for included bands only.
            // gainInTotal picks which product enters the total.
            band.magnitudesA2[i] = band.magnitudesA[i] * factor;
            totalMagnitudes[i] *= gainInTotal ? band.magnitudesA2[i] : band.magnitudesA[i];
        }
    }

    for (auto& magnitude : totalMagnitudes)
        magnitude *= (double) totalMultiplier;

    // Every path is rebuilt on each call, including on each tick.
    rebuildPaths();
}

juce::Path VDQEQComponent::makeCurvePath (const std::vector<double>& magnitudes) const
{
    juce::Path path;

    for (size_t i = 0; i < frequencyTable.size(); ++i)
    {
        const juce::Point<float> point { frequencyToX ((float) frequencyTable[i]), gainToY ((float) magnitudes[i]) };

        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    return path;
}

juce::Path VDQEQComponent::makeFillPath (const std::vector<double>& magnitudes, float left, float right, float base) const
{
    juce::Path path;
    path.startNewSubPath (left, base);

    for (size_t i = 0; i < frequencyTable.size(); ++i)
        path.lineTo (frequencyToX ((float) frequencyTable[i]), gainToY ((float) magnitudes[i]));

    path.lineTo (right, base);
    path.closeSubPath();
    return path;
}

void VDQEQComponent::rebuildPaths()
{
    const auto outer = outerArea.toFloat();
    const auto middle = outer.getY() + outer.getHeight() * 0.5f;

    for (auto& band : bands)
    {
        // A separately drawn band shows section B alone; otherwise magnitudesA already holds A and
        // B in series.
        const auto& shown = band.drawnSeparately ? band.magnitudesB : band.magnitudesA;
        band.curvePath = makeCurvePath (shown);
        band.curvePath2 = makeCurvePath (band.magnitudesA2);

        // A cut band fills down to the bottom; any other the area between its curve and 0 dB.
        const auto left = outer.getX() + 1.0f;
        // Non-cut fills end 100 pixels past the outer area's right edge.
        const auto right = left + outer.getWidth() + (band.isCut ? 0.0f : 100.0f);
        band.fillPath = makeFillPath (shown, left, right, band.isCut ? outer.getBottom() : middle);
    }

    totalCurvePath = makeCurvePath (totalMagnitudes);
    totalFillPath = makeFillPath (totalMagnitudes, outer.getX(), outer.getRight() + 100.0f, middle);
}

juce::Path VDQEQComponent::getDrawnTotalCurve() const
{
    // The radius is 0.8% of the outer width, about 6.4 pixels at width 800 (outer width 798).
    return roundedCurves ? totalCurvePath.createPathWithRoundedCorners (0.008f * (float) outerArea.getWidth()) : totalCurvePath;
}

//==============================================================================
void VDQEQComponent::resized()
{
    // At width 800, the border is 1 pixel and the inset 12.
    const auto border = (int) ((float) getWidth() * 0.0024f);
    outerArea = getLocalBounds().reduced (border);

    const auto inset = (int) ((float) getWidth() * 0.0155f);
    // Equal top and bottom insets keep the plot centred in the outer area, so its middle is the 0
    // dB line that rebuildPaths fills to. The height never drops below 0.
    plotArea = outerArea.withY (outerArea.getY() + inset).withHeight (std::max (0, outerArea.getHeight() - 2 * inset));

    rebuildPaths();
}

void VDQEQComponent::timerCallback()
{
    if (! isShowing())
        return;

    // Polls the mouse and buttons, so the tick sees them even without mouse events.
    tick (getMouseXYRelative().toFloat(), juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());
}

void VDQEQComponent::tick (juce::Point<float> mousePosition, bool mouseButtonDown)
{
    const auto shownBefore = std::make_tuple (hoverFade, hoveredBand, mouseInside, selectedBand);
    // At 0.01 per tick, the fade reaches 0.3 after 30 ticks, about one second at 33 ms.
    hoverFade = std::min (0.3f, hoverFade + 0.01f);

    if (! mouseButtonDown)
    {
        // While a button is held the hovered band stays, so a drag keeps its band.
        findHoveredBand (mousePosition);

        // The mouse can leave through a Q knob, which the display hears nothing of.
        if (! getLocalBounds().toFloat().contains (mousePosition))
            mouseInside = false;
    }

    // A band its owner made inactive cannot stay selected.
    if (isValidBand (selectedBand) && ! bands[(size_t) selectedBand].active)
        selectedBand = -1;

    placeQKnobs();
    refreshBandPanel();
    updateResponse();

    // A tick that changes nothing the display shows repaints nothing.
    if (unshownChange || shownBefore != std::make_tuple (hoverFade, hoveredBand, mouseInside, selectedBand))
    {
        // Keeps the display marked as having an unshown change, which hasUnshownChange reports, as
        // the repaint is asked for.
        unshownChange = true;
        repaint();
    }
}
