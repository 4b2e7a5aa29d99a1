// Hosts and validators set raw values, save, set others, restore and compare what the
// parameters report. Switches and choices report their legal step, and a restore gives every
// parameter the state's value.

#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "support/FactoryDataRoot.h"

#include <gtest/gtest.h>

using brolk::test::FactoryDataRoot;

namespace
{
// Looks a parameter up by ID in the processor's tree; the ID must be one the tree holds.
juce::RangedAudioParameter& parameter (VornalisHalvorandAudioProcessor& processor, const juce::String& id)
{
    return *processor.getParameterTree().getParameter (id);
}
} // namespace

// A raw normalised value a host sets and the normalised value the parameter must then report.
struct RawValue
{
    const char* name;
    const juce::String* id;
    float raw;
    float reported;
};

class DiscreteParameters : public ::testing::TestWithParam<RawValue>
{};

TEST_P (DiscreteParameters, ReportTheirLegalStep)
{
    FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    auto& p = parameter (processor, *GetParam().id);

    // Snaps to the nearest step: 3 width modes give 0, 0.5 and 1, so 0.47 becomes 0.5; 6 filter
    // types step by 0.2, so 0.33 becomes 0.4. Keytrack turns on from 0.5.
    p.setValueNotifyingHost (GetParam().raw);

    EXPECT_FLOAT_EQ (p.getValue(), GetParam().reported);
    // The text of the raw and the reported value must agree, so the display never shows a state
    // between steps.
    EXPECT_EQ (p.getText (p.getValue(), 16), p.getText (GetParam().raw, 16));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, DiscreteParameters,
    ::testing::Values (
        RawValue { "KeytrackNearlyHalfIsOff", &ParameterIDs::filterKeytrack, 0.47f, 0.0f },
        RawValue { "KeytrackALittleIsOff", &ParameterIDs::filterKeytrack, 0.05f, 0.0f },
        RawValue { "KeytrackHalfIsOn", &ParameterIDs::filterKeytrack, 0.5f, 1.0f },
        RawValue { "KeytrackMostlyIsOn", &ParameterIDs::filterKeytrack, 0.93f, 1.0f },
        RawValue { "WidthModeNearTheMiddle", &ParameterIDs::widthMode, 0.47f, 0.5f },
        RawValue { "WidthModeNearTheTop", &ParameterIDs::widthMode, 0.8f, 1.0f },
        RawValue { "FilterTypeBetweenSteps", &ParameterIDs::filterType, 0.33f, 0.4f }),
    [] (const ::testing::TestParamInfo<RawValue>& row) { return std::string (row.param.name); });
// clang-format on

TEST (ParameterValues, ARestoreGivesBackWhatTheHostSavedInEveryRun)
{
    FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    const auto& parameters = processor.getParameters();

    // 30 runs, each with its own seed, so a failure names a reproducible run.
    for (int run = 0; run < 30; ++run)
    {
        juce::Random random (1000 + run);

        for (auto* p : parameters)
            p->setValueNotifyingHost (random.nextFloat());

        // The case that validators hit a third of the time, made certain.
        parameter (processor, ParameterIDs::filterKeytrack).setValueNotifyingHost (0.47f);

        std::vector<float> saved;
        for (auto* p : parameters)
            saved.push_back (p->getValue());

        juce::MemoryBlock state;
        // The snapshot is taken after the values are read into saved, so the two describe the same
        // state.
        processor.getStateInformation (state);

        for (auto* p : parameters)
            p->setValueNotifyingHost (random.nextFloat());

        // Keytrack ends below half again, so the restore must give back the reported step saved
        // earlier, not a raw value.
        parameter (processor, ParameterIDs::filterKeytrack).setValueNotifyingHost (0.05f);

        processor.setStateInformation (state.getData(), (int) state.getSize());

        // Compared within 1e-6 against the values read before saving, named by parameter on
        // failure.
        for (int i = 0; i < parameters.size(); ++i)
            EXPECT_NEAR (parameters[i]->getValue(), saved[(size_t) i], 1.0e-6f) << "run " << run << ": " << parameters[i]->getName (64);
    }
}
