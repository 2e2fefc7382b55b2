/*
 * Checks how preset data becomes XML text and comes back, and which texts and files are refused
 * with which message. The parsing tests build a small document from string pieces, parse it
 * against an expectation that names the product, the processor and the accepted parameter ids,
 * then look at the filled data or the message. The file tests do the same through a scratch
 * folder, where file checks and the XML reader come into play as well. A refused read must leave
 * the caller's data as it was. Two tables at the end cover the cleaning of typed texts and the
 * making of file names.
 */
#include "PresetTestSupport.h"

#include <filesystem>

using namespace tvn::presets;
using lirra::testing::ScratchFolder;

namespace
{
class PresetFormatTest : public ::testing::Test
{
protected:
    // The result points at the fixture's processor and does not own it, so it must not outlive the
    // fixture. Each call gives a new object, so a test may change its own copy, as the extras test
    // does.
    Expectation expectation()
    {
        Expectation e;
        e.product = "com.quillmere.lirra";
        e.processor = &processor;
        // Returning false makes the parser skip that id, not refuse the document: the lenient test
        // sets monitor to 9 in a file that still loads without it.
        e.accept = [] (const juce::String& id) { return id != "bypass" && id != "monitor"; };
        return e;
    }

    bool parseText (const juce::String& text, PresetData& out, juce::String& message)
    {
        const auto xml = juce::parseXML (text);
        if (xml == nullptr)
        {
            // A marker that matches no expected message, so a typing mistake in a test's own XML
            // shows up as a wrong message and is not taken for a correct refusal.
            message = "<unparsable test input>";
            return false;
        }
        return parsePreset (*xml, expectation(), out, message);
    }

    static juce::String document (const juce::String& rootAttributes, const juce::String& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuillmerePreset " + rootAttributes + ">" + body
             + "</QuillmerePreset>";
    }

    static juce::String validRoot()
    {
        return "format=\"1\" product=\"com.quillmere.lirra\" productName=\"Quillmere Lirra\" pluginVersion=\"1.0.0\"";
    }

    // An empty string still writes the Parameters element, just without children. Leaving the
    // element out is a different case, and the refusal table expects another message for it.
    static juce::String validBody (const juce::String& params = "<Param id=\"cpRatio\" value=\"3.0\"/>")
    {
        return "<Info name=\"Test\" category=\"User\"/><Parameters>" + params + "</Parameters>";
    }

    lirra::LirraProcessor processor;
};

// The ids go in as cpRatio, cpThresh, b1Freq, output. Finding b1Freq first in the written text
// therefore shows sorting and not the order of insertion.
PresetData warmTake()
{
    PresetData data;
    data.info.name = "Warm Take";
    data.info.category = "User";
    data.parameters["cpRatio"] = 3.0f;
    data.parameters["cpThresh"] = -20.0f;
    data.parameters["b1Freq"] = 250.0f;
    // -0.6 has no exact binary form, unlike 3, -20 and 250, so this entry is the one that would
    // show lost digits when the round trip compares the maps for equality.
    data.parameters["output"] = -0.6f;
    stampProduct (data, "com.quillmere.lirra", "Quillmere Lirra");
    return data;
}
} // namespace

TEST_F (PresetFormatTest, WrittenLayoutMatchesTheFileForm)
{
    auto data = warmTake();
    const auto text = presetFileText (data);

    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("<QuillmerePreset format=\"1\" product=\"com.quillmere.lirra\" productName=\"Quillmere Lirra\""));
    EXPECT_TRUE (text.contains ("pluginVersion=\"1.0.0\""));
    EXPECT_TRUE (text.contains ("<Info name=\"Warm Take\" category=\"User\"/>"));
    // warmTake leaves the description empty, and an empty text is left out instead of written as
    // an empty attribute.
    EXPECT_FALSE (text.contains ("description"));
    EXPECT_TRUE (text.contains ("<Param id=\"cpRatio\" value=\"3.0\"/>"));
    EXPECT_TRUE (text.contains ("<Param id=\"cpThresh\" value=\"-20.0\"/>"));
    // Identifier order, case-sensitive.
    EXPECT_LT (text.indexOf ("b1Freq"), text.indexOf ("cpRatio"));
    EXPECT_LT (text.indexOf ("cpRatio"), text.indexOf ("cpThresh"));
    EXPECT_LT (text.indexOf ("cpThresh"), text.indexOf ("output"));
    // Extras and resources are written only with children.
    EXPECT_FALSE (text.contains ("<Extras"));
    // A property alone does not bring the element into the file. Once a child is added, the
    // element appears and carries this property too.
    data.extras.setProperty ("only", 1, nullptr);
    EXPECT_FALSE (presetFileText (data).contains ("<Extras"));
    data.extras.appendChild (juce::ValueTree ("AB"), nullptr);
    EXPECT_TRUE (presetFileText (data).contains ("<Extras only=\"1\">"));
    EXPECT_FALSE (presetFileText (data).contains ("<Resources"));
}

TEST_F (PresetFormatTest, FileRoundTripKeepsEveryField)
{
    ScratchFolder scratch;
    auto data = warmTake();
    data.info.description = "Round and close.";
    data.info.intendedUse = "Verses";
    data.info.author = "Tester";
    juce::ValueTree ab ("AB");
    ab.setProperty ("active", 1, nullptr);
    data.extras.appendChild (ab, nullptr);

    const auto file = scratch.child ("sub/Warm Take.qmpreset");
    juce::String message;
    ASSERT_TRUE (writePresetFile (file, data, message)) << message;

    PresetData back;
    ASSERT_TRUE (readPresetFile (file, expectation(), back, message)) << message;
    EXPECT_EQ (back.info.name, "Warm Take");
    EXPECT_EQ (back.info.category, "User");
    EXPECT_EQ (back.info.description, "Round and close.");
    EXPECT_EQ (back.info.intendedUse, "Verses");
    EXPECT_EQ (back.info.author, "Tester");
    EXPECT_EQ (back.product, "com.quillmere.lirra");
    EXPECT_EQ (back.productName, "Quillmere Lirra");
    EXPECT_EQ (back.pluginVersion, "1.0.0");
    EXPECT_EQ (back.format, 1);
    EXPECT_EQ (back.parameters, data.parameters); // floats survive the double text exactly
    EXPECT_EQ (static_cast<int> (back.extras.getChildWithName ("AB").getProperty ("active")), 1);
    // JUCE's own text writing turns line feeds into CR LF unless told otherwise, so the file is
    // checked here and not just the string.
    EXPECT_FALSE (file.loadFileAsString().containsChar ('\r'));
}

TEST_F (PresetFormatTest, EveryRefusalHasItsMessage)
{
    const auto root = validRoot();
    const auto body = validBody();
    // Products are compared with letter case, and the message falls back from the product name to
    // the id and then to a general wording when the file gives less. An Info without a category
    // passes, while a missing Info or a name that is empty after cleaning does not.
    const struct
    {
        // A Param without a value is refused even when its id is unknown. An unknown id that has a
        // value is skipped instead, so a list made up of skipped ids ends in the message that no
        // parameter belongs to this plugin.
        juce::String text;
        // The number rows split invalid from out of range. The texts abc and a lone minus hold no
        // number and 1e999 exceeds what a double can hold, so they are invalid. 10.002 is readable
        // but lies 0.002 above the bound of 10, too far to be clamped as 10.0008 is in the lenient
        // test.
        juce::String message;
    } cases[] = {
        { "<OtherPreset format=\"1\"/>", "Not a Quillmere preset." },
        { document ("product=\"com.quillmere.lirra\"", body), "The preset has no valid format version." },
        { document ("format=\"0\" product=\"com.quillmere.lirra\"", body), "The preset has no valid format version." },
        { document ("format=\"abc\" product=\"com.quillmere.lirra\"", body), "The preset has no valid format version." },
        { document ("format=\"3\" product=\"com.quillmere.lirra\"", body), "The preset was saved by a newer version of the plugin (format 3)." },
        { document ("format=\"1\" product=\"com.other.thing\" productName=\"Other Thing\"", body), "This preset belongs to Other Thing, not this plugin." },
        { document ("format=\"1\" product=\"com.other.thing\"", body), "This preset belongs to com.other.thing, not this plugin." },
        { document ("format=\"1\" product=\"COM.QUILLMERE.LIRRA\"", body), "This preset belongs to COM.QUILLMERE.LIRRA, not this plugin." },
        { document ("format=\"1\"", body), "This preset belongs to another product, not this plugin." },
        { document (root, "<Parameters><Param id=\"cpRatio\" value=\"3\"/></Parameters>"), "The preset has no name or category (Info missing)." },
        { document (root, "<Info name=\" &#9; &#127;  \"/><Parameters><Param id=\"cpRatio\" value=\"3\"/></Parameters>"), "The preset has no name." },
        { document (root, "<Info name=\"Test\"/>"), "The preset contains no parameters." },
        { document (root, validBody ("<Param id=\"cpRatio\"/>")), "Parameter 'cpRatio' has no value." },
        { document (root, validBody ("<Param id=\"nothing\"/>")), "Parameter 'nothing' has no value." },
        { document (root, validBody ("<Param id=\"cpRatio\" value=\"abc\"/>")), "Parameter 'cpRatio' has an invalid value." },
        { document (root, validBody ("<Param id=\"cpRatio\" value=\"-\"/>")), "Parameter 'cpRatio' has an invalid value." },
        { document (root, validBody ("<Param id=\"cpRatio\" value=\"1e999\"/>")), "Parameter 'cpRatio' has an invalid value." },
        { document (root, validBody ("<Param id=\"cpRatio\" value=\" 10.002 \"/>")), "Parameter 'cpRatio' is out of range (10.002)." },
        { document (root, validBody ("<Param id=\"cpRatio\" value=\"0.998\"/>")), "Parameter 'cpRatio' is out of range (0.998)." },
        { document (root, validBody ("<Param id=\"bypass\" value=\"1\"/><Param id=\"monitor\" value=\"1\"/><Param id=\"nothing\" value=\"1\"/>")),
          "The preset contains no parameter of this plugin." },
        { document (root, validBody ("")), "The preset contains no parameter of this plugin." },
    };

    for (const auto& c : cases)
    {
        PresetData out;
        // This value must survive the refused parse, so a document that fails late cannot leave
        // half of its content behind.
        out.info.name = "untouched";
        juce::String message;
        EXPECT_FALSE (parseText (c.text, out, message)) << c.text;
        EXPECT_EQ (message, c.message) << c.text;
        EXPECT_EQ (out.info.name, "untouched");
    }
}

TEST_F (PresetFormatTest, LenientReadingsAreAccepted)
{
    PresetData out;
    juce::String message;

    // Format 1.9 reads as 1; the root tag's letter case does not matter.
    ASSERT_TRUE (parseText ("<quillmerepreset format=\"1.9\" product=\"com.quillmere.lirra\">" + validBody() + "</quillmerepreset>",
                            out, message)) << message;
    EXPECT_EQ (out.format, 1);
    EXPECT_TRUE (out.extras.hasType ("Extras"));
    EXPECT_TRUE (out.resources.hasType ("Resources"));

    // Within 0.01 % of the range outside a bound: clamped. Leading numbers are read.
    // A later Param replaces an earlier one; unknown and refused ones are skipped.
    ASSERT_TRUE (parseText (document (validRoot(), validBody ("<Param id=\"cpRatio\" value=\"10.0008\"/>"
                                                              "<Param id=\"cpThresh\" value=\"-20dB\"/>"
                                                              "<Param id=\"output\" value=\"1\"/><Param id=\"output\" value=\"2.5\"/>"
                                                              "<Param id=\"monitor\" value=\"9\"/><Param id=\"ghost\" value=\"x\"/>")),
                            out, message)) << message;
    EXPECT_EQ (out.parameters.at ("cpRatio"), 10.0f);
    EXPECT_EQ (out.parameters.at ("cpThresh"), -20.0f);
    EXPECT_EQ (out.parameters.at ("output"), 2.5f);
    EXPECT_EQ (out.parameters.count ("monitor"), 0u);
    EXPECT_EQ (out.parameters.count ("ghost"), 0u);

    // Names are cleaned and cut to 64 characters.
    const auto longName = juce::String::repeatedString ("abcdefghij", 7);
    ASSERT_TRUE (parseText (document (validRoot(), "<Info name=\"  " + longName + "\"/><Parameters><Param id=\"cpRatio\" value=\"2\"/></Parameters>"),
                            out, message));
    // Ten letters seven times make 70 characters. The two leading spaces are removed before the
    // cut, so the 64 kept are six full groups and abcd.
    EXPECT_EQ (out.info.name, longName.substring (0, 64));
}

TEST_F (PresetFormatTest, ExtrasValidatorDecides)
{
    auto e = expectation();
    const auto xml = juce::parseXML (document (validRoot(), validBody() + "<extras><AB active=\"2\"/></extras>"));
    ASSERT_NE (xml, nullptr);

    PresetData out;
    juce::String message;
    e.validateExtras = [] (const juce::ValueTree& extras, juce::String& text)
    {
        if (static_cast<int> (extras.getChildWithName ("AB").getProperty ("active", 0)) > 1)
            text = "The preset's A/B section is damaged.";
        return text.isEmpty();
    };
    EXPECT_FALSE (parsePreset (*xml, e, out, message));
    EXPECT_EQ (message, "The preset's A/B section is damaged.");

    // message still holds the A/B text from the call before. Getting the general message here
    // shows that a validator without a text of its own does not let the earlier one through.
    e.validateExtras = [] (const juce::ValueTree&, juce::String&) { return false; };
    EXPECT_FALSE (parsePreset (*xml, e, out, message));
    EXPECT_EQ (message, "The preset's module state is invalid.");

    e.validateExtras = [] (const juce::ValueTree& extras, juce::String&) { return extras.hasType ("Extras"); };
    EXPECT_TRUE (parsePreset (*xml, e, out, message));
}

TEST_F (PresetFormatTest, FileChecksComeBeforeParsing)
{
    ScratchFolder scratch;
    PresetData out;
    juce::String message;

    const auto missing = scratch.child ("missing.qmpreset");
    EXPECT_FALSE (readPresetFile (missing, expectation(), out, message));
    EXPECT_EQ (message, "File not found: " + missing.getFullPathName());
    EXPECT_FALSE (readPresetFile (scratch.get(), expectation(), out, message));
    EXPECT_EQ (message, "File not found: " + scratch.get().getFullPathName());

    // One byte over the limit is refused without reading (a sparse file costs no disk).
    const auto huge = scratch.child ("huge.qmpreset");
    ASSERT_TRUE (huge.create());
    // The stretched file holds no preset at all, so the message about its size shows that the size
    // is judged before the content.
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), static_cast<std::uintmax_t> (maxPresetFileBytes + 1));
    EXPECT_FALSE (readPresetFile (huge, expectation(), out, message));
    EXPECT_EQ (message, "The file is too large to be a preset.");
}

TEST_F (PresetFormatTest, DamagedAndTruncatedFilesAreRefusedWithTheParserText)
{
    ScratchFolder scratch;
    const auto full = presetFileText (warmTake());
    const auto file = scratch.child ("cut.qmpreset");

    // The cuts run from an empty file over pieces of the XML declaration to a text without its
    // last 40 characters. The closing root tag takes 18 of those, so even the longest cut is not
    // well-formed.
    for (const int length : { 0, 1, 10, full.length() / 2, full.length() - 40 })
    {
        ASSERT_TRUE (file.replaceWithText (full.substring (0, length)));
        PresetData out;
        out.info.name = "untouched";
        juce::String message;
        EXPECT_FALSE (readPresetFile (file, expectation(), out, message)) << length;
        EXPECT_EQ (out.info.name, "untouched");

        const bool damaged = message.startsWith ("The file is damaged or not a preset (") && message.endsWith (").")
                          && ! message.containsChar ('\n');
        EXPECT_TRUE (damaged || message == "The file is empty or not a preset.") << length << ": " << message;
    }

    // An external document type cannot pull another file into a preset.
    ASSERT_TRUE (scratch.child ("secret.dtd").replaceWithText ("<!ENTITY leak \"SECRET\">"));
    // document() brings its own XML declaration, and a second one in the middle would be
    // malformed. Cutting up to the first ?> leaves the root element, so the document type can
    // stand in front of it, where XML requires it.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE QuillmerePreset SYSTEM \"secret.dtd\">\n"
                                       + document (validRoot(), "<Info name=\"A &leak;\"/><Parameters><Param id=\"cpRatio\" value=\"2\"/></Parameters>")
                                             .fromFirstOccurrenceOf ("?>", false, false)));
    PresetData out;
    juce::String message;
    // The result is ignored because both outcomes are fine: the file may be refused, or load
    // without the entity's text. What counts is the name checked next.
    readPresetFile (file, expectation(), out, message);
    EXPECT_FALSE (out.info.name.contains ("SECRET"));
}

TEST_F (PresetFormatTest, TextTheXmlReaderCannotParseSafelyIsRefused)
{
    ScratchFolder scratch;
    const auto file = scratch.child ("odd.qmpreset");
    const auto favourites = scratch.child (favouritesFileName);
    const auto valid = presetFileText (warmTake()).upToLastOccurrenceOf ("</QuillmerePreset>", false, false);
    // The list holds one good entry before the tail. The empty result expected below means that a
    // damaged file yields nothing, not the entries read up to the damage.
    const juce::String favouritesText ("<Favourites><Favourite key=\"factory:Default\"/>");

    // A lead byte at the very end made the reader read past its buffer; a processing
    // instruction followed by text inside an element made it loop for ever.
    for (const std::string tail : { "<X>\xf4", "<X><?x?>t</X>" })
    {
        // Works on raw bytes because a lone 0xf4 is not valid UTF-8, so the tail cannot be carried
        // in a juce::String as it stands.
        const auto withTail = [&tail] (const juce::String& head)
        {
            juce::MemoryBlock bytes (head.toRawUTF8(), head.getNumBytesAsUTF8());
            bytes.append (tail.data(), tail.size());
            return bytes;
        };

        const auto preset = withTail (valid);
        ASSERT_TRUE (file.replaceWithData (preset.getData(), preset.getSize()));
        PresetData out;
        out.info.name = "untouched";
        juce::String message;
        EXPECT_FALSE (readPresetFile (file, expectation(), out, message));
        EXPECT_EQ (message, "The file is damaged or not a preset (the text is not well-formed).");
        EXPECT_EQ (out.info.name, "untouched");

        const auto list = withTail (favouritesText);
        ASSERT_TRUE (favourites.replaceWithData (list.getData(), list.getSize()));
        EXPECT_TRUE (readFavourites (favourites).isEmpty());
    }
}

TEST (PresetText, CleaningTable)
{
    // Control characters are dropped, not turned into spaces, so a tab between two words joins
    // them. The cut at 64 comes after runs of spaces are merged, and another trim follows: 63 x,
    // two spaces and y become 65 characters, the cut leaves 63 x and a space, and the trim removes
    // that space.
    const struct
    {
        juce::String in, out;
    } cases[] = {
        { "  Warm   Take  ", "Warm Take" },
        { "Tab\there", "Tabhere" },
        { juce::String ("A") + juce::String::charToString (0x7f) + "B", "AB" },
        { juce::String::repeatedString ("x", 70), juce::String::repeatedString ("x", 64) },
        { juce::String::repeatedString ("x", 63) + "  y", juce::String::repeatedString ("x", 63) },
        { "\n\r ", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cleanPresetText (c.in), c.out) << c.in;
}

TEST (PresetText, FileNameTable)
{
    // Windows reserves device names in either letter case and also with something after a dot, so
    // Com1.mix gets the underscore. COM10 and Console merely begin like one and stay. Separators
    // are removed, not replaced, so different names can end in the same file name.
    const struct
    {
        juce::String in, out;
    } cases[] = {
        { "Warm Take", "Warm Take" },
        { "...Hidden", "Hidden" },
        { "Ends.", "Ends" },
        { "con", "_con" },
        { "Com1.mix", "_Com1.mix" },
        { "LPT9", "_LPT9" },
        { "COM0", "_COM0" },
        { juce::String::fromUTF8 ("com\u00b9"), juce::String::fromUTF8 ("_com\u00b9") },  // superscript digits name devices too
        { juce::String::fromUTF8 ("LPT\u00b2.take"), juce::String::fromUTF8 ("_LPT\u00b2.take") },
        { juce::String::fromUTF8 ("Com\u00b3"), juce::String::fromUTF8 ("_Com\u00b3") },
        { juce::String::fromUTF8 ("COM\u2074"), juce::String::fromUTF8 ("COM\u2074") },  // a superscript four does not
        { "COM10", "COM10" },
        { "Console", "Console" },
        { "a/b\\c:d", "abcd" },
        { "???", "Preset" },
        { " . ", "Preset" },
        { "", "Preset" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (presetFileNameFor (c.in), c.out) << c.in;
}
