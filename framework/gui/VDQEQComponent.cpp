#include "VDQEQComponent.h"

#include "VDQComponentBase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace
{
constexpr float lowestFrequency = 20.0f;
constexpr float highestFrequency = 20000.0f;
constexpr float selectRadius = 10.0f;
const juce::Colour disabledColour { 0xff808080 };
const juce::Colour valueTextColour { 0xffd3d6e1 };

float decibelsOf (float gain)
{
    // Gains at or below -100 dB count as -100 dB; the upper limit only keeps an infinite
    // magnitude (a broken design) off the path, which must stay finite to be drawn.
    const auto db = gain > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
    return std::min (db, 200.0f);
}

/** A coefficient object that describes a whole filter: b0..bN, a1..aN. */
bool isUsable (const VDQEQComponent::Coefficients* coefficients)
{
    return coefficients != nullptr && coefficients->coefficients.size() >= 3 && coefficients->coefficients.size() % 2 == 1;
}
} // namespace

namespace VDQ
{

//==============================================================================
QComponent::QComponent (juce::NormalisableRange<float> qRange)
    : range (qRange)
{
    VDQSlider::setUp (slider, this, &lookAndFeel, juce::Slider::RotaryHorizontalDrag);
    slider.setPopupDisplayEnabled (false, false, nullptr, 2000);
    slider.popupEnabled = false;
    slider.setRange (range.start, range.end, range.interval);
    slider.setSkewFactor (0.5, false);

    // Without a notification: a value that the range snaps would otherwise come back later
    // as if the user had turned the knob.
    slider.setValue (0.707, juce::dontSendNotification);
    value = (float) slider.getValue();

    slider.setMouseDragSensitivity (dragPixelsForFullRange);
    setEnabled (true);
    slider.onValueChange = [this] {
        value = (float) slider.getValue();
        repaint();

        if (onValueChange != nullptr)
            onValueChange();
    };

    // The slider covers the knob, so the knob hears of the mouse through it.
    slider.addMouseListener (this, false);
}

QComponent::~QComponent()
{
    slider.removeMouseListener (this);
    slider.setLookAndFeel (nullptr);
    slider.getValueEditor().setLookAndFeel (nullptr);
}

void QComponent::setInverted (bool shouldBeInverted)
{
    inverted = shouldBeInverted;
    slider.inverted = shouldBeInverted;
    repaint();
}

float QComponent::getDiscX() const
{
    const auto width = (float) getWidth();
    const auto h = (float) getHeight();
    const auto span = range.end - range.start;
    const auto proportion = span != 0.0f ? ((float) slider.getValue() - range.start) / span : 0.0f;
    const auto travel = proportion * (width - h);

    return inverted ? (width - h) - travel : travel;
}

void QComponent::paint (juce::Graphics& g)
{
    auto colour = hovered ? knobColour.brighter (0.4f) : knobColour;

    if (! shownEnabled)
        colour = disabledColour;

    const auto width = (float) getWidth();
    const auto h = (float) getHeight();
    const auto discX = getDiscX();

    g.setColour (colour);
    g.fillEllipse (discX, 0.0f, h, h);

    // The line runs from the disc to the end of the knob that lies towards the node.
    const auto lineStart = inverted ? 0.0f : discX + h;
    const auto lineEnd = inverted ? discX : width;

    if (lineEnd > lineStart)
        g.fillRect (juce::Rectangle<float> (lineStart, h * 0.5f - 0.5f, lineEnd - lineStart, 1.0f));
}

void QComponent::resized()
{
    slider.setBounds (getLocalBounds());
}

void QComponent::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void QComponent::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

} // namespace VDQ

//==============================================================================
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

    if (! (minimumFrequency > 0.0f))
        minimumFrequency = 10.0f;

    if (! (maximumFrequency > minimumFrequency) || ! std::isfinite (maximumFrequency))
        maximumFrequency = 2.0f * minimumFrequency;

    if (! (pointsPerOctave > 0.0f))
        pointsPerOctave = 1.0f;

    pointsPerOctave = std::min (pointsPerOctave, 1000.0f);

    const auto octaves = std::log2 ((double) maximumFrequency / (double) minimumFrequency);
    const auto size = (int) (octaves * (double) pointsPerOctave) + 2;

    frequencyTable.reserve ((size_t) size);

    for (int i = 0; i < size; ++i)
        frequencyTable.push_back ((double) minimumFrequency * std::pow (2.0, (double) i / (double) pointsPerOctave));

    totalMagnitudes.assign (frequencyTable.size(), 1.0);
    bands.emplace_back (0, frequencyTable);

    qKnobHigh.setInverted (true);
    qKnobLow.onValueChange = [this] { qKnobChanged (qKnobLow); };
    qKnobHigh.onValueChange = [this] { qKnobChanged (qKnobHigh); };

    updateResponse();

    addChildComponent (qKnobLow);
    addChildComponent (qKnobHigh);
}

VDQEQComponent::~VDQEQComponent()
{
    stopTimer();

    if (bandPanel != nullptr && bandPanel->getParentComponent() == this)
        removeChildComponent (bandPanel);
}

//==============================================================================
float VDQEQComponent::frequencyToX (float frequency) const
{
    if (! (frequency > 0.0f))
        frequency = std::numeric_limits<float>::min();

    const auto w = (float) plotArea.getWidth();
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
    return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

float VDQEQComponent::qToY (float q) const
{
    const auto top = (float) plotArea.getY();
    const auto middle = top + (float) plotArea.getHeight() * 0.5f;
    const auto span = qRange.end - qRange.start;
    return span != 0.0f ? (q - qRange.start) * (top - middle) / span + middle : middle;
}

float VDQEQComponent::yToQ (float y) const
{
    const auto top = (float) plotArea.getY();
    const auto middle = top + (float) plotArea.getHeight() * 0.5f;

    if (top == middle)
        return qRange.start;

    y = juce::jlimit (top, middle, y);
    return (qRange.end - qRange.start) * (y - middle) / (top - middle) + qRange.start;
}

juce::Point<float> VDQEQComponent::getNodePosition (int bandIndex) const
{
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
    setBand (0, settings, colour, std::move (sectionA), std::move (sectionB));
}

void VDQEQComponent::setBand (int bandIndex, const juce::FilterParameters& settings, juce::Colour colour,
                              Coefficients::Ptr sectionA, Coefficients::Ptr sectionB)
{
    if (! isValidBand (bandIndex))
        return;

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
    computeBandMagnitudes (band);
    band.slope = settings.order;
}

int VDQEQComponent::addBand()
{
    const auto bandIndex = (int) bands.size();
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

    auto compute = [this, below] (const Coefficients::Ptr& coefficients, std::vector<double>& magnitudes) {
        if (! isUsable (coefficients.get()))
        {
            std::fill (magnitudes.begin(), magnitudes.end(), 1.0);
            return;
        }

        coefficients->getMagnitudeForFrequencyArray (frequencyTable.data(), magnitudes.data(), below, responseSampleRate);

        for (size_t i = below; i < magnitudes.size(); ++i)
            magnitudes[i] = below > 0 ? magnitudes[below - 1] : 1.0;

        for (auto& magnitude : magnitudes)
            if (! std::isfinite (magnitude))
                magnitude = 1.0;
    };

    compute (band.coefficientsA, band.magnitudesA);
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

        const auto factor = band.gainDb > -100.0f ? std::pow (10.0, 0.05 * (double) band.gainDb) : 0.0;

        for (size_t i = 0; i < totalMagnitudes.size(); ++i)
        {
            band.magnitudesA2[i] = band.magnitudesA[i] * factor;
            totalMagnitudes[i] *= gainInTotal ? band.magnitudesA2[i] : band.magnitudesA[i];
        }
    }

    for (auto& magnitude : totalMagnitudes)
        magnitude *= (double) totalMultiplier;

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
        const auto& shown = band.drawnSeparately ? band.magnitudesB : band.magnitudesA;
        band.curvePath = makeCurvePath (shown);
        band.curvePath2 = makeCurvePath (band.magnitudesA2);

        // A cut band fills down to the bottom; any other the area between its curve and 0 dB.
        const auto left = outer.getX() + 1.0f;
        const auto right = left + outer.getWidth() + (band.isCut ? 0.0f : 100.0f);
        band.fillPath = makeFillPath (shown, left, right, band.isCut ? outer.getBottom() : middle);
    }

    totalCurvePath = makeCurvePath (totalMagnitudes);
    totalFillPath = makeFillPath (totalMagnitudes, outer.getX(), outer.getRight() + 100.0f, middle);
}

juce::Path VDQEQComponent::getDrawnTotalCurve() const
{
    return roundedCurves ? totalCurvePath.createPathWithRoundedCorners (0.008f * (float) outerArea.getWidth()) : totalCurvePath;
}

//==============================================================================
void VDQEQComponent::resized()
{
    const auto border = (int) ((float) getWidth() * 0.0024f);
    outerArea = getLocalBounds().reduced (border);

    const auto inset = (int) ((float) getWidth() * 0.0155f);
    plotArea = outerArea.withY (outerArea.getY() + inset).withHeight (std::max (0, outerArea.getHeight() - 2 * inset));

    rebuildPaths();
}

void VDQEQComponent::timerCallback()
{
    if (! isShowing())
        return;

    tick (getMouseXYRelative().toFloat(), juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());
}

void VDQEQComponent::tick (juce::Point<float> mousePosition, bool mouseButtonDown)
{
    const auto shownBefore = std::make_tuple (hoverFade, hoveredBand, mouseInside, selectedBand);
    hoverFade = std::min (0.3f, hoverFade + 0.01f);

    if (! mouseButtonDown)
    {
        findHoveredBand (mousePosition);

        // The mouse can leave through a Q knob, which the display hears nothing of.
        if (! getLocalBounds().toFloat().contains (mousePosition))
            mouseInside = false;
    }

    if (isValidBand (selectedBand) && ! bands[(size_t) selectedBand].active)
        selectedBand = -1;

    placeQKnobs();
    refreshBandPanel();
    updateResponse();

    // A tick that changes nothing the display shows repaints nothing.
    if (unshownChange || shownBefore != std::make_tuple (hoverFade, hoveredBand, mouseInside, selectedBand))
    {
        unshownChange = true;
        repaint();
    }
}

//==============================================================================
int VDQEQComponent::findHoveredBand (juce::Point<float> position)
{
    auto found = -1;

    if (outerArea.toFloat().contains (position))
    {
        auto nearest = std::numeric_limits<float>::max();
        const auto radius = (float) pickRadius;

        for (int i = 0; i < (int) bands.size(); ++i)
        {
            if (! bands[(size_t) i].active)
                continue;

            const auto node = getNodePosition (i);

            if (std::abs (node.x - position.x) <= radius && std::abs (node.y - position.y) <= radius)
            {
                const auto distance = node.getDistanceFrom (position);

                if (distance < nearest)
                {
                    nearest = distance;
                    found = i;
                }
            }
        }
    }

    setHoveredBand (found);
    return found;
}

void VDQEQComponent::setHoveredBand (int bandIndex)
{
    if (bandIndex != hoveredBand)
    {
        hoveredBand = bandIndex;
        hoverFade = 0.0f;
    }
}

int VDQEQComponent::selectBandAt (juce::Point<float> position)
{
    auto found = -1;

    if (outerArea.toFloat().contains (position))
    {
        for (int i = 0; i < (int) bands.size(); ++i)
        {
            if (! bands[(size_t) i].active)
                continue;

            const auto node = getNodePosition (i);

            if (std::abs (node.x - position.x) <= selectRadius && std::abs (node.y - position.y) <= selectRadius)
                found = i;
        }
    }

    selectedBand = found;

    if (found < 0 || ! isInGroup (found))
        group.clear();

    return found;
}

int VDQEQComponent::createBandAt (juce::Point<float> position, bool drawnSeparately)
{
    for (int i = 0; i < (int) bands.size(); ++i)
    {
        auto& band = bands[(size_t) i];

        if (band.active || std::find (reservedBands.begin(), reservedBands.end(), i) != reservedBands.end())
            continue;

        // The frequency of the click as it is: only drags keep to 20 Hz..20 kHz.
        const auto frequency = xToFrequency (position.x);
        band.active = true;
        band.enabled = true;
        band.frequency = frequency;
        band.frequency2 = frequency;
        band.type = bellOnly ? bell : bandTypeForFrequency (frequency);
        band.isCut = ! bellOnly && (band.type == lowCut || band.type == highCut);
        band.gain = band.isCut ? 1.0f : yToGain (position.y);
        band.extraA = 0;
        band.extraB = 0;
        band.slope = 0;
        band.drawnSeparately = drawnSeparately;
        band.Q = band.type == bell ? defaultBellQ : 0.707f;

        if (onBandFrequencyChanged != nullptr)
            onBandFrequencyChanged (i, frequency);
        if (onBandGainChanged != nullptr)
            onBandGainChanged (i, band.gain);
        if (onBandTypeChanged != nullptr)
            onBandTypeChanged (i, band.type);
        if (onBandExtraAChanged != nullptr)
            onBandExtraAChanged (i, 0);
        if (onBandExtraBChanged != nullptr)
            onBandExtraBChanged (i, 0);
        if (onBandQChanged != nullptr)
            onBandQChanged (i, band.Q, false);
        if (onBandDrawnSeparatelyChanged != nullptr)
            onBandDrawnSeparatelyChanged (i, drawnSeparately);
        if (onBandEnabledChanged != nullptr)
            onBandEnabledChanged (i, true);
        if (onBandActiveChanged != nullptr)
            onBandActiveChanged (i, true);
        if (onBandSlopeChanged != nullptr)
            onBandSlopeChanged (i, 0);

        return i;
    }

    return -1;
}

//==============================================================================
void VDQEQComponent::placeQKnobs()
{
    const auto target = getSelectionTarget();
    const auto hasTarget = isValidBand (target);

    if (qKnobs && hasTarget)
    {
        const auto& band = bands[(size_t) target];
        const auto width = (float) getWidth();
        const auto knobWidth = 0.05f * width;
        const auto knobHeight = 0.01f * width;
        const auto x = frequencyToX (band.frequency);
        const auto y = getNodePosition (target).y - 0.003f * width;

        qKnobLow.setBounds (juce::Rectangle<float> (x - knobWidth - 0.0075f * width, y, knobWidth, knobHeight).toNearestInt());
        qKnobHigh.setBounds (juce::Rectangle<float> (x + 0.0085f * width, y, knobWidth, knobHeight).toNearestInt());

        for (auto* knob : { &qKnobLow, &qKnobHigh })
        {
            // No notification: showing the band's Q is not an edit of it.
            knob->slider.setValue ((double) band.Q, juce::dontSendNotification);
            knob->value = (float) knob->slider.getValue();
            knob->shownEnabled = band.enabled;
            knob->knobColour = band.colour;
            knob->repaint();
        }
    }

    const auto visible = qKnobs && mouseInside && hasTarget && bands[(size_t) target].active && ! bands[(size_t) target].isCut;
    qKnobLow.setVisible (visible);
    qKnobHigh.setVisible (visible);
}

void VDQEQComponent::qKnobChanged (VDQ::QComponent& knob)
{
    const auto target = getSelectionTarget();

    if (onBandQChanged == nullptr || ! isValidBand (target))
        return;

    const auto q = (float) knob.slider.getValue();
    bands[(size_t) target].Q = q;

    // The other knob shows the same Q at once.
    auto& other = &knob == &qKnobLow ? qKnobHigh : qKnobLow;
    other.slider.setValue ((double) q, juce::dontSendNotification);
    other.value = q;
    other.repaint();

    onBandQChanged (target, q, false);
}

void VDQEQComponent::attachBandPanel (BandPanel* panel)
{
    if (bandPanel != nullptr && bandPanel->getParentComponent() == this)
        removeChildComponent (bandPanel);

    bandPanel = panel;

    if (bandPanel != nullptr)
    {
        bandPanel->bandIndex = -1;
        addChildComponent (bandPanel);
    }
}

void VDQEQComponent::refreshBandPanel()
{
    if (bandPanel == nullptr)
        return;

    const auto target = getSelectionTarget();

    if (! isValidBand (target) || ! mouseInside)
    {
        bandPanel->setVisible (false);
        bandPanel->bandIndex = -1;
    }
    else
    {
        const auto& band = bands[(size_t) target];

        if (bandPanel->bandIndex != target)
        {
            bandPanel->bandIndex = target;
            bandPanel->setBandEnabled (band.enabled);
            bandPanel->setBandDrawnSeparately (band.drawnSeparately);
            bandPanel->setBandQ (band.Q);
            bandPanel->setBandType (band.type);
            bandPanel->setBandExtraA (band.extraA);
            bandPanel->setBandFrequency (band.frequency);
            bandPanel->setBandGain (band.gain);
            bandPanel->setBandSlope (band.slope);
            bandPanel->setBandExtraB (band.extraB);
        }

        const auto panelWidth = bandPanel->getWidth();
        const auto x = juce::roundToInt (frequencyToX (band.frequency) - (float) panelWidth * 0.5f);
        const auto y = juce::roundToInt (getNodePosition (target).y - (float) bandPanel->getHeight() * 0.5f);
        bandPanel->setTopLeftPosition (std::max (0, std::min (getWidth() - panelWidth, x)), y);
        bandPanel->setVisible (true);
    }

    if (bandPanel->isEnabled() && onBandSelected != nullptr)
        onBandSelected (target);
}

//==============================================================================
bool VDQEQComponent::matches (int modifierSetting, const juce::ModifierKeys& mods) const
{
    return modifierSetting != 0 && mods.withoutMouseButtons().getRawFlags() == modifierSetting;
}

void VDQEQComponent::updateOverCreatableSpot (juce::Point<float> position)
{
    const auto reach = 0.0054f * (float) getWidth();
    overCreatableSpot = totalCurvePath.intersectsLine ({ position.x, position.y - reach, position.x, position.y + reach });
    hoverPointSet = overCreatableSpot;

    if (overCreatableSpot)
        hoverPoint = position;
}

void VDQEQComponent::mouseMove (const juce::MouseEvent& e)
{
    if (onHoverFrequencyPosition != nullptr)
        onHoverFrequencyPosition (e.position.x);

    if (allowCreate)
    {
        updateOverCreatableSpot (e.position);
        repaint();
    }
}

void VDQEQComponent::mouseEnter (const juce::MouseEvent&)
{
    mouseInside = true;
    repaint();
}

void VDQEQComponent::mouseExit (const juce::MouseEvent& e)
{
    // Moving onto a Q knob also leaves the display: only leaving the outer area counts.
    if (! outerArea.toFloat().contains (e.position))
    {
        mouseInside = false;
        hoverPointSet = false;

        if (bandPanel != nullptr)
            bandPanel->setVisible (false);
    }

    if (onHoverFrequencyPosition != nullptr)
        onHoverFrequencyPosition (-1.0f);

    repaint();
}

void VDQEQComponent::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    createdThisDrag = false;
    selectBandAt (e.position);
    lastDragPosition = e.position;

    if (isValidBand (selectedBand))
    {
        const auto& band = bands[(size_t) selectedBand];

        if (matches (toggleModifier, e.mods) && onBandEnabledChanged != nullptr)
            onBandEnabledChanged (selectedBand, ! band.enabled);

        if (matches (clickModifier, e.mods) && onBandModifierClick != nullptr)
            onBandModifierClick (selectedBand);
    }
    else if (rangeSelect && ! overCreatableSpot)
    {
        rangeSelecting = true;
        rangeStart = e.position;
        rangeSelection = { e.position, e.position };
    }

    if (onBandSelected != nullptr)
        onBandSelected (getSelectionTarget());

    repaint();
}

void VDQEQComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    const auto position = e.position;
    const auto motion = position - lastDragPosition;
    hoverPointSet = false;

    if (onHoverFrequencyPosition != nullptr)
        onHoverFrequencyPosition (position.x);

    if (! isValidBand (selectedBand))
    {
        if (rangeSelecting)
        {
            rangeSelection = { rangeStart, position };
            group.clear();

            for (int i = 0; i < (int) bands.size(); ++i)
                if (bands[(size_t) i].active && rangeSelection.contains (getNodePosition (i)))
                    group.push_back (i);
        }

        if (allowCreate && overCreatableSpot && ! createdThisDrag)
        {
            const auto created = createBandAt (position, createDrawnSeparatelyWithAlt && e.mods.isAltDown());

            if (created >= 0)
            {
                createdThisDrag = true;
                selectedBand = created;
                setHoveredBand (created);
                refreshBandPanel();

                if (onBandSelected != nullptr)
                    onBandSelected (getSelectionTarget());
            }
        }
    }
    else
    {
        const auto& band = bands[(size_t) selectedBand];

        // The band's -3 dB neighbourhood, for the range lines.
        const auto q = std::max (band.Q, 0.01f);
        const auto k = std::sqrt (1.0f + 1.0f / (4.0f * q * q)) + 1.0f / (2.0f * q);
        allowedRange = { std::max (lowestFrequency, band.frequency / k), std::min (highestFrequency, band.frequency * k) };

        const auto qDrag = qDragModifierEnabled && matches (qDragModifier, e.mods);

        if (! (matches (frequencyLockModifier, e.mods) || qDrag) && onBandFrequencyChanged != nullptr)
            onBandFrequencyChanged (selectedBand, juce::jlimit (lowestFrequency, highestFrequency, xToFrequency (position.x)));

        if (! matches (verticalLockModifier, e.mods))
        {
            if (qMode)
            {
                if (onBandQChanged != nullptr)
                    onBandQChanged (selectedBand, yToQ (position.y), false);
            }
            else if (qDrag)
            {
                if (onBandQChanged != nullptr)
                    onBandQChanged (selectedBand, motion.y < 0.0f ? qDragStep : (motion.y > 0.0f ? -qDragStep : 0.0f), true);
            }
            else if (! modifierDragActive && ! band.isCut && onBandGainChanged != nullptr)
            {
                onBandGainChanged (selectedBand, yToGain (position.y));
            }
        }

        moveGroup (motion, e.mods);
    }

    lastDragPosition = position;
    applyModifierDrag (e.mods, position.y);
    repaint();
}

void VDQEQComponent::moveGroup (juce::Point<float> motion, const juce::ModifierKeys& mods)
{
    const auto frequencyLocked = matches (frequencyLockModifier, mods) || (qDragModifierEnabled && matches (qDragModifier, mods));
    const auto verticalLocked = matches (verticalLockModifier, mods);

    for (const auto member : group)
    {
        if (member == selectedBand || ! isValidBand (member) || ! bands[(size_t) member].active)
            continue;

        auto& band = bands[(size_t) member];

        if (! frequencyLocked)
        {
            band.frequency2 = juce::jlimit (lowestFrequency, highestFrequency, xToFrequency (frequencyToX (band.frequency2) + motion.x));

            if (onBandFrequencyChanged != nullptr)
                onBandFrequencyChanged (member, band.frequency2);
        }

        if (! verticalLocked && ! modifierDragActive && ! band.isCut)
        {
            band.gain = yToGain (gainToY (band.gain) + motion.y);

            if (onBandGainChanged != nullptr)
                onBandGainChanged (member, band.gain);
        }
    }
}

void VDQEQComponent::applyModifierDrag (juce::ModifierKeys mods, float mouseY)
{
    if (matches (dragModifier, mods) && isValidBand (selectedBand) && onBandModifierDrag != nullptr)
    {
        modifierDragActive = true;
        onBandModifierDrag (selectedBand, yToGain (mouseY));
        return;
    }

    modifierDragActive = false;

    if (onEditStep != nullptr)
        onEditStep();
}

void VDQEQComponent::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    juce::Component::modifierKeysChanged (mods);

    // A key pressed or released in the middle of a drag starts or ends a modifier drag; with
    // no drag under way a key changes nothing.
    if (dragging)
    {
        applyModifierDrag (mods, getMouseXYRelative().toFloat().y);
        repaint();
    }
}

void VDQEQComponent::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    createdThisDrag = false;
    modifierDragActive = false;

    if (onEditStep != nullptr)
        onEditStep();

    rangeSelecting = false;
    rangeSelection = {};
    repaint();
}

void VDQEQComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isValidBand (selectedBand))
    {
        if (doubleClickToggles && onBandEnabledChanged != nullptr)
            onBandEnabledChanged (selectedBand, ! bands[(size_t) selectedBand].enabled);

        if (onBandDoubleClicked != nullptr)
            onBandDoubleClicked (selectedBand);
    }
    else if (allowCreate)
    {
        createBandAt (e.position, createDrawnSeparatelyWithAlt && e.mods.isAltDown());
    }

    repaint();
}

void VDQEQComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent != this || wheel.deltaY == 0.0f || ! isValidBand (hoveredBand))
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // A tenth of the wheel's motion, never less than the smallest step.
    auto step = 0.1f * wheel.deltaY;

    if (std::abs (step) < minimumWheelStep)
        step = std::copysign (minimumWheelStep, step);

    // A boosted band narrows as the wheel turns up, a cut one widens: the step runs the
    // other way when the gain is above 1.
    auto stepFor = [step] (const Band& band) { return band.gain > 1.0f ? -step : step; };

    auto& hovered = bands[(size_t) hoveredBand];

    if (hovered.isCut && wheelChangesSlope)
    {
        wheelAccumulator += wheel.deltaY;

        if (wheelAccumulator < -0.1f || wheelAccumulator > 0.1f)
        {
            hovered.slope = juce::jlimit (0, 2, hovered.slope + (wheelAccumulator > 0.0f ? 1 : -1));
            wheelAccumulator = 0.0f;

            if (onBandSlopeChanged != nullptr)
                onBandSlopeChanged (hoveredBand, hovered.slope);
        }
    }
    else if (onBandQChanged != nullptr)
    {
        onBandQChanged (hoveredBand, stepFor (hovered), true);
    }

    for (const auto member : group)
        if (member != hoveredBand && isValidBand (member) && onBandQChanged != nullptr)
            onBandQChanged (member, stepFor (bands[(size_t) member]), true);

    repaint();
}

//==============================================================================
bool VDQEQComponent::isFrequencyTextShown() const
{
    return isValidBand (selectedBand) && showFrequencyValue && (dragging || frequencyValueAlways);
}

bool VDQEQComponent::isGainTextShown() const
{
    return isValidBand (selectedBand) && showDbValue && (dragging || dbValueAlways);
}

void VDQEQComponent::paint (juce::Graphics& g)
{
    unshownChange = false;
    juce::Graphics::ScopedSaveState state (g);

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (backgroundGradient)
    {
        // The gradient's two ends must not meet (a zero-length gradient cannot be drawn).
        const auto gradientEnd = std::abs (0.7f * height - 80.0f) < 1.0f ? 81.0f : 0.7f * height;
        g.setGradientFill (juce::ColourGradient (gradientTop, 0.0f, 80.0f, gradientBottom, 0.0f, gradientEnd, false));
        g.fillAll();
    }

    g.setFont (juce::Font (std::max (1.0f, (float) outerArea.getWidth() * 0.01f * nodeScale)));

    if (gridBlock)
    {
        drawGridAndFrequencyLabels (g);

        if (centreLine)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
            g.fillRect (juce::Rectangle<float> ((float) outerArea.getX(), (float) outerArea.getCentreY(), (float) outerArea.getWidth(), 1.0f));
        }

        drawDbGridAndLabels (g);
    }

    g.reduceClipRegion (outerArea);

    if (showTotalCurve)
        drawResponseCurve (g);

    if (showBands)
    {
        if (! nodesOnlyWhileInside || mouseInside)
        {
            drawBands (g);
        }
        else if (separateCurveOpacity != 0.0f)
        {
            for (const auto& band : bands)
            {
                if (! (band.active && band.drawnSeparately))
                    continue;

                g.setColour (band.colour.withAlpha ((juce::uint8) (band.enabled ? 0x4c : 0x1a)));
                g.strokePath (band.curvePath, juce::PathStrokeType (0.0016f * width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
        }
    }

    if (debugOutline)
    {
        g.setColour (juce::Colour (0xffff0000));
        g.drawRect (getLocalBounds(), 5);
    }

    drawFrequencyText (g);
    drawGainText (g);
    drawRangeLines (g);

    if (rangeSelect && ! rangeSelection.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        g.fillRect (rangeSelection);
        g.setColour (juce::Colours::white);
        g.drawRect (rangeSelection, 1.0f);
    }
}

void VDQEQComponent::drawGridAndFrequencyLabels (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto dimmed = isFrequencyTextShown();

    for (const auto frequency : gridFrequencies)
    {
        const auto x = (float) juce::roundToInt (frequencyToX ((float) frequency));

        if (frequencyGridLines)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
            g.fillRect (juce::Rectangle<float> (x, (float) outerArea.getY(), 1.0f, (float) outerArea.getHeight()));
        }

        if (! frequencyLabels || std::find (labelledFrequencies.begin(), labelledFrequencies.end(), frequency) == labelledFrequencies.end())
            continue;

        juce::String text;

        if (frequency < 1000.0)
        {
            text = juce::String (frequency, 0) + (unitsInLabels ? " Hz" : "");
        }
        else
        {
            const auto kilohertz = frequency / 1000.0;
            const auto whole = std::abs (kilohertz - std::round (kilohertz)) < 1.0e-9;
            text = juce::String (kilohertz, whole ? 0 : 1) + (unitsInLabels ? " kHz" : "k");
        }

        const auto boxWidth = 0.025f * width * nodeScale;
        const juce::Rectangle<float> box { x - boxWidth * 0.5f, (float) outerArea.getBottom() - 0.013f * width, boxWidth, 0.015f * width };
        g.setColour (dimmed ? labelColour.withAlpha ((juce::uint8) 0x4c) : labelColour);
        g.drawText (text, box, juce::Justification::centred, false);
    }
}

void VDQEQComponent::drawDbGridAndLabels (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto dimmed = isGainTextShown();

    for (size_t i = 0; i < dbGridValues.size(); ++i)
    {
        const auto db = dbGridValues[i];
        const auto y = gainToY (std::pow (10.0f, 0.05f * db));

        if (dbGridLines)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
            g.fillRect (juce::Rectangle<float> ((float) outerArea.getX(), y, (float) outerArea.getWidth(), 1.0f));
        }

        if (! dbLabels || (i + 1 == dbGridValues.size() && ! lastDbLabel))
            continue;

        // Right-aligned numbers in a column: at the outer area's right edge, or starting 3
        // pixels in from its left.
        const auto boxWidth = 0.02f * width * nodeScale;
        const auto left = dbLabelsAtRight != 0 ? (float) outerArea.getWidth() - boxWidth : (float) outerArea.getX() + 3.0f;
        g.setColour (dimmed ? labelColour.withAlpha ((juce::uint8) 0x4c) : labelColour);
        g.drawText (juce::String (db, 0), juce::Rectangle<float> (left, (float) ((int) y - 7), boxWidth, 14.0f), juce::Justification::centredRight, false);
    }
}

juce::Path VDQEQComponent::createTypeGlyph (int type)
{
    juce::Path glyph;

    // clang-format off
    switch (type)
    {
        case lowCut:    glyph.startNewSubPath (0, 18); glyph.lineTo (10, 2); glyph.lineTo (20, 2); break;
        case lowShelf:  glyph.startNewSubPath (0, 2);  glyph.lineTo (7, 2);  glyph.lineTo (13, 18); glyph.lineTo (20, 18); break;
        case highShelf: glyph.startNewSubPath (0, 18); glyph.lineTo (7, 18); glyph.lineTo (13, 2);  glyph.lineTo (20, 2); break;
        case highCut:   glyph.startNewSubPath (0, 2);  glyph.lineTo (10, 2); glyph.lineTo (20, 18); break;
        default:        glyph.startNewSubPath (0, 14); glyph.lineTo (6, 14); glyph.lineTo (10, 2);  glyph.lineTo (14, 14); glyph.lineTo (20, 14); break;
    }
    // clang-format on

    return glyph;
}

void VDQEQComponent::drawBands (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto outerWidth = (float) outerArea.getWidth();

    if (allowCreate && hoverPointSet)
    {
        const auto diameter = 0.01f * outerWidth;
        g.setColour (dragMarkerColour);
        g.fillEllipse (hoverPoint.x - diameter * 0.5f, hoverPoint.y - diameter * 0.5f, diameter, diameter);

        const auto panelCovers = bandPanel != nullptr && bandPanel->isVisible() && bandPanel->getX() <= (int) hoverPoint.x
                                 && (int) hoverPoint.x < bandPanel->getRight();

        if (dragMarker && ! panelCovers)
        {
            const auto type = bellOnly ? (int) bell : bandTypeForFrequency (xToFrequency (hoverPoint.x));
            const auto side = 0.014f * width;
            auto glyph = createTypeGlyph (type);
            glyph.applyTransform (juce::AffineTransform::scale (side / 20.0f).translated (hoverPoint.x - 0.007f * width, hoverPoint.y - 0.024f * width));
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
            g.strokePath (glyph, juce::PathStrokeType (0.0016f * width));
        }
    }

    for (int i = 0; i < (int) bands.size(); ++i)
    {
        const auto& band = bands[(size_t) i];

        if (! band.active)
            continue;

        const auto selected = i == selectedBand || isInGroup (i);
        const auto fill = roundedCurves ? band.fillPath.createPathWithRoundedCorners (10.0f) : band.fillPath;

        if (band.showFill)
        {
            g.setColour (band.colour.withAlpha ((juce::uint8) 0x33));
            g.fillPath (fill);
        }
        else if (selected)
        {
            if (band.enabled && showTotalFill)
            {
                if (gradientFill)
                {
                    // Solid where the band moves the sound most: at the bottom of a cut, at
                    // the top of a boost.
                    const auto bounds = fill.getBounds();
                    const auto strong = juce::Colour (0xffe3a578).withAlpha (band.isCut ? 0.8f : 1.0f);
                    const auto clear = juce::Colour (0xffe3a578).withAlpha (0.0f);
                    const auto boost = band.gain > 1.0f;
                    g.setGradientFill (juce::ColourGradient (boost ? strong : clear, 0.0f, bounds.getY(), boost ? clear : strong, 0.0f,
                                                             std::max (bounds.getBottom(), bounds.getY() + 1.0f), false));
                }
                else
                {
                    g.setColour (band.colour.withAlpha ((juce::uint8) 0x33));
                }

                g.fillPath (fill);
            }
        }
        else if (i == hoveredBand && band.enabled && showTotalFill)
        {
            g.setColour (band.colour.withAlpha (hoverFadeEnabled ? hoverFade : 0.3f));
            g.fillPath (fill);
        }

        if (band.drawnSeparately || allBandCurves)
        {
            const auto curve = roundedCurves ? band.curvePath.createPathWithRoundedCorners (10.0f) : band.curvePath;
            g.setColour (band.colour.withAlpha ((juce::uint8) (band.enabled ? 0x4c : 0x1a)));
            g.strokePath (curve, juce::PathStrokeType (0.0016f * width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        if (showNodes)
        {
            const auto node = getNodePosition (i);
            drawBandNode (g, node.x, node.y, i);

            if (modeMarks && band.extraA != 0)
                drawModeMarks (g, band, node);

            if (selected)
                drawHoverRing (g, node.x, node.y);
        }
    }
}

void VDQEQComponent::drawModeMarks (juce::Graphics& g, const Band& band, juce::Point<float> node)
{
    const auto u = 0.00078f * (float) getWidth();
    const auto pi = juce::MathConstants<float>::pi;
    juce::Path marks;

    auto side = [&] (bool left) {
        marks.addCentredArc (node.x + (left ? -12.5f : 12.5f) * u, node.y, 2.5f * u, 10.0f * u, 0.0f,
                             left ? pi : 2.0f * pi, left ? 2.0f * pi : 3.0f * pi, true);
    };

    auto level = [&] (bool upper) {
        marks.addCentredArc (node.x, node.y + (upper ? -12.5f : 12.5f) * u, 10.0f * u, 2.5f * u, 0.0f,
                             upper ? 1.5f * pi : 2.5f * pi, upper ? 2.5f * pi : 3.5f * pi, true);
    };

    // clang-format off
    switch (band.extraA)
    {
        case 1:  side (true); break;
        case 2:  side (false); break;
        case 3:  level (true); level (false); break;
        case 4:  side (true); side (false); break;
        default: return;
    }
    // clang-format on

    g.setColour (band.colour.brighter (0.4f));
    g.strokePath (marks.createPathWithRoundedCorners (5.0f * u), juce::PathStrokeType (2.0f * u));
}

void VDQEQComponent::drawBandNode (juce::Graphics& g, float x, float y, int bandIndex)
{
    const auto& band = bands[(size_t) bandIndex];
    const auto diameter = 0.017f * (float) outerArea.getWidth() * nodeScale;
    const auto colour = band.enabled ? band.colour : disabledColour;

    g.setColour (alternateNodeColour ? alternateColour : colour.withAlpha ((juce::uint8) 0x80));
    g.fillEllipse (x - diameter * 0.5f, y - diameter * 0.5f, diameter, diameter);

    const auto inner = 0.6f * diameter;
    g.setColour (colour.withAlpha (1.0f));
    g.fillEllipse (x - inner * 0.5f, y - inner * 0.5f, inner, inner);

    if (nodeNumbers)
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (12.0f));
        // Centred on the 5 x 5 box at the node; the box given to the text is larger, as JUCE
        // leaves out whatever does not fit the width it is given.
        g.drawText (juce::String (bandIndex + 1), juce::Rectangle<float> (x - 2.0f, y - 2.0f, 5.0f, 5.0f).expanded (20.0f),
                    juce::Justification::centred, false);
    }
}

void VDQEQComponent::drawHoverRing (juce::Graphics& g, float x, float y)
{
    const auto diameter = 0.01f * (float) outerArea.getWidth() * nodeScale;
    g.setColour (hoverRingColour);
    g.drawEllipse (x - diameter * 0.5f, y - diameter * 0.5f, diameter, diameter, 0.0016f * (float) getWidth() * nodeScale);
}

void VDQEQComponent::drawResponseCurve (juce::Graphics& g)
{
    const auto outerWidth = (float) outerArea.getWidth();
    const auto curve = getDrawnTotalCurve();

    // A soft wide line under a brighter narrow one.
    // clang-format off
    const std::pair<juce::uint8, float> strokes[] = { { 0x4c, 0.0023f }, { 0xb2, 0.0016f }, { 0xff, 0.0008f } };
    // clang-format on

    for (const auto& [alpha, thickness] : strokes)
    {
        g.setColour (curveColour.withAlpha (alpha));
        g.strokePath (curve, juce::PathStrokeType (thickness * outerWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (! isValidBand (selectedBand) && showTotalFill)
    {
        g.setColour (totalFillColour);
        g.fillPath (roundedCurves ? totalFillPath.createPathWithRoundedCorners (0.008f * outerWidth) : totalFillPath);
    }
}

juce::String VDQEQComponent::frequencyText (float frequency, bool withNoteName)
{
    auto text = juce::String (frequency, 1) + " Hz";

    if (withNoteName)
    {
        const auto note = getNoteNameForFrequency (frequency);

        if (note.isNotEmpty())
            text << " (" << note << ")";
    }

    return text;
}

void VDQEQComponent::drawFrequencyText (juce::Graphics& g)
{
    if (! isFrequencyTextShown())
        return;

    const auto& band = bands[(size_t) selectedBand];
    const auto width = (float) getWidth();
    const auto boxWidth = 0.078f * width * nodeScale;
    const auto lowest = (float) plotArea.getX() + 0.066f * width;
    const auto highest = (float) (plotArea.getX() + plotArea.getWidth()) - 0.14f * width;
    const auto x = std::max (lowest, std::min (highest, frequencyToX (band.frequency) - boxWidth * 0.5f));

    g.setColour (valueTextColour);
    g.setFont (juce::Font (std::max (1.0f, 0.011f * (float) outerArea.getWidth() * nodeScale)));
    g.drawText (frequencyText (band.frequency, noteNames), juce::Rectangle<float> (x, (float) outerArea.getBottom() - 20.0f, boxWidth, 30.0f),
                juce::Justification::centred, false);
}

void VDQEQComponent::drawGainText (juce::Graphics& g)
{
    if (! isGainTextShown() || bands[(size_t) selectedBand].isCut)
        return;

    const auto& band = bands[(size_t) selectedBand];
    const auto width = (float) getWidth();
    const auto d = 0.008f * width * nodeScale;
    const auto y = juce::jlimit ((float) plotArea.getY() - d, (float) plotArea.getBottom() - d, gainToY (band.gain) - 0.0117f * width * nodeScale);
    const auto x = (int) ((float) outerArea.getRight() - nodeScale * (dbLabels ? 0.043f : 0.06f) * width);

    g.setColour (valueTextColour);
    g.setFont (juce::Font (std::max (1.0f, 0.011f * (float) outerArea.getWidth() * nodeScale)));
    g.drawFittedText (juce::String (decibelsOf (band.gain), 1) + " dB", juce::Rectangle<int> (x, (int) y, (int) (80.0f * nodeScale), 30),
                      juce::Justification::topLeft, 1);
}

void VDQEQComponent::drawRangeLines (juce::Graphics& g)
{
    const auto target = getSelectionTarget();

    if (! (modifierDragActive && showRangeLines && isValidBand (target)))
        return;

    const auto& band = bands[(size_t) target];
    g.setColour (band.colour.withAlpha (rangeLineAlpha));

    if (band.type == bell || band.type == highShelf || band.type == highCut)
        g.fillRect (juce::Rectangle<float> (frequencyToX (allowedRange.getStart()), 0.0f, 1.0f, (float) getHeight()));

    if (band.type == lowCut || band.type == lowShelf || band.type == bell)
        g.fillRect (juce::Rectangle<float> (frequencyToX (allowedRange.getEnd()), 0.0f, 1.0f, (float) getHeight()));
}
