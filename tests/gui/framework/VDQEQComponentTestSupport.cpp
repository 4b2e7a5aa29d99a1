/*
 * Supports the response display's tests with small helpers. One builds a display with fixed ranges
 * and size, and others build band settings and a separate coefficient object. One works out a
 * filter's magnitude directly from raw coefficients, one reads a path's height at an x, and one
 * maps a plot y back to decibels. EditRecorder attaches a lambda to each display callback; each
 * lambda appends an Edit to the shared edits vector, which tests then filter by name. The
 * recorder's lambdas capture its this pointer, so it must stay alive for as long as the display
 * can still fire those callbacks.
 */
#include "VDQEQComponentTestSupport.h"

#include <cmath>
#include <complex>
#include <limits>
#include <ostream>

namespace brolk::test
{

std::unique_ptr<VDQEQComponent> makeFilterDisplay (int width, int height)
{
    // A skew of 1.0 makes the Q range map linearly between its ends.
    auto display = std::make_unique<VDQEQComponent> (juce::NormalisableRange<float> (0.707f, 3.5f, 0.01f, 1.0f), 12.0f, 30.0f,
                                                     10.0f, 30000.0f);
    display->setSize (width, height);
    return display;
}

juce::FilterParameters bandSettings (int type, float frequency, float gain, float q)
{
    juce::FilterParameters settings;
    settings.type = type;
    settings.frequency = frequency;
    settings.gain = gain;
    settings.q = q;
    return settings;
}

VDQEQComponent::Coefficients::Ptr copyOf (const VDQEQComponent::Coefficients& coefficients)
{
    // Ptr is reference counted, so the returned pointer owns the new object, and later changes to
    // the argument do not reach it.
    VDQEQComponent::Coefficients::Ptr copy = new VDQEQComponent::Coefficients();
    *copy = coefficients;
    return copy;
}

double magnitudeDecibels (const VDQEQComponent::Coefficients& coefficients, double frequency, double sampleRate)
{
    // Raw layout: b0..bN, then a1..aN (a0 = 1).
    const auto& raw = coefficients.coefficients;
    // For order N there are 2N+1 values. A biquad has 5: b0..b2 at indices 0..2, a1 at 3 and a2 at
    // 4, so (5 - 1) / 2 = 2.
    const auto order = (raw.size() - 1) / 2;
    // Normalised angular frequency: 1000 Hz at 48000 Hz gives 2π·1000/48000 ≈ 0.1309 rad.
    const auto w = 2.0L * juce::MathConstants<long double>::pi * (long double) frequency / (long double) sampleRate;
    // z is e^(-jw), so on step n, power holds z^-n for both sums.
    const auto z = std::polar (1.0L, -w);

    // The denominator starts at 1 for the implicit a0.
    std::complex<long double> numerator = 0.0L, denominator = 1.0L, power = 1.0L;

    for (int n = 0; n <= order; ++n)
    {
        numerator += (long double) raw[n] * power;

        // a1 sits right after bN, so a_n is at index order + n, and n = 0 is skipped because a0 is
        // not stored.
        if (n > 0)
            denominator += (long double) raw[order + n] * power;

        power *= z;
    }

    // A zero numerator gives log10 (0), which is minus infinity.
    return (double) (20.0L * std::log10 (std::abs (numerator / denominator)));
}

float pathYAt (const juce::Path& path, float x)
{
    // A tolerance of 0.01 keeps the flattened segments short, so linear interpolation stays close
    // to the curve.
    juce::PathFlatteningIterator it (path, {}, 0.01f);

    while (it.next())
    {
        const auto lo = std::min (it.x1, it.x2), hi = std::max (it.x1, it.x2);

        // The first segment whose x span covers x wins, so a path that crosses x more than once
        // reports its earliest crossing.
        if (x < lo || x > hi)
            continue;

        // A vertical segment has no slope, so its start y is returned instead of dividing by zero.
        if (hi == lo)
            return it.y1;

        // Interpolates from x1 in the segment's own direction, so segments drawn right to left
        // work too.
        return it.y1 + (it.y2 - it.y1) * (x - it.x1) / (it.x2 - it.x1);
    }

    // An empty path, or an x outside every segment, ends here.
    return std::numeric_limits<float>::quiet_NaN();
}

float decibelsAtY (const VDQEQComponent& display, float y)
{
    const auto top = (float) display.getPlotArea().getY();
    const auto bottom = (float) display.getPlotArea().getBottom();
    // Linear map from bottom to -dbRange and from top to +dbRange. With dbRange 12, top 0 and
    // bottom 100, y = 25 gives 24·0.75 − 12 = 6 dB.
    return 2.0f * display.dbRange * (y - bottom) / (top - bottom) - display.dbRange;
}

//==============================================================================
bool Edit::operator== (const Edit& other) const
{
    // The tolerance is relative to this edit's value, and at least 1e-4 near zero. For example,
    // 1000 against 1000.05 passes because the allowance is 0.1.
    return what == other.what && band == other.band && std::abs (value - other.value) <= 1.0e-4f * std::max (1.0f, std::abs (value))
           && flag == other.flag;
}

std::ostream& operator<< (std::ostream& out, const Edit& edit)
{
    // Googletest uses this operator to print Edits in failure messages.
    return out << edit.what << "(" << edit.band << ", " << edit.value << ", " << (edit.flag ? "true" : "false") << ")";
}

EditRecorder::EditRecorder (VDQEQComponent& display)
{
    // Every kind of callback funnels into this one appender, so edits keeps the order in which the
    // display fired them.
    auto record = [this] (const char* what, int band, float value, bool flag) { edits.push_back ({ what, band, value, flag }); };

    // Boolean callbacks store their state in flag and 0 in value, and integer ones store a float
    // cast of their number.
    display.onBandActiveChanged = [record] (int band, bool active) { record ("active", band, 0.0f, active); };
    display.onBandFrequencyChanged = [record] (int band, float hertz) { record ("frequency", band, hertz, false); };
    display.onBandGainChanged = [record] (int band, float gain) { record ("gain", band, gain, false); };
    display.onBandTypeChanged = [record] (int band, int type) { record ("type", band, (float) type, false); };
    display.onBandExtraAChanged = [record] (int band, int extra) { record ("extraA", band, (float) extra, false); };
    display.onBandExtraBChanged = [record] (int band, int extra) { record ("extraB", band, (float) extra, false); };
    // The relative argument of a Q change is kept in flag.
    display.onBandQChanged = [record] (int band, float value, bool relative) { record ("q", band, value, relative); };
    display.onBandSlopeChanged = [record] (int band, int slope) { record ("slope", band, (float) slope, false); };
    display.onBandDrawnSeparatelyChanged = [record] (int band, bool separate) { record ("drawnSeparately", band, 0.0f, separate); };
    display.onBandEnabledChanged = [record] (int band, bool enabled) { record ("enabled", band, 0.0f, enabled); };
    display.onBandModifierClick = [record] (int band) { record ("modifierClick", band, 0.0f, false); };
    display.onBandModifierDrag = [record] (int band, float gain) { record ("modifierDrag", band, gain, false); };
    // Events that are not about one band use band -1.
    display.onEditStep = [record] { record ("editStep", -1, 0.0f, false); };
    display.onHoverFrequencyPosition = [record] (float x) { record ("hoverX", -1, x, false); };
    display.onBandSelected = [record] (int band) { record ("selected", band, 0.0f, false); };
    display.onBandDoubleClicked = [record] (int band) { record ("doubleClicked", band, 0.0f, false); };
}

std::vector<Edit> EditRecorder::of (const std::string& what) const
{
    std::vector<Edit> found;

    for (const auto& edit : edits)
        if (edit.what == what)
            found.push_back (edit);

    return found;
}

std::vector<std::string> EditRecorder::names() const
{
    std::vector<std::string> found;

    for (const auto& edit : edits)
        if (edit.what != "hoverX")
            found.push_back (edit.what);

    return found;
}

} // namespace brolk::test
