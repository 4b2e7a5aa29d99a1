#pragma once

#include <juce_core/juce_core.h>

// The product's keys in the saved state. They are text in presets and hosts' projects: never
// rename them.
namespace ProductStateKeys
{
static const juce::Identifier samplePath { "SAMPLE_PATH_TAG" };
static const juce::String macro1Param { "MACRO_1_PARAM_TAG" };
static const juce::String macro2Param { "MACRO_2_PARAM_TAG" };
static const juce::String macro3Param { "MACRO_3_PARAM_TAG" };
static const juce::String macro4Param { "MACRO_4_PARAM_TAG" };
static const juce::String showEditView { "show_edit_view" };
static const juce::String showPresetsView { "show_presets_view" };
static const juce::String showExpandedView { "show_expanded_view" };
} // namespace ProductStateKeys
