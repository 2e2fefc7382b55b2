/*
 * Condenses the measurements of a recording into a profile, stores that as a value tree or XML
 * text, and restates a take's balance deviations against it. Balance levels are kept without the
 * built-in offsets, so that a take measured with the same offsets can be compared directly. Ranges
 * are matched by index with balanceRanges(), which makes their order part of the stored form. XML
 * text is first parsed into a tree, and both ways of reading then pass through the same checks
 * before the caller's profile is assigned.
 */
#include "learn/ReferenceProfile.h"

#include "learn/SemitoneBands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lirra::learn
{
namespace
{
// Written into each stored profile and compared for equality on reading, so raising it makes
// profiles stored under the earlier number be refused.
constexpr int formatVersion = 1;

namespace id
{
// These names are the stored format: renaming one makes profiles already stored unreadable.
const juce::Identifier version ("version");
const juce::Identifier name ("name");
const juce::Identifier seconds ("seconds");
const juce::Identifier voiceSeconds ("voiceSeconds");
const juce::Identifier ranges ("rangesDb");
const juce::Identifier held ("rangesHeld");
const juce::Identifier sibilance ("sibilantVsVowelsDb");
const juce::Identifier sibilantRate ("sibilantsPerMinute");
const juce::Identifier sibilantEvents ("sibilantEvents");
const juce::Identifier spread ("phraseSpreadDb");
const juce::Identifier crest ("crestDb");
const juce::Identifier noiseFloor ("noiseFloorDb");
const juce::Identifier spectrum ("spectrumDb");
} // namespace id

// Two decimals keep each stored value within about 0.005 of the original; the single space is the
// separator that Reader::list splits on.
juce::String numberList (const float* values, size_t count)
{
    juce::StringArray words;
    for (size_t i = 0; i < count; ++i)
        words.add (juce::String (values[i], 2));
    return words.joinIntoString (" ");
}

// A plain decimal number, finite, nothing after it.
bool parseNumber (const juce::String& word, double& value)
{
    // The character test comes first because strtod alone would also accept "inf", "nan",
    // hexadecimal and leading blanks. What passes it can still be wrong: "1.5-2" stops before the
    // end of the text, and "1e999" overflows to infinity.
    const auto text = word.toStdString();
    if (text.empty() || text.find_first_not_of ("+-0123456789.eE") != std::string::npos)
        return false;
    char* end = nullptr;
    value = std::strtod (text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite (value);
}

// Refers to the caller's tree and error string, so it must not outlive them. Its checks return
// bool to be chained with ||, where the first failure ends the chain and leaves its message.
struct Reader
{
    const juce::ValueTree& tree;
    juce::String& error;

    // Both limits are inclusive. `value` may already be overwritten when this returns false, so
    // pass a local and not a field of the result.
    bool number (const juce::Identifier& key, double low, double high, double& value)
    {
        if (! tree.hasProperty (key))
            return fail ("it has no " + key.toString());
        // Going through text lets one parser serve trees built in memory and trees from XML, whose
        // attributes arrive as strings.
        if (! parseNumber (tree.getProperty (key).toString().trim(), value) || value < low || value > high)
            return fail (key.toString() + " is not a number from " + juce::String (low) + " to " + juce::String (high));
        return true;
    }

    bool list (const juce::Identifier& key, int minCount, int maxCount, double low, double high,
               std::vector<double>& values)
    {
        if (! tree.hasProperty (key))
            return fail ("it has no " + key.toString());
        juce::StringArray words;
        words.addTokens (tree.getProperty (key).toString(), " ", "");
        // Repeated spaces give empty tokens, which would otherwise count as values in the size
        // check.
        words.removeEmptyStrings();
        if (words.size() < minCount || words.size() > maxCount)
            return fail (key.toString() + " holds " + juce::String (words.size()) + " values, not "
                         + (minCount == maxCount ? juce::String (minCount)
                                                 : juce::String (minCount) + " to " + juce::String (maxCount)));
        values.clear();
        for (const auto& w : words)
        {
            double v = 0.0;
            if (! parseNumber (w, v) || v < low || v > high)
                return fail (key.toString() + " holds \"" + w + "\", not a number from " + juce::String (low)
                             + " to " + juce::String (high));
            values.push_back (v);
        }
        return true;
    }

    bool fail (const juce::String& why)
    {
        error = "not a reference profile: " + why;
        return false;
    }
};
} // namespace

bool spectrumHoldsRange (const std::vector<float>& spectrumDb, const BalanceRange& range)
{
    // Bands past the end of the spectrum are not held but still count towards the range's width,
    // so a short spectrum can lose its high ranges. An empty spectrum holds no range.
    const int numBands = static_cast<int> (spectrumDb.size());
    const auto span = heldBands (spectrumDb, numBands);
    const int lo = bandIndexOf (range.loHz), hi = bandIndexOf (range.hiHz);
    int inside = 0;
    for (int b = lo; b <= hi; ++b)
        inside += (b < numBands && b >= span.first && b <= span.last) ? 1 : 0;
    // Doubling avoids the rounding of an integer half: of 7 bands, 3 are too few (6 < 7) and 4 are
    // enough (8 >= 7).
    return inside * 2 >= hi - lo + 1;
}

ReferenceProfile makeReferenceProfile (const VocalMeasurements& m, const juce::String& name)
{
    ReferenceProfile p;
    p.name = name;
    p.analysedSeconds = m.analysedSeconds;
    p.voiceSeconds = m.activeSeconds;

    const int numBands = static_cast<int> (m.spectrumDb.size());
    const auto& ranges = balanceRanges();
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        // The deviation is the level against 500 - 1200 Hz less the built-in offset.
        p.rangeDb[i] = m.*ranges[i].deviation + ranges[i].referenceDb;
        p.rangeHeld[i] = spectrumHoldsRange (m.spectrumDb, ranges[i]);
    }

    p.sibilantVsVowelsDb = m.sibilantVsVowelsDb;
    p.sibilantsPerMinute = m.sibilantsPerMinute;
    p.sibilantEvents = m.sibilantEvents;
    p.phraseSpreadDb = m.l90Db - m.l10Db;
    p.crestDb = m.crestDb;
    p.noiseFloorDb = m.noiseFloorDb;

    const float mid = bandRangeLevel (m.spectrumDb, numBands, 500.0, 1200.0);
    p.spectrumDb.reserve (m.spectrumDb.size());
    // The limits equal those readReferenceProfile sets for the spectrum, so an extreme level
    // cannot make a stored profile unreadable.
    for (float level : m.spectrumDb)
        p.spectrumDb.push_back (std::clamp (level - mid, -150.0f, 60.0f));
    return p;
}

VocalMeasurements measuredAgainst (const VocalMeasurements& take, const ReferenceProfile& reference)
{
    // The take must still hold deviations from the built-in balance. Passing in a result of this
    // function would add the offsets a second time.
    VocalMeasurements m = take;
    const auto& ranges = balanceRanges();
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        auto& deviation = m.*ranges[i].deviation;
        // Adding the built-in offset gives back the take's own level. With a deviation of +2, an
        // offset of -8 and a reference level of -9, the take lies at -6 and the new deviation is
        // +3.
        deviation = reference.rangeHeld[i] ? deviation + ranges[i].referenceDb - reference.rangeDb[i] : 0.0f;
    }
    return m;
}

float referencePeakDb (const ReferenceProfile& reference, double hz)
{
    const int count = static_cast<int> (reference.spectrumDb.size());
    // The index is clamped, so a frequency below the scale reads the lowest band; one above the
    // reference's last band ends in the 0 below.
    const int b = bandIndexOf (hz);
    if (b >= count)
        return 0.0f;
    double sum = 0.0;
    int n = 0;
    // The directly adjacent bands are left out because a peak between two centres spills into them
    // and would raise its own surroundings. Near an end fewer bands remain: band 0 is compared
    // with bands 2 to 6 alone.
    for (int i = b - 6; i <= b + 6; ++i)
        if (i >= 0 && i < count && std::abs (i - b) >= 2)
        {
            sum += reference.spectrumDb[static_cast<size_t> (i)];
            ++n;
        }
    // The surroundings are a plain mean of dB values: a band at -10 among a mean of -16 rises by
    // 6. Without a neighbour two bands away the result is 0.
    return n > 0 ? reference.spectrumDb[static_cast<size_t> (b)] - static_cast<float> (sum / n) : 0.0f;
}

juce::ValueTree writeReferenceProfile (const ReferenceProfile& p)
{
    juce::ValueTree tree (referenceProfileType);
    tree.setProperty (id::version, formatVersion, nullptr);
    tree.setProperty (id::name, p.name, nullptr);
    tree.setProperty (id::seconds, juce::String (p.analysedSeconds, 2), nullptr);
    tree.setProperty (id::voiceSeconds, juce::String (p.voiceSeconds, 2), nullptr);
    tree.setProperty (id::ranges, numberList (p.rangeDb.data(), p.rangeDb.size()), nullptr);

    // The flags follow the same index order as the levels in rangesDb.
    juce::StringArray held;
    for (bool h : p.rangeHeld)
        held.add (h ? "1" : "0");
    tree.setProperty (id::held, held.joinIntoString (" "), nullptr);

    tree.setProperty (id::sibilance, juce::String (p.sibilantVsVowelsDb, 2), nullptr);
    tree.setProperty (id::sibilantRate, juce::String (p.sibilantsPerMinute, 2), nullptr);
    tree.setProperty (id::sibilantEvents, p.sibilantEvents, nullptr);
    tree.setProperty (id::spread, juce::String (p.phraseSpreadDb, 2), nullptr);
    tree.setProperty (id::crest, juce::String (p.crestDb, 2), nullptr);
    tree.setProperty (id::noiseFloor, juce::String (p.noiseFloorDb, 2), nullptr);
    tree.setProperty (id::spectrum, numberList (p.spectrumDb.data(), p.spectrumDb.size()), nullptr);
    return tree;
}

bool readReferenceProfile (const juce::ValueTree& tree, ReferenceProfile& profile, juce::String& error)
{
    Reader r { tree, error };
    if (! tree.isValid() || ! tree.hasType (referenceProfileType))
        return r.fail ("the element is not " + juce::String (referenceProfileType));

    double version = 0.0;
    // The version is checked before the other properties, so a profile in another format is
    // reported as such and not as incomplete. The wide upper limit lets higher versions reach that
    // message.
    if (! r.number (id::version, 1.0, 1.0e9, version))
        return false;
    if (version != formatVersion)
        return r.fail ("version " + tree.getProperty (id::version).toString() + " is not known here");

    ReferenceProfile p;
    p.name = tree.getProperty (id::name).toString().trim();
    // A missing name reads as empty text, and trimming makes a name of blanks empty too, so both
    // are refused here.
    if (p.name.isEmpty() || p.name.length() > 255 || p.name.containsAnyOf ("\r\n\t"))
        return r.fail ("its name is empty, too long or not one line");

    double seconds = 0.0, voice = 0.0, sibilance = 0.0, rate = 0.0, events = 0.0, spread = 0.0, crest = 0.0,
           floor = 0.0;
    std::vector<double> ranges, held, spectrum;
    // The exact counts demanded of the two range lists are what make the indexing in the loop
    // further down valid.
    if (! r.number (id::seconds, 0.0, 1.0e6, seconds) || ! r.number (id::voiceSeconds, 0.0, 1.0e6, voice)
        || ! r.list (id::ranges, numBalanceRanges, numBalanceRanges, -150.0, 60.0, ranges)
        || ! r.list (id::held, numBalanceRanges, numBalanceRanges, 0.0, 1.0, held)
        || ! r.number (id::sibilance, -150.0, 60.0, sibilance) || ! r.number (id::sibilantRate, 0.0, 1.0e4, rate)
        || ! r.number (id::sibilantEvents, 0.0, 1.0e7, events) || ! r.number (id::spread, 0.0, 150.0, spread)
        || ! r.number (id::crest, -150.0, 200.0, crest) || ! r.number (id::noiseFloor, -150.0, 10.0, floor)
        || ! r.list (id::spectrum, 1, numSemitoneBands, -150.0, 60.0, spectrum))
        return false;
    // The slack is one step of the two stored decimals; 12.50 s of voice in 12.48 s of audio is
    // refused.
    if (voice > seconds + 0.01)
        return r.fail ("it claims more voice than audio");
    // The count was parsed as a double, so 3.5 gets this far. The upper limit of 1.0e7 keeps the
    // later conversion to int in range.
    if (events != std::floor (events))
        return r.fail ("sibilantEvents is not a whole number");

    p.analysedSeconds = seconds;
    p.voiceSeconds = voice;
    for (size_t i = 0; i < static_cast<size_t> (numBalanceRanges); ++i)
    {
        // The limits 0 to 1 given to the list reader let 0.5 through, so the two flag values are
        // tested exactly.
        if (held[i] != 0.0 && held[i] != 1.0)
            return r.fail ("rangesHeld holds values other than 0 and 1");
        p.rangeDb[i] = static_cast<float> (ranges[i]);
        p.rangeHeld[i] = held[i] == 1.0;
    }
    p.sibilantVsVowelsDb = static_cast<float> (sibilance);
    p.sibilantsPerMinute = static_cast<float> (rate);
    p.sibilantEvents = static_cast<int> (events);
    p.phraseSpreadDb = static_cast<float> (spread);
    p.crestDb = static_cast<float> (crest);
    p.noiseFloorDb = static_cast<float> (floor);
    for (double v : spectrum)
        p.spectrumDb.push_back (static_cast<float> (v));

    // The caller's profile is assigned only here, after the last check that can fail.
    profile = std::move (p);
    return true;
}

juce::String referenceProfileToXml (const ReferenceProfile& profile)
{
    const auto xml = writeReferenceProfile (profile).createXml();
    return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().withoutHeader()) : juce::String();
}

bool referenceProfileFromXml (const juce::String& text, ReferenceProfile& profile, juce::String& error)
{
    juce::XmlDocument document (text);
    const auto xml = document.getDocumentElement();
    if (xml == nullptr)
    {
        error = "not a reference profile: the text is not XML (" + document.getLastParseError() + ")";
        return false;
    }
    // Well-formed XML with a different root element gets this far and is refused by the type
    // check.
    return readReferenceProfile (juce::ValueTree::fromXml (*xml), profile, error);
}
} // namespace lirra::learn
