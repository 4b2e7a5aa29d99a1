/*
 * Names the saved state's attributes, its additional-data entries and the live commands as shared
 * constants. Being static const at namespace scope, each translation unit that includes this
 * header holds its own copy of every string.
 */
#pragma once

#include <juce_core/juce_core.h>

// Keys of the saved state's additional data and of the live commands. They are text on disk
// and in hosts' projects: never rename them.
namespace VDQStateKeys
{
static const juce::String additionalData { "additional_data" };
static const juce::String presetPath { "preset_path" };
static const juce::String presetChanged { "preset_changed" };
static const juce::String presetVersion { "preset_version" };
static const juce::String currentPresetVersion { "1.0.0" };
static const juce::String scene { "paramScene" };
static const juce::String sceneGroup { "paramSceneGroup" };
static const juce::String guiLastView { "gui_last_view" };
static const juce::String inputMode { "input_mode" };
static const juce::String lastLiveSetFile { "last_live_set_file" };
static const juce::String lastMidiMappingsFile { "last_midi_mappings_file" };
static const juce::String inputGain { "paramIn" };
static const juce::String ir1Path { "ir_1_path" };
static const juce::String ir2Path { "ir_2_path" };
static const juce::String ir1Buffer { "ir_1_buffer" };
static const juce::String ir2Buffer { "ir_2_buffer" };

static const juce::String liveScene { "liveScene" };
static const juce::String livePrevGroup { "livePrevGroup" };
static const juce::String liveNextGroup { "liveNextGroup" };

static const juce::String changed { "changed" };
static const juce::String notChanged { "not_changed" };

// Tag and attribute names are Identifiers rather than Strings, the type JUCE's XML and value-tree
// lookups take.
static const juce::Identifier paramTag { "PARAM" };
static const juce::Identifier idAttribute { "id" };
static const juce::Identifier midiTag { "midi" };
} // namespace VDQStateKeys
