// Outside text that JUCE's XML reader cannot parse safely (it reads past the buffer
// or never returns) is refused before it reaches the reader.

#include "pluginframework/XmlText.h"
#include "plugin/LirraProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace
{
TEST (XmlText, RefusesWhatTheReaderCannotParseSafely)
{
    const struct
    {
        std::string text;
        bool valid;
    } cases[] = {
        { "<a b=\"1\"/>", true },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>t\xc3\xa9xt</a>", true },
        { "  <?xml version=\"1.0\"?><a/>", true },
        { "", true },
        { std::string ("<a/>\0\xf4", 6), true },               // the text ends at the zero byte
        { "<a>\xf4", false },                                   // a lead byte at the very end
        { "<a>\xe2\x82</a>", false },                           // a sequence cut short
        { "<a>\xc3\x28</a>", false },                           // a broken continuation
        { "<a b\xc1\x8b=\"1\"/>", false },                      // overlong: read and written back differently
        { "<a>\xe0\x80\x80</a>", false },
        { "<a>\xf0\x80\x80\x80</a>", false },
        { "<a>\xed\xa0\x80</a>", false },                       // a surrogate
        { "<a>\xf4\x90\x80\x80</a>", false },                   // above U+10FFFF
        { "<a>\xf5\x80\x80\x80</a>", false },
        { "<a>\xe2\x82\xac \xf0\x9d\x84\x9e \xed\x9f\xbf \xf4\x8f\xbf\xbf</a>", true }, // the edges of well-formed
        { "<a><?x?>t</a>", false },                             // made the reader loop for ever
        { "<?xml version=\"1.0\"?><?style x?><a/>", false },
        { "<a b=\"&lt;?\"/>", true },                           // escaped, as the writers do
        { "<a>&#x41;</a>", true },
        { "<a>&#x4", false },                                   // the reader steps over the end
        { "<a>&#x", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tvn::isValidXmlText (c.text.data(), c.text.size()), c.valid) << c.text;
}

TEST (XmlText, BinaryAndRepeatedAttributesAreDropped)
{
    const auto xml = juce::parseXML ("<A base64:big=\"-2.AAAA\" keep=\"1\" keep=\"9\"><B base64:data=\"3.YWJj\" b=\"2\"/></A>");
    ASSERT_NE (xml, nullptr);
    const auto tree = tvn::readValueTree (*xml);
    EXPECT_TRUE (tree.hasType ("A"));
    EXPECT_EQ (tree.getNumProperties(), 1);
    EXPECT_EQ (static_cast<int> (tree["keep"]), 1);
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getNumProperties(), 1);
    EXPECT_EQ (static_cast<int> (tree.getChild (0)["b"]), 2);
}

juce::MemoryBlock wrapped (const std::string& text)
{
    // The state block's wrapped form: magic, text length, text, zero byte.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

TEST (XmlText, AStateBlockTheReaderCannotParseChangesNothing)
{
    lirra::LirraProcessor processor;
    auto* ratio = processor.parameterState().getParameter ("cpRatio");
    ratio->setValueNotifyingHost (0.75f);
    const float before = ratio->getValue();

    const std::string good = "<TVNState tvnStateVersion=\"1\"><PARAM id=\"cpRatio\" value=\"1.5\"/>";
    for (const auto& text : { good + "<X>\xf4", good + "<X><?x?>t</X></TVNState>" })
    {
        const auto block = wrapped (text);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_EQ (ratio->getValue(), before);
    }

    // A binary attribute announcing a negative size made JUCE ask for 2^64 bytes and throw.
    const auto binary = wrapped ("<TVNState tvnStateVersion=\"1\" base64:x=\"-2.AAAA\">"
                                 "<PARAM id=\"cpRatio\" value=\"1.5\" base64:y=\"2000000000.A\"/></TVNState>");
    EXPECT_NO_THROW (processor.setStateInformation (binary.getData(), static_cast<int> (binary.getSize())));
    EXPECT_NE (ratio->getValue(), before);
    EXPECT_FALSE (processor.parameterState().state.hasProperty ("x"));
    ratio->setValueNotifyingHost (0.75f);

    // A repeated attribute is read once, as the first one, so the saved state is stable.
    const auto repeated = wrapped ("<TVNState tvnStateVersion=\"1\"><PARAM id=\"cpThresh\" id=\"eqHpfOn\" value=\"-30.0\"/></TVNState>");
    lirra::LirraProcessor other;
    other.setStateInformation (repeated.getData(), static_cast<int> (repeated.getSize()));
    EXPECT_FLOAT_EQ (*other.parameterState().getRawParameterValue ("cpThresh"), -30.0f);
    juce::MemoryBlock saved, again;
    other.getStateInformation (saved);
    other.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    other.getStateInformation (again);
    EXPECT_TRUE (saved == again);

    // The same block with well-formed text is restored.
    const auto block = wrapped (good + "</TVNState>");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_NE (ratio->getValue(), before);
}
std::string nested (int levels, const std::string& open = "<e>", const std::string& close = "</e>")
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

// The reader descends once per level on the stack; past the limit a text is refused
// before it is parsed, however the nesting is written.
TEST (XmlText, NestingBeyondTheLimitIsRefusedBeforeParsing)
{
    using tvn::XmlTextCheck;
    const int limit = tvn::maxXmlDepth;
    std::string siblings = "<a>";
    for (int i = 0; i < 100000; ++i)
        siblings += "<b x=\"1\"/>";
    siblings += "</a>";

    const struct
    {
        const char* what;
        std::string text;
        XmlTextCheck expected;
    } cases[] = {
        { "at the limit", nested (limit), XmlTextCheck::valid },
        { "one past the limit", nested (limit + 1), XmlTextCheck::tooDeep },
        { "thirty thousand levels", nested (30000), XmlTextCheck::tooDeep },
        { "unclosed levels", nested (limit + 1, "<e>", ""), XmlTextCheck::tooDeep },
        { "many empty siblings", siblings, XmlTextCheck::valid },
        { "with attributes", nested (limit + 1, "<e a=\"1\" b='2'>"), XmlTextCheck::tooDeep },
        { "'/>' inside values", nested (limit + 1, "<e a=\"/>\" b='/>'>"), XmlTextCheck::tooDeep },
        { "'>' inside values", nested (limit + 1, "<e a=\">\">", "</e a='>'>"), XmlTextCheck::tooDeep },
        { "space and comments in tags", nested (limit + 1, "< <!-- x -->e\n>"), XmlTextCheck::tooDeep },
        { "comments between levels", nested (limit + 1, "<e><!-- </e> -->"), XmlTextCheck::tooDeep },
        { "a closing tag in CDATA", nested (limit + 1, "<e><![CDATA[</e>]]>"), XmlTextCheck::tooDeep },
        { "tags inside a comment", "<a><!--" + nested (limit + 1) + "--></a>", XmlTextCheck::valid },
        { "tags inside CDATA", "<a><![CDATA[" + nested (limit + 1, "<e>", "") + "]]></a>", XmlTextCheck::valid },
        { "escaped tags", nested (limit + 1, "&lt;e&gt;", "&lt;/e&gt;"), XmlTextCheck::valid },
        { "entities as the writers make them", "<a b=\"&amp;&quot;&apos;&lt;&gt;&#x9;&#10;\">&AMP;</a>", XmlTextCheck::valid },
        // A document type could define entities that expand into tags the count never saw.
        { "a document type", "<!DOCTYPE a [<!ENTITY x \"<e><e>\">]><a>&x;</a>", XmlTextCheck::malformed },
        { "a named entity of its own", "<a>&x;</a>", XmlTextCheck::malformed },
        // Numeric references that the reader would end past a quote, so that the
        // count and the reader no longer agree on what is inside a value.
        { "a reference swallowing a quote", "<a b=\"&#1\"><e>\"/>", XmlTextCheck::malformed },
        { "a hexadecimal one", "<a b=\"&#xZ\"/>", XmlTextCheck::malformed },
        { "a bare ampersand", "<a b=\"x & y\"/>", XmlTextCheck::malformed },
        { "a missing tag name", "<a>< /a>", XmlTextCheck::malformed },
        { "a value without quotes", "<a b=1/>", XmlTextCheck::malformed },
        { "text ending inside a tag", "<a><b c=\"1", XmlTextCheck::valid },  // the reader reports it
    };
    for (const auto& c : cases)
        EXPECT_EQ (tvn::checkXmlText (c.text.data(), c.text.size()), c.expected) << c.what;
}

// Thirty thousand levels overflowed the stack inside the restore.
TEST (XmlText, ADeeplyNestedStateIsIgnoredQuickly)
{
    lirra::LirraProcessor processor;
    auto* ratio = processor.parameterState().getParameter ("cpRatio");
    ratio->setValueNotifyingHost (0.75f);
    const float before = ratio->getValue();

    for (const int levels : { tvn::maxXmlDepth + 1, 30000, 200000 })
    {
        const auto block = wrapped ("<TVNState tvnStateVersion=\"1\"><PARAM id=\"cpRatio\" value=\"1.5\"/>"
                                    + nested (levels, "<Learned>", "</Learned>") + "</TVNState>");
        const auto start = std::chrono::steady_clock::now();
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ (ratio->getValue(), before) << levels;
        EXPECT_LT (seconds, 1.0) << levels;
    }
}

// The parameter tree takes a parameter's value from any child naming it, whatever
// the child's type; a "PARCM" child with "nan" reached the parameter and the saved
// state (found by the state fuzzer).
TEST (XmlText, AParameterValueIsRepairedWhateverTheChildIsCalled)
{
    for (const char* tag : { "PARAM", "PARCM", "Other" })
    {
        lirra::LirraProcessor processor;
        const auto block = wrapped (std::string ("<TVNState tvnStateVersion=\"1\"><") + tag
                                    + " id=\"cpRatio\" value=\"nan\"/><" + tag + " id=\"cpThresh\" value=\"1e30\"/></TVNState>");
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        const float ratio = *processor.parameterState().getRawParameterValue ("cpRatio");
        const float threshold = *processor.parameterState().getRawParameterValue ("cpThresh");
        EXPECT_TRUE (std::isfinite (ratio)) << tag;
        EXPECT_TRUE (std::isfinite (threshold) && threshold <= processor.parameterState().getParameter ("cpThresh")->getNormalisableRange().end) << tag;

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        EXPECT_FALSE (saved.toString().containsIgnoreCase ("nan")) << tag;
    }
}

// A child of another type carrying a parameter's id was taken as that parameter's
// tree; once the product rewrote the child, the parameter's value lived nowhere and
// the next restore appended a new one, so the saved state did not restore to itself
// (found by the state fuzzer).
TEST (XmlText, OnlyParameterChildrenHoldParameterValues)
{
    for (const char* child : { "<SmartCorrection active=\"1\" id=\"b2Q\" value=\"0.7\"/>",
                               "<PresetBaseline id=\"cpRatio\" value=\"0.5\"/>",
                               "<Other id=\"eqOn\" value=\"0\"/><PARAM id=\"eqOn\" value=\"1\"/>" })
    {
        lirra::LirraProcessor processor;
        const auto block = wrapped (std::string ("<TVNState tvnStateVersion=\"1\">") + child + "</TVNState>");
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        juce::MemoryBlock saved, again;
        processor.getStateInformation (saved);
        processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        processor.getStateInformation (again);
        EXPECT_TRUE (saved == again) << child << "\n" << saved.toString() << "\n" << again.toString();
    }
}
} // namespace
