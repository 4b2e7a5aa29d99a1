/*
 * Tests that parseCompleteXml refuses crafted documents, such as entity tricks, doctypes, bad
 * character references, excessive depth or size and malformed markup, and that the same text,
 * given to the plugin as host state or as a preset file, changes nothing. Further tables and a
 * randomised round trip fix what it must still accept, including everything JUCE's own writer
 * produces. A fixture checks the size limit and UTF-16 text on real files. chunkOfText wraps any
 * text in a chunk header so it reaches setStateInformation unchanged, and saveState captures the
 * whole state for before-and-after comparison.
 */
#include "framework/core/VDQStateChunk.h"
#include "framework/core/VDQXmlReading.h"
#include "support/PresetTestProcessor.h"
#include "support/ScopedDataRoot.h"

#include <gtest/gtest.h>

using brolk::test::PresetTestProcessor;
using brolk::test::ScopedDataRoot;

namespace
{
// Builds depth opening tags and then as many closing ones, so depth 2 with tag a gives
// <a><a></a></a>. The preallocation is exact: each level takes the tag twice plus five bracket and
// slash characters.
juce::String nested (int depth, const juce::String& tag = "a")
{
    juce::String text;
    text.preallocateBytes ((size_t) (depth * (tag.length() * 2 + 5)));

    for (int i = 0; i < depth; ++i)
        text << "<" << tag << ">";

    for (int i = 0; i < depth; ++i)
        text << "</" << tag << ">";

    return text;
}

const juce::String declaration { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" };

/** A host state chunk holding exactly this text, whatever it is. */
juce::MemoryBlock chunkOfText (const juce::String& text)
{
    juce::MemoryBlock block;
    const auto magic = juce::ByteOrder::swapIfBigEndian (VDQ::StateChunk::magic);
    // The length is the UTF-8 byte count, not the character count, so text beyond ASCII is
    // measured as stored.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8());
    block.append (&magic, 4);
    block.append (&length, 4);
    // The extra byte copies the string's terminating zero, which becomes the chunk's trailing
    // zero.
    block.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return block;
}

juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

//==============================================================================
struct CraftedDocument
{
    const char* name;
    std::function<juce::String()> text;
};

class CraftedDocuments : public ::testing::TestWithParam<CraftedDocument>
{};

TEST_P (CraftedDocuments, AreRefusedWhereverTheyComeFrom)
{
    ScopedDataRoot root;
    const auto text = GetParam().text();

    EXPECT_EQ (VDQ::parseCompleteXml (text), nullptr);

    // As a host state: nothing changes and no hook runs.
    PresetTestProcessor processor;
    processor.setValue ("paramLevel", 3.0f);
    const auto before = saveState (processor);
    // Events are cleared after saving, so anything recorded from here on can only come from
    // setStateInformation.
    processor.events.clear();

    const auto chunk = chunkOfText (text);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    // No events means no state hook ran for the refused chunk.
    EXPECT_TRUE (processor.events.empty());
    EXPECT_EQ (saveState (processor), before);

    // As a preset file: not a preset, and loading it changes nothing.
    auto& model = processor.getPresetManager();
    // Set before writing, so the file below carries the extension the manager expects and is
    // refused for its content alone.
    model.setFileExtension ("vornalis");
    const auto file = ScopedDataRoot::writeText (model.getUserFolder().getChildFile ("Crafted.vornalis"), text);

    EXPECT_FALSE (model.isValidPresetFile (file));
    EXPECT_FALSE (model.isFactoryPreset (file));
    model.loadPreset (file, true);
    // Only inequality is checked, since which preset was current before is not fixed here.
    EXPECT_NE (model.getCurrentPresetFile(), file);
    EXPECT_EQ (saveState (processor), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, CraftedDocuments,
    ::testing::Values (
        // JUCE's parser expands this entity until the stack overflows.
        CraftedDocument { "SelfReferencingEntityInAnAttribute", [] {
            // The entity's value contains the entity itself, so every expansion yields another
            // reference; DoctypeWithoutEntities shows that any DOCTYPE is refused anyway.
            return declaration + "<!DOCTYPE vornalis_brolk [<!ENTITY a \"x&a;\">]><vornalis_brolk v=\"&a;\"/>"; } },
        CraftedDocument { "SelfReferencingEntityInText", [] {
            // Each expansion doubles the references, and here they sit in element text rather than
            // in an attribute.
            return declaration + "<!DOCTYPE vornalis_brolk [<!ENTITY a \"&a;&a;\">]><vornalis_brolk>&a;</vornalis_brolk>"; } },
        CraftedDocument { "EntityThatExpandsToElements", [] {
            // Expanded, this entity would insert a PARAM setting paramLevel; the state comparison
            // in the test would catch that.
            return "<!DOCTYPE vornalis_brolk [<!ENTITY p \"<PARAM id='paramLevel' value='9'/>\">]><vornalis_brolk>&p;</vornalis_brolk>"; } },
        CraftedDocument { "EntityFromAFile", [] {
            // An external DOCTYPE plus a reference to an entity the document never declares.
            return "<!DOCTYPE vornalis_brolk SYSTEM \"/etc/passwd\"><vornalis_brolk v=\"&x;\"/>"; } },
        CraftedDocument { "DoctypeWithoutEntities", [] { return declaration + "<!DOCTYPE vornalis_brolk><vornalis_brolk/>"; } },
        CraftedDocument { "DoctypeAfterAComment", [] { return "<!-- hello --><!DOCTYPE vornalis_brolk><vornalis_brolk/>"; } },
        CraftedDocument { "EntityDeclarationInsideTheRoot", [] { return "<vornalis_brolk><!ENTITY a \"x\"></vornalis_brolk>"; } },
        // JUCE jumps to the next ';' anywhere in the text for an entity it does not know.
        CraftedDocument { "UnknownEntity", [] { return "<vornalis_brolk v=\"&nbsp;\"/>"; } },
        CraftedDocument { "UnknownEntityThatWouldSkipIntoAComment", [] {
            // &q has no ';' of its own, so a parser that searches for the next one lands inside
            // the comment and would read the tags there as elements.
            return "<vornalis_brolk v=\"&q\"><!-- ;\"><a><a><a> --></vornalis_brolk>"; } },
        CraftedDocument { "CharacterReferenceBeyondUnicode", [] { return "<vornalis_brolk v=\"&#x110000;\"/>"; } },
        CraftedDocument { "CharacterReferenceToZero", [] { return "<vornalis_brolk v=\"&#0;\"/>"; } },
        CraftedDocument { "CharacterReferenceToASurrogate", [] { return "<vornalis_brolk v=\"&#xD800;\"/>"; } },
        CraftedDocument { "CharacterReferenceWithoutDigits", [] { return "<vornalis_brolk v=\"&#;\"/>"; } },
        // About 210 KB that overflow the stack in JUCE's recursive descent.
        CraftedDocument { "NestedThirtyThousandDeep", [] { return nested (30000, "vornalis_brolk"); } },
        CraftedDocument { "NestedOneLevelTooDeep", [] { return nested (VDQ::XmlLimits::maximumDepth + 1, "vornalis_brolk"); } },
        CraftedDocument { "LargerThanTheLimit", [] {
            // The attribute alone holds maximumBytes characters, so with the 22 characters of tag
            // and quotes around it the text is 22 bytes over the limit.
            return "<vornalis_brolk v=\"" + juce::String::repeatedString ("x", (int) VDQ::XmlLimits::maximumBytes) + "\"/>"; } },
        CraftedDocument { "GapAfterTheOpeningBracket", [] { return "< vornalis_brolk/>"; } },
        CraftedDocument { "CommentInsideAStartTag", [] { return "<vornalis_brolk <!-- x --> v=\"1\"/>"; } },
        CraftedDocument { "AttributeWithoutAValue", [] { return "<vornalis_brolk v/>"; } },
        CraftedDocument { "SecondRootElement", [] { return "<vornalis_brolk/><vornalis_brolk/>"; } },
        CraftedDocument { "UnclosedRoot", [] { return "<vornalis_brolk><PARAM id=\"paramLevel\" value=\"1\"/>"; } },
        // JUCE's parser never returns from this one.
        CraftedDocument { "ProcessingInstructionBeforeTextInsideTheRoot", [] { return "<vornalis_brolk><?pi?>x</vornalis_brolk>"; } },
        CraftedDocument { "UnterminatedComment", [] { return "<vornalis_brolk><!-- </vornalis_brolk>"; } }),
    [] (const ::testing::TestParamInfo<CraftedDocument>& row) { return std::string (row.param.name); });
// clang-format on

//==============================================================================
struct ReadableDocument
{
    const char* name;
    std::function<juce::String()> text;
};

class ReadableDocuments : public ::testing::TestWithParam<ReadableDocument>
{};

// These rows fix what must still pass: comments, instructions and CDATA, the five named entities
// and numeric references, depth exactly at maximumDepth, line breaks and blanks inside tags, and
// multi-byte UTF-8.
TEST_P (ReadableDocuments, AreParsed)
{
    const auto xml = VDQ::parseCompleteXml (GetParam().text());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "vornalis_brolk");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, ReadableDocuments,
    ::testing::Values (
        ReadableDocument { "CommentsInstructionsAndCData", [] {
            // A processing instruction outside the root is accepted here, unlike the one followed
            // by text inside the root in the refused table.
            return declaration + "<!-- saved --><?app x?>\r\n<vornalis_brolk a='1'><!-- c --><![CDATA[<not><an><element>]]>"
                                 "text &amp; more &lt;&gt;&quot;&apos;&#65;&#x42;</vornalis_brolk >\n"; } },
        ReadableDocument { "NestedAtTheLimit", [] { return nested (VDQ::XmlLimits::maximumDepth, "vornalis_brolk"); } },
        ReadableDocument { "WhitespaceAroundAttributes", [] { return "<vornalis_brolk\n\ta = \"1\"\r\n b='2' />"; } },
        ReadableDocument { "UnicodeInValuesAndText", [] {
            return juce::String (juce::CharPointer_UTF8 ("<vornalis_brolk path=\"/Samples/\xc3\xa9t\xc3\xa9 \xe2\x99\xab.wav\">\xe2\x9c\x93</vornalis_brolk>")); } }),
    [] (const ::testing::TestParamInfo<ReadableDocument>& row) { return std::string (row.param.name); });
// clang-format on

TEST (VDQXmlReading, EverythingJucesWriterProducesIsReadBack)
{
    // Values with every character that needs escaping, control characters and text beyond
    // ASCII, in attributes and in text elements, in the state chunk's one-line format and in
    // the preset files' wrapped format.
    juce::Random random (0x51a7e);

    for (int round = 0; round < 200; ++round)
    {
        juce::XmlElement root ("vornalis_brolk");

        for (int child = 0; child < 4; ++child)
        {
            auto* element = root.createNewChildElement ("PARAM");
            juce::String value;

            // Counts down from a random length of 0 to 39, so some values are empty.
            for (int i = random.nextInt (40); --i >= 0;)
            {
                // Alongside the characters that need escaping and the control characters 1 and 31,
                // the pool holds code points needing one, two, three and four UTF-8 bytes (a,
                // 0xe9, 0x266b, 0x1f3b8).
                const juce::juce_wchar pool[] = { '<', '>', '&', '"', '\'', ';', '#', '\t', '\n', '\r', 1, 31, 'a', ' ', 0xe9, 0x266b, 0x1f3b8 };
                value += juce::String::charToString (pool[random.nextInt ((int) std::size (pool))]);
            }

            element->setAttribute ("id", "p" + juce::String (child));
            element->setAttribute ("value", value);

            // Only the fourth child also carries the value as text content, so text elements are
            // covered alongside attributes.
            if (child == 3)
                element->addTextElement (value);
        }

        for (const auto& format : { juce::XmlElement::TextFormat().singleLine(), juce::XmlElement::TextFormat() })
        {
            // The checks take nothing away: the result is the parser's own.
            const auto text = root.toString (format);
            const auto xml = VDQ::parseCompleteXml (text);
            ASSERT_NE (xml, nullptr) << text;
            // Passing false means attributes must also appear in the same order as in JUCE's own
            // parse.
            EXPECT_TRUE (xml->isEquivalentTo (juce::parseXML (text).get(), false)) << text;
            // Child 2 holds its value only as an attribute, so this compares the written and
            // re-read string directly with the original.
            EXPECT_EQ (xml->getChildElement (2)->getStringAttribute ("value"), root.getChildElement (2)->getStringAttribute ("value"));
        }
    }
}

//==============================================================================
class XmlFiles : public ::testing::Test
{
protected:
    juce::File fileNamed (const juce::String& name) const { return folder.getChildFile (name); }

    ScopedDataRoot root;
    // Declared after root, so it is initialised from the already constructed root's common folder.
    juce::File folder { root.commonFolder().getChildFile ("files") };

    // Asserting here stops the test before its body if the folder cannot be made.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
};

TEST_F (XmlFiles, AFileAtTheSizeLimitIsReadAndOneByteMoreIsNot)
{
    const juce::String document { "<vornalis_brolk/>" };
    // The document is 17 characters, so padding brings the first file to exactly maximumBytes and
    // the second to one byte more.
    const auto padding = (int) VDQ::XmlLimits::maximumBytes - document.length();

    const auto atTheLimit = fileNamed ("limit.xml");
    ASSERT_TRUE (atTheLimit.replaceWithText (document + juce::String::repeatedString (" ", padding)));
    // Confirms the file is exactly at the limit, so the size check and not an encoding difference
    // decides the result.
    ASSERT_EQ (atTheLimit.getSize(), VDQ::XmlLimits::maximumBytes);
    EXPECT_NE (VDQ::parseCompleteXml (atTheLimit), nullptr);

    const auto beyond = fileNamed ("beyond.xml");
    ASSERT_TRUE (beyond.replaceWithText (document + juce::String::repeatedString (" ", padding + 1)));
    EXPECT_EQ (VDQ::parseCompleteXml (beyond), nullptr);
}

TEST_F (XmlFiles, ATextInUtf16WithAByteOrderMarkReadsAsJuceReadsIt)
{
    const auto file = fileNamed ("utf16.xml");
    // The two true arguments write UTF-16 with a byte order mark; the attribute must still read
    // back as 1.
    ASSERT_TRUE (file.replaceWithText ("<vornalis_brolk a=\"1\"/>", true, true, nullptr));

    const auto xml = VDQ::parseCompleteXml (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("a"), "1");
}
