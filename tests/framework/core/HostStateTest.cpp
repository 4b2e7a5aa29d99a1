/*
 * Checks how the test processor saves and restores its host state, through helpers that turn a
 * processor's state into a chunk with getStateInformation, parse it into XML with
 * VDQ::StateChunk::read, let a test edit that XML, write it back with StateChunk::write and feed
 * it to setStateInformation. The tests cover the order and defaults of the additional-data
 * attributes, byte-identical saves, a full round trip, and foreign or differently cased root tags.
 * They also cover malformed chunks that must leave the processor untouched, the preset_path key
 * and what preset listeners hear, and stored values that must be checked before they reach a
 * parameter. Each test builds its own processors; those that touch files also hold a
 * ScopedDataRoot for the run.
 */
#include "framework/core/VDQStateChunk.h"
#include "framework/core/VDQStateKeys.h"
#include "support/PresetTestProcessor.h"
#include "support/ScopedDataRoot.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

using brolk::test::PresetTestProcessor;

namespace
{
// Two blocks from this helper compare equal only when their bytes match, which is what the
// byte-identity tests rely on.
juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Pairs with chunkOf: a test reads the current save as XML, edits it, and writes it back with
// chunkOf before restoring.
std::unique_ptr<juce::XmlElement> stateXml (juce::AudioProcessor& processor)
{
    const auto block = saveState (processor);
    return VDQ::StateChunk::read (block.getData(), (int) block.getSize());
}

// Searches only the root's direct children and returns the first whose id matches, or null when
// none does.
juce::XmlElement* additionalDataOf (juce::XmlElement& xml)
{
    for (auto* child : xml.getChildIterator())
        if (child->getStringAttribute ("id") == VDQStateKeys::additionalData)
            return child;
    return nullptr;
}

// Returns the value attribute as text of the first direct child with this id, or an empty string
// when none has it; getFloatValue reads that empty string as 0.
juce::String paramValueIn (const juce::XmlElement& xml, const juce::String& id)
{
    for (auto* child : xml.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return child->getStringAttribute ("value");
    return {};
}

// Writes edited XML back in the chunk format, so that setStateInformation sees it as a host would
// send it.
juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    VDQ::StateChunk::write (xml, block);
    return block;
}

// The block's size is narrowed to int because setStateInformation takes an int size.
void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/** Writes a preset of the test processor's identifier with the given level. */
juce::File writePreset (const juce::File& file, float level)
{
    PresetTestProcessor source;
    source.setValue ("paramLevel", level);
    auto xml = source.createPresetXml();
    // The User subfolder may not exist yet in a fresh data root, so it is made before the write.
    file.getParentDirectory().createDirectory();
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE (xml->writeTo (file));
    return file;
}
} // namespace

//==============================================================================
TEST (HostState, AFreshInstanceSavesTheFrameworkKeysInTheirOrder)
{
    PresetTestProcessor processor;
    auto xml = stateXml (processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("vornalis_brolk"));

    auto* additional = additionalDataOf (*xml);
    ASSERT_NE (additional, nullptr);

    // A fresh state holds exactly these eight attributes in this order; preset_path is not among
    // them until a preset is loaded.
    const juce::StringArray expectedOrder { "id", "paramScene", "paramSceneGroup", "gui_last_view", "input_mode",
                                            "preset_changed", "last_live_set_file", "last_midi_mappings_file" };
    juce::StringArray order;
    for (int i = 0; i < additional->getNumAttributes(); ++i)
        order.add (additional->getAttributeName (i));
    EXPECT_EQ (order, expectedOrder);

    // The defaults read as no scene selected in group 0, with no GUI view remembered.
    EXPECT_EQ (additional->getStringAttribute ("paramScene"), "-1");
    EXPECT_EQ (additional->getStringAttribute ("paramSceneGroup"), "0");
    EXPECT_EQ (additional->getStringAttribute ("gui_last_view"), "-1");
    EXPECT_EQ (additional->getStringAttribute ("input_mode"), "1");
    EXPECT_EQ (additional->getStringAttribute ("preset_changed"), "not_changed");
    // Only the file name is checked, since the folder in front of it depends on the data root.
    EXPECT_TRUE (additional->getStringAttribute ("last_live_set_file").endsWith ("Default.vdqliveset"));

    // A single parameter change is enough for the next save to mark the preset as changed.
    processor.setValue ("paramMode", 2.0f);
    EXPECT_EQ (additionalDataOf (*stateXml (processor))->getStringAttribute ("preset_changed"), "changed");
}

// Saving must not alter the state it saves, or a host would see a modified plugin after every
// save.
TEST (HostState, TwoSavesWithoutAChangeGiveTheSameBytes)
{
    PresetTestProcessor processor;
    processor.setValue ("paramCutoff", 440.0f);
    EXPECT_EQ (saveState (processor), saveState (processor));
}

TEST (HostState, ASaveRightAfterAChangeHoldsTheNewValue)
{
    // No message loop runs here, so the tree's own timer never copies the value in.
    PresetTestProcessor processor;
    processor.setValue ("paramLevel", -12.0f);

    // The host chunk and the preset XML are both checked, since each is built by its own path.
    EXPECT_EQ (paramValueIn (*stateXml (processor), "paramLevel").getFloatValue(), -12.0f);
    EXPECT_EQ (paramValueIn (*processor.createPresetXml(), "paramLevel").getFloatValue(), -12.0f);
}

TEST (HostState, EveryParameterAndTheAdditionalDataMakeTheRoundTrip)
{
    PresetTestProcessor source;
    source.setValue ("paramLevel", -7.5f);
    source.setValue ("paramCutoff", 3210.0f);
    source.setValue ("paramMode", 2.0f);
    source.setValue ("paramKeytrack", 1.0f);
    source.setLastGuiView (3);
    source.setInputMode (2);
    // A custom property in the additional data must survive as well, with its spaces and slash
    // kept as text.
    VDQAudioProcessorBase::getAdditionalData (source.getParameterTree().state)
        .setProperty ("SAMPLE_PATH_TAG", "808s - Long/kick.wav", nullptr);

    const auto saved = saveState (source);

    PresetTestProcessor target;
    restore (target, saved);

    for (const auto& id : source.parameterIDs())
        EXPECT_FLOAT_EQ (target.getValue (id), source.getValue (id)) << id;

    EXPECT_EQ (target.getLastGuiView(), 3);
    EXPECT_EQ (target.getInputMode(), 2);
    // The source changed parameters without loading a preset, so its save says "changed", and the
    // target takes that flag over.
    EXPECT_TRUE (target.getPresetManager().isCurrentPresetModified());
    EXPECT_EQ (VDQAudioProcessorBase::getAdditionalData (target.getParameterTree().state)["SAMPLE_PATH_TAG"].toString(),
               "808s - Long/kick.wav");
    // Saving the restored target gives the same bytes, so restoring leaves nothing behind that a
    // save would write differently.
    EXPECT_EQ (saveState (target), saved);
}

TEST (HostState, AForeignRootTagRestoresNoParameterButReappliesTheAdditionalData)
{
    PresetTestProcessor source;
    source.setValue ("paramLevel", 6.0f);
    auto xml = stateXml (source);
    xml->setTagName ("other_plugin");

    PresetTestProcessor target;
    target.setValue ("paramCutoff", 500.0f);
    target.setLastGuiView (4);
    // Events from the setup are cleared, so that only what the restore triggers is compared below.
    target.events.clear();

    restore (target, chunkOf (*xml));

    // 0 is paramLevel's value in a fresh target; the 6 from the source did not come across, and
    // the target's own cutoff of 500 is kept.
    EXPECT_EQ (target.getValue ("paramLevel"), 0.0f);
    EXPECT_FLOAT_EQ (target.getValue ("paramCutoff"), 500.0f);
    // Although no parameter was taken, the additional data is still applied, and exactly once.
    EXPECT_EQ (target.events, std::vector<std::string> { "loadAdditionalState" });
    // The live state holds no view key, so it reads as 0.
    EXPECT_EQ (target.getLastGuiView(), 0);
}

TEST (HostState, MissingAndMiscasedKeysReadAsZeroAndNotChanged)
{
    PresetTestProcessor processor;
    processor.setValue ("paramLevel", 1.0f);
    // The asserted starting point is "modified", so the restore is seen to clear the flag and not
    // merely leave it alone.
    ASSERT_TRUE (processor.getPresetManager().isCurrentPresetModified());

    auto xml = stateXml (processor);
    auto* additional = additionalDataOf (*xml);
    additional->removeAttribute ("gui_last_view");
    additional->removeAttribute ("input_mode");
    // "Changed" differs from "changed" only in case; the flag is compared exactly, so it reads as
    // not changed.
    additional->setAttribute ("preset_changed", "Changed");

    restore (processor, chunkOf (*xml));

    EXPECT_EQ (processor.getLastGuiView(), 0);
    EXPECT_EQ (processor.getInputMode(), 0);
    EXPECT_FALSE (processor.getPresetManager().isCurrentPresetModified());
}

TEST (HostState, ALengthFieldBeyondTheChunkUsesTheBytesThatAreThere)
{
    PresetTestProcessor source;
    source.setValue ("paramLevel", -3.0f);
    auto block = saveState (source);
    // The length sits in bytes 4 to 7 in little-endian order; a 1000-byte chunk, for example, now
    // claims 4000 bytes, and the restore still reads the 1000 that are present.
    const auto huge = juce::ByteOrder::swapIfBigEndian ((juce::uint32) block.getSize() * 4);
    block.copyFrom (&huge, 4, 4);

    PresetTestProcessor target;
    restore (target, block);
    EXPECT_EQ (target.getValue ("paramLevel"), -3.0f);
}

//==============================================================================
struct MalformedChunk
{
    const char* name;
    // Takes a valid chunk from another processor and returns the bad bytes to restore.
    std::function<juce::MemoryBlock (const juce::MemoryBlock& valid)> make;
};

class MalformedHostState : public ::testing::TestWithParam<MalformedChunk>
{};

TEST_P (MalformedHostState, ChangesNothing)
{
    PresetTestProcessor processor;
    // The processor and the chunk's source differ in paramLevel (4 against -20), so even a partial
    // restore would show in the saved bytes.
    processor.setValue ("paramLevel", 4.0f);
    processor.setValue ("paramMode", 0.0f);
    processor.setLastGuiView (2);

    PresetTestProcessor other;
    other.setValue ("paramLevel", -20.0f);
    const auto chunk = GetParam().make (saveState (other));

    const auto before = saveState (processor);
    // Events are cleared just before the restore, so that any event at all means the bad chunk got
    // through.
    processor.events.clear();

    restore (processor, chunk);

    EXPECT_TRUE (processor.events.empty());
    EXPECT_EQ (saveState (processor), before);
    EXPECT_EQ (processor.getLastGuiView(), 2);
}

namespace
{
// The block is taken by value, so the caller's valid chunk is left as it was; bytes 4 to 7 receive
// the new length, little-endian.
juce::MemoryBlock withLength (juce::MemoryBlock block, juce::uint32 length)
{
    const auto value = juce::ByteOrder::swapIfBigEndian (length);
    block.copyFrom (&value, 4, 4);
    return block;
}

// The count is clamped to the block's size, so asking for more than there is returns the whole
// block.
juce::MemoryBlock firstBytes (const juce::MemoryBlock& block, size_t count)
{
    return { block.getData(), juce::jmin (count, block.getSize()) };
}
} // namespace

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, MalformedHostState,
    ::testing::Values (
        MalformedChunk { "Empty", [] (const auto&) { return juce::MemoryBlock(); } },
        MalformedChunk { "EightBytes", [] (const auto& v) { return firstBytes (v, 8); } },
        MalformedChunk { "WrongMagic", [] (const auto& v) { auto b = v; static_cast<char*> (b.getData())[0] = 'W'; return b; } },
        MalformedChunk { "LengthZero", [] (const auto& v) { return withLength (v, 0); } },
        MalformedChunk { "LengthNegative", [] (const auto& v) { return withLength (v, 0xfffffff0u); } },
        MalformedChunk { "TruncatedInTheMiddle", [] (const auto& v) { return firstBytes (v, v.getSize() / 2); } },
        MalformedChunk { "TruncatedBeforeTheRootCloses", [] (const auto& v) { return firstBytes (v, v.getSize() - 4); } },
        MalformedChunk { "Random", [] (const auto&) {
            // A fixed seed gives the same 300 bytes on every run, so a failure can be repeated.
            juce::MemoryBlock b (300);
            juce::Random (42).fillBitsRandomly (b.getData(), b.getSize());
            return b; } },
        MalformedChunk { "RandomBodyAfterAValidHeader", [] (const auto& v) {
            auto b = v;
            // Only the bytes after the first eight are overwritten, so the magic and length stay
            // valid and the body alone is garbage.
            juce::Random (7).fillBitsRandomly (static_cast<char*> (b.getData()) + 8, b.getSize() - 8);
            return b; } }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
struct PresetPathCase
{
    // Names the row; the path function builds the preset_path value from the test's data root.
    const char* name;
    std::function<juce::String (const brolk::test::ScopedDataRoot&)> path;
    // Whether the restore makes this path the current preset.
    bool taken;
    bool told; // the preset model's listeners hear of it, as of a load
};

class RestoredPresetPath : public ::testing::TestWithParam<PresetPathCase>
{};

namespace
{
/** What the preset model's listeners were told, and which preset was current as they were. */
struct PresetListenerLog : juce::PresetManagerModel::Listener
{
    // The log registers itself on construction and removes itself in its destructor, so it hears
    // only what happens while it lives.
    explicit PresetListenerLog (juce::PresetManagerModel& m) : model (m) { model.addListener (this); }
    ~PresetListenerLog() override { model.removeListener (this); }

    // Besides the path it was told of, it records which preset the model held at that moment, to
    // show that the preset was made current before the listeners heard.
    void currentPresetChanged (juce::String path) override
    {
        told.add (path);
        currentWhenTold.add (model.getCurrentPresetFile().getFullPathName());
    }

    juce::PresetManagerModel& model;
    juce::StringArray told, currentWhenTold;
};
} // namespace

TEST_P (RestoredPresetPath, IsTakenOnlyWhenItNamesAPresetAndToldWhenItNamesAnother)
{
    brolk::test::ScopedDataRoot root;
    // Four files are set up: two valid presets, a text file that is not a preset, and a file with
    // the preset extension but another root tag.
    const auto current = writePreset (root.presetsFolder().getChildFile ("User/Current.vdqpreset"), 1.0f);
    writePreset (root.presetsFolder().getChildFile ("User/Other.vdqpreset"), 2.0f);
    root.writeText (root.presetsFolder().getChildFile ("User/notes.txt"), "not a preset");
    root.writeText (root.presetsFolder().getChildFile ("User/Foreign.vdqpreset"), "<other_plugin/>");

    PresetTestProcessor processor;
    processor.getPresetManager().loadPreset (current, false);
    ASSERT_EQ (processor.getCurrentPresetPath(), current.getFullPathName());

    const auto path = GetParam().path (root);
    auto xml = stateXml (processor);
    // The test's path goes into the chunk's preset_path key, in place of the current preset's
    // path.
    additionalDataOf (*xml)->setAttribute ("preset_path", path);
    // The listener is created after the load and the save, so it logs only what the restore tells
    // it.
    PresetListenerLog listener (processor.getPresetManager());
    restore (processor, chunkOf (*xml));

    // A path that is not taken leaves the preset loaded before the restore as the current one.
    const auto expected = GetParam().taken ? juce::File (path) : current;
    EXPECT_EQ (processor.getPresetManager().getCurrentPresetFile(), expected);
    EXPECT_EQ (processor.getCurrentPresetPath(), expected.getFullPathName());
    // The additional data is rewritten to the preset actually in use, even when the chunk named a
    // path that was refused.
    EXPECT_EQ (VDQAudioProcessorBase::getAdditionalData (processor.getParameterTree().state)["preset_path"].toString(),
               expected.getFullPathName());

    // Told once, with the preset already current.
    const auto toldAbout = GetParam().told ? path : juce::String();
    EXPECT_EQ (listener.told.joinIntoString ("; "), toldAbout);
    EXPECT_EQ (listener.currentWhenTold.joinIntoString ("; "), toldAbout);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, RestoredPresetPath,
    ::testing::Values (
        PresetPathCase { "AnotherPreset", [] (const auto& r) { return r.presetsFolder().getChildFile ("User/Other.vdqpreset").getFullPathName(); }, true, true },
        PresetPathCase { "TheCurrentPreset", [] (const auto& r) { return r.presetsFolder().getChildFile ("User/Current.vdqpreset").getFullPathName(); }, true, false },
        PresetPathCase { "Empty", [] (const auto&) { return juce::String(); }, false, false },
        PresetPathCase { "Relative", [] (const auto&) { return juce::String ("User/Other.vdqpreset"); }, false, false },
        PresetPathCase { "Missing", [] (const auto& r) { return r.presetsFolder().getChildFile ("User/Gone.vdqpreset").getFullPathName(); }, false, false },
        PresetPathCase { "NotAPresetFile", [] (const auto& r) { return r.presetsFolder().getChildFile ("User/notes.txt").getFullPathName(); }, false, false },
        PresetPathCase { "ForeignRootTag", [] (const auto& r) { return r.presetsFolder().getChildFile ("User/Foreign.vdqpreset").getFullPathName(); }, false, false },
        PresetPathCase { "AFolder", [] (const auto& r) { return r.presetsFolder().getChildFile ("User").getFullPathName(); }, false, false }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
TEST (HostState, ARootTagInAnotherCaseRestoresNoParameterAndPresetsStayValid)
{
    brolk::test::ScopedDataRoot root;
    const auto current = writePreset (root.presetsFolder().getChildFile ("User/Current.vdqpreset"), 1.0f);

    PresetTestProcessor processor;
    auto& model = processor.getPresetManager();
    model.loadPreset (current, false);
    ASSERT_EQ (model.getCurrentPresetFile(), current);

    PresetTestProcessor other;
    other.setValue ("paramLevel", -9.0f);
    auto xml = stateXml (other);
    // The same name in capitals counts as a foreign root tag, so no parameter is taken and
    // paramLevel keeps the 1 from the loaded preset.
    xml->setTagName ("VORNALIS_BROLK");
    restore (processor, chunkOf (*xml));

    EXPECT_EQ (processor.getValue ("paramLevel"), 1.0f);
    // The tree keeps its own lowercase type, which is what lets the presets saved below stay
    // valid.
    EXPECT_EQ (processor.getParameterTree().state.getType().toString(), "vornalis_brolk");

    // What is saved from here on is still a preset of this processor.
    const auto saved = root.presetsFolder().getChildFile ("User/Saved.vdqpreset");
    EXPECT_TRUE (model.savePreset (saved, {}));
    EXPECT_TRUE (model.isValidPresetFile (saved));
    EXPECT_TRUE (model.overwriteCurrentPreset());
    EXPECT_TRUE (model.isValidPresetFile (current));
}

TEST (HostState, AStateTreeUnderAnotherRootIsNeverWrittenAsAPreset)
{
    brolk::test::ScopedDataRoot root;
    const auto current = writePreset (root.presetsFolder().getChildFile ("User/Current.vdqpreset"), 1.0f);
    const auto before = current.loadFileAsString();

    PresetTestProcessor processor;
    auto& model = processor.getPresetManager();
    model.loadPreset (current, false);

    // However the tree came to be renamed, a preset the model would refuse is not written, and
    // the failure is reported.
    processor.getParameterTree().replaceState (juce::ValueTree ("Vornalis_Brolk"));
    // A change is made, so that the failed saves below leave the model still marked as modified.
    processor.setValue ("paramLevel", 4.0f);

    const auto saved = root.presetsFolder().getChildFile ("User/Saved.vdqpreset");
    EXPECT_FALSE (model.savePreset (saved, {}));
    EXPECT_FALSE (saved.exists());
    EXPECT_FALSE (model.overwriteCurrentPreset());
    // The overwrite was refused, so the current preset's file is byte for byte what it was.
    EXPECT_EQ (current.loadFileAsString(), before);
    EXPECT_TRUE (model.isCurrentPresetModified());
}

TEST (HostState, ARestoreGivesEveryParameterTheStatesValue)
{
    // A switch keeps the raw value a host sends; the tree skips a restore whose meaning did not
    // change. Whatever was set in between, the parameter reads the state's value afterwards.
    PresetTestProcessor processor;
    auto* keytrack = processor.getParameterTree().getParameter ("paramKeytrack");
    // A switch stores this raw 0.47, which reads as off and saves as "0.0", as the assert below
    // shows.
    keytrack->setValueNotifyingHost (0.47f);
    const auto saved = saveState (processor);
    ASSERT_EQ (paramValueIn (*stateXml (processor), "paramKeytrack"), "0.0");

    // 0.05 also means off, so a restore that skipped an unchanged meaning would leave this raw
    // value in place.
    keytrack->setValueNotifyingHost (0.05f);
    restore (processor, saved);

    EXPECT_EQ (keytrack->getValue(), 0.0f);
    EXPECT_EQ (processor.getValue ("paramKeytrack"), 0.0f);
}

struct StoredValueCase
{
    const char* name;
    const char* text;
    // The value the target is expected to hold after the restore.
    float restoredCutoff; // the default is 1000
};

class StoredValues : public ::testing::TestWithParam<StoredValueCase>
{};

TEST_P (StoredValues, RestoreAsTheirNumberOrElseAsTheDefault)
{
    PresetTestProcessor source;
    auto xml = stateXml (source);
    xml->getChildByAttribute ("id", "paramCutoff")->setAttribute ("value", GetParam().text);

    PresetTestProcessor target;
    // The target starts at 5000, so a refused value is seen falling back to the default of 1000
    // and not keeping the old setting.
    target.setValue ("paramCutoff", 5000.0f);
    restore (target, chunkOf (*xml));

    EXPECT_FLOAT_EQ (target.getValue ("paramCutoff"), GetParam().restoredCutoff);

    // What was restored saves as a number again.
    const auto saved = paramValueIn (*stateXml (target), "paramCutoff");
    EXPECT_FLOAT_EQ (saved.getFloatValue(), GetParam().restoredCutoff) << saved;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, StoredValues,
    ::testing::Values (
        StoredValueCase { "Plain", "250", 250.0f },
        StoredValueCase { "WithAnExponentAndSpaces", " +2.5e2 ", 250.0f },
        StoredValueCase { "NotANumber", "nan", 1000.0f },
        StoredValueCase { "Infinite", "-inf", 1000.0f },
        StoredValueCase { "BeyondAFloat", "1e99", 1000.0f },
        StoredValueCase { "BeyondADouble", "1e400", 1000.0f },
        // JUCE's own reader overflows an int on this exponent.
        StoredValueCase { "ExponentBeyondAnInt", "1e39000000000", 1000.0f },
        StoredValueCase { "Text", "cutoff", 1000.0f },
        StoredValueCase { "Empty", "", 1000.0f }),
    brolk::test::RowName());
// clang-format on

TEST (HostState, AnElementThatRepeatsItsValueIsReadByItsFirstValueAlone)
{
    // JUCE's parser keeps a repeated attribute, and the tree then holds the property twice:
    // a check of the first alone would leave the second to reach the parameter unchecked.
    struct Case
    {
        const char* values;
        float restoredCutoff;
    };

    // The first case has a valid first value and an overflowing second one, giving 250; the second
    // has "nan" first and a valid second, giving the default of 1000, because only the first value
    // counts.
    for (const auto& c : { Case { R"(value="250" value="1e39000000000")", 250.0f },
                           Case { R"(value="nan" value="250")", 1000.0f } })
    {
        PresetTestProcessor source;
        auto saved = stateXml (source);
        // setAttribute would overwrite an existing value, so a marker is set and then replaced in
        // the text to produce the duplicate attribute.
        saved->getChildByAttribute ("id", "paramCutoff")->setAttribute ("value", "marked");
        const auto xml = juce::parseXML (saved->toString().replace (R"(value="marked")", c.values));
        ASSERT_NE (xml, nullptr);

        PresetTestProcessor target;
        target.setValue ("paramCutoff", 5000.0f);
        restore (target, chunkOf (*xml));

        EXPECT_FLOAT_EQ (target.getValue ("paramCutoff"), c.restoredCutoff) << c.values;
        EXPECT_FLOAT_EQ (paramValueIn (*stateXml (target), "paramCutoff").getFloatValue(), c.restoredCutoff) << c.values;
    }
}

TEST (HostState, AnElementOfAnotherNameThatCarriesAParametersIdIsCheckedToo)
{
    // The parameter tree finds a parameter's value in any child with its id, whatever the
    // child's tag: a crafted state that renames the element must not slip a "nan" past.
    PresetTestProcessor source;
    auto xml = stateXml (source);
    auto* level = xml->getChildByAttribute ("id", "paramLevel");
    // The element gets another tag but keeps the parameter's id.
    level->setTagName ("PARAE");
    level->setAttribute ("value", "nan");

    PresetTestProcessor target;
    target.setValue ("paramLevel", 3.0f);
    restore (target, chunkOf (*xml));

    // The "nan" is refused, so the level drops to its default 0 and does not keep the target's 3.
    EXPECT_EQ (target.getValue ("paramLevel"), 0.0f);
    EXPECT_TRUE (std::isfinite (target.getValue ("paramLevel")));
}
