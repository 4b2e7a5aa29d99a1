/*
 * Implements the helpers shared by the filter and noise page tests. The parameter helpers convert
 * between real units and the normalised values a host sees. voiceFilterStages builds a
 * StereoFilterProcessor_V3 at the display rate and returns its stage coefficients. sectionsOf and
 * sectionsDecibels turn a band's sections, either of which may be null, into a list and sum its
 * dB. turnWheel sends a vertical wheel event with no buttons held.
 */
#include "ResponsePageTestSupport.h"

#include "framework/dsp/StereoFilterProcessor_V3.h"
#include "gui/framework/VDQEQComponentTestSupport.h"
#include "support/GuiTestDoubles.h"

namespace brolk::test
{

void setRealValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID, float value)
{
    auto* parameter = parameters.getParameter (parameterID);
    // ASSERT returns from this void function, so an unknown ID fails the test before the parameter
    // is used.
    ASSERT_NE (parameter, nullptr) << parameterID;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float realValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID)
{
    auto* parameter = parameters.getParameter (parameterID);
    // An unknown ID gives NaN, and no comparison against NaN passes.
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : std::nanf ("");
}

std::vector<VDQEQComponent::Coefficients::Ptr> voiceFilterStages (int filterType, float cutoff, float resonance)
{
    using Filter = VDQ::StereoFilterProcessor_V3;

    // The row index is the filter type, e.g. 3 (HP24) picks a high-pass with order 3.
    struct Kind
    {
        int type, order;
    };

    // clang-format off
    const Kind kinds[] = {
        { Filter::lowPass, 1 },  { Filter::lowPass, 3 },   // LP12, LP24
        { Filter::highPass, 1 }, { Filter::highPass, 3 },  // HP12, HP24
        { Filter::bandPass, 0 }, { Filter::bandPass, 3 },  // BP12, BP24
    };
    // clang-format on

    juce::FilterParameters settings;
    settings.type = kinds[filterType].type;
    settings.order = kinds[filterType].order;
    settings.frequency = cutoff;
    settings.q = resonance;

    Filter filter;
    filter.setParameters (settings);
    // Prepared at the display rate, so its coefficients match what the curves are evaluated at.
    filter.prepare (juce::dsp::ProcessSpec { VDQEQComponent::responseSampleRate, 64, 2 });
    // Runs after both setParameters and prepare, so the coefficients use the settings and the
    // rate.
    filter.updateCoefficients();

    // Stage 0 is always returned. Stage 1 is added only when runsSecondStage reports that the
    // filter uses it.
    std::vector<VDQEQComponent::Coefficients::Ptr> stages { copyOf (filter.getStageCoefficients (0)) };

    if (filter.runsSecondStage())
        stages.push_back (copyOf (filter.getStageCoefficients (1)));

    return stages;
}

double sectionsDecibels (const std::vector<VDQEQComponent::Coefficients::Ptr>& sections, double frequency, double sampleRate)
{
    // Cascaded sections multiply their magnitudes, so their dB values add. An empty list gives 0
    // dB.
    auto sum = 0.0;

    for (const auto& section : sections)
        sum += magnitudeDecibels (*section, frequency, sampleRate);

    return sum;
}

std::vector<VDQEQComponent::Coefficients::Ptr> sectionsOf (VDQEQComponent::Coefficients::Ptr sectionA,
                                                           VDQEQComponent::Coefficients::Ptr sectionB)
{
    std::vector<VDQEQComponent::Coefficients::Ptr> sections;

    // A null B (12 dB types) or two nulls (unknown type) leave a shorter list or an empty one.
    for (const auto& section : { sectionA, sectionB })
        if (section != nullptr)
            sections.push_back (section);

    return sections;
}

void turnWheel (juce::Component& component, juce::Point<float> position, float deltaY)
{
    // The wheel details are deltaX 0, the given deltaY, and not reversed, smooth or inertial.
    component.mouseWheelMove (mouseEvent (component, position, {}, position), juce::MouseWheelDetails { 0.0f, deltaY, false, false, false });
}

} // namespace brolk::test
