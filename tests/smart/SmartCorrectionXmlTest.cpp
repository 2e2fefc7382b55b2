/*
 * Checks that a correction record and its report survive being stored together in one
 * SmartCorrection value tree, and that damaged or foreign trees still read as values within fixed
 * limits. Sample builders feed the writer, parse turns XML text back into a tree, and
 * expectSameCorrection compares what the reader returns. The first tests fix the written form:
 * attribute order, child order and texts. The later ones skip the writer and hand the readers XML
 * text or trees built in memory, with out-of-range, non-finite, missing and surplus input.
 */
#include "smart/SmartCorrectionXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace lirra
{
namespace
{
// The values lie inside the limits that the reader clamps to, so a round trip has to return them
// unchanged.
smart::SmartCorrection sampleCorrection()
{
    smart::SmartCorrection c;
    c.active = true;
    c.hpfHz = 95.5f;
    c.bandCount = 3;
    c.bands[0] = { 0, 280.0f, -3.5f, 2.5f };
    c.bands[1] = { 1, 180.0f, 1.25f, 0.7071f };
    c.bands[2] = { 2, 9000.0f, -2.0f, 1.0f };
    c.dynUsed = { true, false };
    // Slot 1 has a range although its flag is off; the round trip expects that range back, so
    // values of unused slots must be stored too.
    c.dynRange = { 2.5f, -1.0f };
    c.dsUsed = true;
    c.dsRange = -1.5f;
    c.cpUsed = true;
    c.cpThresh = -4.25f;
    c.cpLogRatio = 0.4054651f;
    return c;
}

smart::CorrectionReport sampleReport()
{
    smart::CorrectionReport r;
    r.titles = { "Reduce boxiness", "Tame sibilance" };
    r.details = { "280 Hz, Q 2.5, -3.5 dB", "Range -1.5 dB" };
    r.reasons = { "Energy 4 dB above the reference", "12 sibilant events per minute" };
    // The line break makes the round trip cover escaping: by the XML standard, a raw line break in
    // an attribute reads as a space.
    r.summary = "Level -18 dBFS\nPitch 110-330 Hz";
    return r;
}

// Floats are compared for exact equality, so the stored text must carry enough digits to restore
// the same float. Bands past bandCount are not compared, whatever they hold.
void expectSameCorrection (const smart::SmartCorrection& a, const smart::SmartCorrection& b)
{
    EXPECT_EQ (a.active, b.active);
    EXPECT_EQ (a.hpfHz, b.hpfHz);
    // Stops before the loop indexes both arrays by one count. ASSERT_EQ returns from this helper
    // only; the calling test goes on.
    ASSERT_EQ (a.bandCount, b.bandCount);
    for (int i = 0; i < a.bandCount; ++i)
    {
        const auto& x = a.bands[static_cast<size_t> (i)];
        const auto& y = b.bands[static_cast<size_t> (i)];
        EXPECT_EQ (x.type, y.type);
        EXPECT_EQ (x.hz, y.hz);
        EXPECT_EQ (x.db, y.db);
        EXPECT_EQ (x.q, y.q);
    }
    EXPECT_EQ (a.dynUsed, b.dynUsed);
    EXPECT_EQ (a.dynRange, b.dynRange);
    EXPECT_EQ (a.dsUsed, b.dsUsed);
    EXPECT_EQ (a.dsRange, b.dsRange);
    EXPECT_EQ (a.cpUsed, b.cpUsed);
    EXPECT_EQ (a.cpThresh, b.cpThresh);
    EXPECT_EQ (a.cpLogRatio, b.cpLogRatio);
}

// Parses stored text the way a state block or preset file reaches the reader.
juce::ValueTree parse (const juce::String& xmlText)
{
    const auto xml = juce::parseXML (xmlText);
    // Text that is not well-formed gives a null pointer and then an invalid tree. Properties made
    // by fromXml hold strings, so the readers have to convert them to numbers and flags.
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

// Goes through real text because the tree in memory could still hold typed numbers and would hide
// digits lost in printing.
TEST (SmartCorrectionXml, RoundTripsThroughXmlText)
{
    const auto tree = smart::writeSmartCorrection (sampleCorrection(), sampleReport());
    const auto xml = tree.createXml();
    ASSERT_NE (xml, nullptr);
    const auto back = parse (xml->toString());

    expectSameCorrection (smart::readSmartCorrection (back), sampleCorrection());

    const auto report = smart::readCorrectionReport (back);
    const auto expected = sampleReport();
    EXPECT_EQ (report.titles, expected.titles);
    EXPECT_EQ (report.details, expected.details);
    EXPECT_EQ (report.reasons, expected.reasons);
    EXPECT_EQ (report.summary, expected.summary);
}

// Pins the stored layout: a renamed or reordered attribute fails here even when writer and reader
// still agree with each other, which the round trip would not notice.
TEST (SmartCorrectionXml, WritesAttributesAndChildrenInOrder)
{
    const auto xml = smart::writeSmartCorrection (sampleCorrection(), sampleReport()).createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("SmartCorrection"));

    const juce::StringArray expectedAttributes { "active", "hpfHz", "dyn0Used", "dyn0Range",
                                                 "dyn1Used", "dyn1Range", "dsUsed", "dsRange",
                                                 "cpUsed", "cpThresh", "cpLogRatio", "summary" };
    ASSERT_EQ (xml->getNumAttributes(), expectedAttributes.size());
    for (int i = 0; i < expectedAttributes.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expectedAttributes[i]);

    EXPECT_EQ (xml->getStringAttribute ("active"), "1");
    EXPECT_EQ (xml->getStringAttribute ("dyn1Used"), "0");

    juce::StringArray tags;
    for (auto* child : xml->getChildIterator())
        tags.add (child->getTagName());
    EXPECT_EQ (tags, juce::StringArray ({ "Band", "Band", "Band", "Item", "Item" }));

    // Child 1 is the second sample band; its type 1 differs from the default 0, so a type that was
    // not taken from the record shows up.
    const auto* band = xml->getChildElement (1);
    ASSERT_NE (band, nullptr);
    EXPECT_EQ (band->getAttributeName (0), "type");
    EXPECT_EQ (band->getAttributeName (1), "hz");
    EXPECT_EQ (band->getAttributeName (2), "db");
    EXPECT_EQ (band->getAttributeName (3), "q");
    EXPECT_EQ (band->getStringAttribute ("type"), "1");

    const auto* item = xml->getChildElement (3);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getStringAttribute ("title"), "Reduce boxiness");
}

// A default record has no bands, so the single child comes from the report: one title gives one
// Item even when the details and reasons lists are empty.
TEST (SmartCorrectionXml, WritesEveryAttributeOfAnInactiveRecord)
{
    smart::CorrectionReport report;
    report.titles = { "Only a title" };
    const auto tree = smart::writeSmartCorrection (smart::SmartCorrection {}, report);

    EXPECT_EQ (tree.getNumProperties(), 12);
    EXPECT_FALSE (static_cast<bool> (tree.getProperty ("active")));
    ASSERT_EQ (tree.getNumChildren(), 1);
    // Missing detail and reason are written as empty texts.
    const auto item = tree.getChild (0);
    // Reading an absent property also gives an empty string, so hasProperty is what tells a
    // written empty text from a missing one.
    EXPECT_TRUE (item.hasProperty ("detail"));
    EXPECT_EQ (item.getProperty ("detail").toString(), "");
    EXPECT_EQ (item.getProperty ("reason").toString(), "");
}

TEST (SmartCorrectionXml, EmptyReportWritesNoItems)
{
    auto c = sampleCorrection();
    // The three filled entries stay in the array; the count alone must keep them out of the tree.
    c.bandCount = 0;
    const auto tree = smart::writeSmartCorrection (c, smart::CorrectionReport {});
    EXPECT_EQ (tree.getNumChildren(), 0);
}

struct ReadCase
{
    const char* name;
    const char* xml;
    std::function<void (const smart::SmartCorrection&)> check;
};

// Finite values beyond a limit move to that limit, non-finite ones end up where a 0 would, and
// missing ones take the defaults.
TEST (SmartCorrectionXml, ReadsMalformedValuesSafely)
{
    const std::vector<ReadCase> cases {
        { "an empty element is the default, inactive record",
          "<SmartCorrection/>",
          [] (auto& c) { expectSameCorrection (c, smart::SmartCorrection {}); } },
        { "hpfHz above 400 reads as 400", "<SmartCorrection active=\"1\" hpfHz=\"1000\"/>",
          [] (auto& c) { EXPECT_TRUE (c.active); EXPECT_EQ (c.hpfHz, 400.0f); } },
        { "negative hpfHz reads as 0", "<SmartCorrection hpfHz=\"-5\"/>",
          [] (auto& c) { EXPECT_EQ (c.hpfHz, 0.0f); } },
        { "non-finite hpfHz reads as 0", "<SmartCorrection hpfHz=\"inf\"/>",
          [] (auto& c) { EXPECT_EQ (c.hpfHz, 0.0f); } },
        { "NaN hpfHz reads as 0", "<SmartCorrection hpfHz=\"nan\"/>",
          [] (auto& c) { EXPECT_EQ (c.hpfHz, 0.0f); } },
        { "any decimal form is accepted", "<SmartCorrection hpfHz=\"1.2e2\" cpThresh=\"-3.\"/>",
          [] (auto& c) { EXPECT_EQ (c.hpfHz, 120.0f); EXPECT_EQ (c.cpThresh, -3.0f); } },
        { "band values clamp and fall back",
          "<SmartCorrection>"
          "<Band type=\"7\" hz=\"5\" db=\"40\" q=\"0\"/>"
          "<Band type=\"-2\" hz=\"90000\" db=\"nan\" q=\"50\"/>"
          "<Band hz=\"inf\" db=\"-30\" q=\"nan\"/>"
          "<Band/>"
          "</SmartCorrection>",
          [] (auto& c) {
              ASSERT_EQ (c.bandCount, 4);
              // Type 7 drops to 2, 5 Hz rises to 20, 40 dB drops to 12 and a q of 0 rises to 0.3.
              EXPECT_EQ (c.bands[0].type, 2);
              EXPECT_EQ (c.bands[0].hz, 20.0f);
              EXPECT_EQ (c.bands[0].db, 12.0f);
              EXPECT_EQ (c.bands[0].q, 0.3f);
              EXPECT_EQ (c.bands[1].type, 0);
              EXPECT_EQ (c.bands[1].hz, 20000.0f);
              EXPECT_EQ (c.bands[1].db, 0.0f);
              EXPECT_EQ (c.bands[1].q, 12.0f);
              // Infinite hz gives the lower limit 20, not 20000, just as 0 would after clamping;
              // the NaN q gives 0.3 in the same way.
              EXPECT_EQ (c.bands[2].hz, 20.0f);
              EXPECT_EQ (c.bands[2].db, -12.0f);
              EXPECT_EQ (c.bands[2].q, 0.3f);
              // Absent attributes differ from non-finite ones: a missing hz is 1000, not 20.
              EXPECT_EQ (c.bands[3].type, 0);
              EXPECT_EQ (c.bands[3].hz, 1000.0f);
              EXPECT_EQ (c.bands[3].db, 0.0f);
              EXPECT_EQ (c.bands[3].q, 1.0f); } },
        { "a fifth band and foreign children are ignored",
          "<SmartCorrection>"
          "<Band hz=\"100\"/><Other hz=\"5000\"/><Band hz=\"200\"/><Item title=\"t\"/>"
          "<Band hz=\"300\"/><Band hz=\"400\"/><Band hz=\"500\"/>"
          "</SmartCorrection>",
          [] (auto& c) {
              // Other and Item take up no slot, so 200 lands at index 1 and 400 at index 3. The
              // band at 500 is the fifth and is dropped.
              ASSERT_EQ (c.bandCount, 4);
              EXPECT_EQ (c.bands[0].hz, 100.0f);
              EXPECT_EQ (c.bands[1].hz, 200.0f);
              EXPECT_EQ (c.bands[3].hz, 400.0f); } },
        { "ranges clamp to +-12 and non-finite ranges read as 0",
          "<SmartCorrection dyn0Used=\"1\" dyn0Range=\"30\" dyn1Used=\"true\" dyn1Range=\"nan\""
          " dsUsed=\"1\" dsRange=\"-99\"/>",
          [] (auto& c) {
              EXPECT_TRUE (c.dynUsed[0]);
              EXPECT_TRUE (c.dynUsed[1]);
              EXPECT_EQ (c.dynRange[0], 12.0f);
              EXPECT_EQ (c.dynRange[1], 0.0f);
              EXPECT_TRUE (c.dsUsed);
              EXPECT_EQ (c.dsRange, -12.0f); } },
        { "compressor changes clamp and fall back",
          "<SmartCorrection cpUsed=\"1\" cpThresh=\"100\" cpLogRatio=\"-9\"/>",
          [] (auto& c) {
              EXPECT_TRUE (c.cpUsed);
              EXPECT_EQ (c.cpThresh, 60.0f);
              EXPECT_EQ (c.cpLogRatio, -3.0f); } },
        { "non-finite compressor changes read as 0",
          "<SmartCorrection cpThresh=\"-inf\" cpLogRatio=\"nan\"/>",
          [] (auto& c) {
              EXPECT_EQ (c.cpThresh, 0.0f);
              EXPECT_EQ (c.cpLogRatio, 0.0f); } },
        { "a tree of another type is no correction",
          "<Correction active=\"1\" hpfHz=\"100\"><Band hz=\"300\"/></Correction>",
          [] (auto& c) { expectSameCorrection (c, smart::SmartCorrection {}); } },
    };

    for (const auto& readCase : cases)
    {
        SCOPED_TRACE (readCase.name);
        const auto tree = parse (readCase.xml);
        // An invalid tree reads as the default record, which would let some rows pass for the
        // wrong reason if their XML were mistyped.
        ASSERT_TRUE (tree.isValid());
        readCase.check (smart::readSmartCorrection (tree));
    }
}

TEST (SmartCorrectionXml, NonFiniteNumbersSetDirectlyAreClamped)
{
    // A tree built in memory carries real doubles rather than texts.
    juce::ValueTree tree ("SmartCorrection");
    tree.setProperty ("hpfHz", std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree.setProperty ("dsRange", std::numeric_limits<double>::infinity(), nullptr);
    tree.setProperty ("cpLogRatio", -std::numeric_limits<double>::infinity(), nullptr);
    juce::ValueTree band ("Band");
    // 1e12 does not fit an int, and converting it directly is undefined behaviour in C++, so the
    // value has to be limited before the conversion.
    band.setProperty ("type", 1e12, nullptr);
    band.setProperty ("hz", std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree.appendChild (band, nullptr);

    const auto c = smart::readSmartCorrection (tree);
    EXPECT_EQ (c.hpfHz, 0.0f);
    EXPECT_EQ (c.dsRange, 0.0f);
    EXPECT_EQ (c.cpLogRatio, 0.0f);
    ASSERT_EQ (c.bandCount, 1);
    EXPECT_EQ (c.bands[0].type, 2);
    EXPECT_EQ (c.bands[0].hz, 20.0f);
}

// A default-constructed ValueTree is invalid, and both readers must accept it.
TEST (SmartCorrectionXml, AbsentTreeReadsAsNoCorrection)
{
    expectSameCorrection (smart::readSmartCorrection (juce::ValueTree()), smart::SmartCorrection {});
    const auto report = smart::readCorrectionReport (juce::ValueTree());
    EXPECT_TRUE (report.titles.isEmpty());
    EXPECT_TRUE (report.summary.isEmpty());
}

TEST (SmartCorrectionXml, ReadsReportItemsInDocumentOrder)
{
    const auto tree = parse ("<SmartCorrection summary=\"Line one&#10;Line two\">"
                             "<Item title=\"A\" detail=\"a\" reason=\"ra\"/>"
                             "<Band hz=\"300\"/>"
                             "<Item title=\"B\"/>"
                             "<Note title=\"ignored\"/>"
                             "<Item reason=\"rc\"/>"
                             "</SmartCorrection>");
    const auto report = smart::readCorrectionReport (tree);
    EXPECT_EQ (report.summary, "Line one\nLine two");
    // An Item without a title still adds an empty one, so index 2 in all three lists refers to the
    // same Item.
    EXPECT_EQ (report.titles, juce::StringArray ({ "A", "B", "" }));
    EXPECT_EQ (report.details, juce::StringArray ({ "a", "", "" }));
    EXPECT_EQ (report.reasons, juce::StringArray ({ "ra", "", "rc" }));

    const auto foreign = smart::readCorrectionReport (parse ("<Other summary=\"x\"><Item title=\"A\"/></Other>"));
    EXPECT_TRUE (foreign.titles.isEmpty());
    EXPECT_TRUE (foreign.summary.isEmpty());
}
} // namespace
} // namespace lirra
