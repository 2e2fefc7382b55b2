/*
 * Turns a preset record into one line of XML text and back. Saving goes from the record through an
 * element tree to text, which is measured against the reader's size limit before a file writer
 * gets it. Loading goes from a bounded file read through an XML parse to the checks in
 * parsePreset, which fills a local record and moves it to the caller only after the last check.
 * The functions share no state. Writing neither cleans nor stamps the record, so the caller does
 * both beforehand.
 */
#include "pluginframework/presets/PresetFormat.h"

#include "pluginframework/XmlText.h"
#include "pluginframework/presets/PresetFiles.h"

#include <cmath>

namespace tvn::presets
{
namespace
{
// Tag checks ignore letter case, as the framework's own do, without its debug assertion.
const juce::XmlElement* childNamed (const juce::XmlElement& parent, const char* tag)
{
    // The first match wins and later duplicates are ignored. The pointer belongs to the parent and
    // lives no longer than it does.
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

// Cut first, trimmed second: leading spaces count towards the limit, and a space left at the cut
// goes too, so a second pass changes nothing.
juce::String firstCharacters (const juce::String& text, int count)
{
    return text.substring (0, count).trim();
}

// The id must match exactly, letter case included. Parameters that are not ranged are passed over,
// because parsePreset needs a value range to check against.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor* processor, const juce::String& id)
{
    if (processor == nullptr)
        return nullptr;

    for (auto* p : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

// The child as a tree of exactly the type given, whatever the letter case of its tag;
// an empty tree of that type when the child is missing.
juce::ValueTree childTree (const juce::XmlElement& parent, const char* tag)
{
    // Only properties and children are copied into a tree made with the wanted type, so an element
    // spelled "extras" still yields a tree of type "Extras".
    juce::ValueTree tree (tag);
    if (const auto* child = childNamed (parent, tag))
    {
        const auto read = readValueTree (*child);
        if (read.isValid())
            tree.copyPropertiesAndChildrenFrom (read, nullptr);
    }
    return tree;
}

// The tag is set to the fixed name the reader looks for, whatever type the tree has. An invalid
// tree gives null, so callers test the result.
std::unique_ptr<juce::XmlElement> treeAsElement (const juce::ValueTree& tree, const char* tag)
{
    auto xml = tree.createXml();
    if (xml != nullptr)
        xml->setTagName (tag);
    return xml;
}
} // namespace

juce::String cleanPresetText (const juce::String& text)
{
    juce::String kept;
    kept.preallocateBytes (text.getNumBytesAsUTF8());
    // Walks whole characters, not bytes, so text outside ASCII stays intact. Control characters
    // vanish without a space in their place: "A", tab, "B" becomes "AB".
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= 0x20 && c != 0x7f)
            kept += juce::String::charToString (c);
    }

    kept = kept.trim();
    // One pass only halves a run: four spaces become two, then one. Folding comes before the cut
    // so that surplus spaces do not use up the length limit.
    while (kept.contains ("  "))
        kept = kept.replace ("  ", " ");

    return kept.substring (0, maxPresetTextLength).trim();
}

PresetInfo cleanPresetInfo (const PresetInfo& info)
{
    PresetInfo clean;
    clean.name = cleanPresetText (info.name);
    clean.category = cleanPresetText (info.category);
    clean.author = cleanPresetText (info.author);
    // The two longer texts are only cut and trimmed, so line breaks and double spaces inside them
    // stay.
    clean.description = firstCharacters (info.description, 600);
    clean.intendedUse = firstCharacters (info.intendedUse, 300);
    return clean;
}

juce::String presetFileNameFor (const juce::String& name)
{
    auto s = juce::File::createLegalFileName (cleanPresetText (name)).trim();

    // Trimming inside the loop uncovers further full stops: ". .Lead" becomes ".Lead" and then
    // "Lead". A leading full stop would hide the file on Unix-like systems.
    while (s.startsWithChar ('.'))
        s = s.substring (1).trim();

    // Windows drops full stops and spaces at the end of a name, so the file would otherwise get a
    // different name from the one returned here.
    while (s.endsWithChar ('.') || s.endsWithChar (' '))
        s = s.dropLastCharacters (1);

    s = s.trim();

    // Windows opens a device instead of a file for these stems, whatever the extension.
    if (isReservedDeviceName (s.upToFirstOccurrenceOf (".", false, false).trim()))
        s = "_" + s;

    return s.isEmpty() ? juce::String ("Preset") : s;
}

std::unique_ptr<juce::XmlElement> buildPresetXml (const PresetData& data)
{
    auto root = std::make_unique<juce::XmlElement> (presetRootTag);
    root->setAttribute ("format", data.format);
    root->setAttribute ("product", data.product);
    root->setAttribute ("productName", data.productName);
    root->setAttribute ("pluginVersion", data.pluginVersion);

    auto* info = root->createNewChildElement ("Info");
    info->setAttribute ("name", data.info.name);
    info->setAttribute ("category", data.info.category);
    // The reader takes a missing attribute as empty text, so leaving out an empty one loses
    // nothing.
    if (data.info.description.isNotEmpty())
        info->setAttribute ("description", data.info.description);
    if (data.info.intendedUse.isNotEmpty())
        info->setAttribute ("intendedUse", data.info.intendedUse);
    if (data.info.author.isNotEmpty())
        info->setAttribute ("author", data.info.author);

    auto* parameters = root->createNewChildElement ("Parameters");
    for (const auto& [id, value] : data.parameters)
    {
        auto* param = parameters->createNewChildElement ("Param");
        param->setAttribute ("id", id);
        param->setAttribute ("value", static_cast<double> (value));
    }

    // Without child nodes no element is written, and childTree supplies an empty tree on reading.
    // The release hands ownership to the root.
    if (data.extras.getNumChildren() > 0)
        if (auto extras = treeAsElement (data.extras, "Extras"))
            root->addChildElement (extras.release());

    if (data.resources.getNumChildren() > 0)
        if (auto resources = treeAsElement (data.resources, "Resources"))
            root->addChildElement (resources.release());

    return root;
}

// Needed before writing: buildPresetXml copies these fields as they stand, and parsePreset refuses
// a format below 1 or a product id other than the expected one.
void stampProduct (PresetData& data, const juce::String& productId, const juce::String& productName)
{
    data.product = productId;
    data.productName = productName;
    data.pluginVersion = writerPluginVersion;
    data.format = currentFormat;
}

bool parsePreset (const juce::XmlElement& root, const Expectation& expectation,
                  PresetData& out, juce::String& message)
{
    PresetData record;

    if (! root.getTagName().equalsIgnoreCase (presetRootTag))
    {
        message = "Not a Quillmere preset.";
        return false;
    }

    // Read as 64 bits so that a huge number such as 4294967297 cannot wrap round to 1 and pass. A
    // missing attribute counts as 0 and is refused; the narrowing further down is harmless because
    // only 1 to currentFormat gets there.
    const auto format = root.hasAttribute ("format") ? root.getStringAttribute ("format").getLargeIntValue() : 0;
    if (format < 1)
    {
        message = "The preset has no valid format version.";
        return false;
    }
    if (format > currentFormat)
    {
        message = "The preset was saved by a newer version of the plugin (format " + juce::String (format) + ").";
        return false;
    }
    record.format = static_cast<int> (format);

    record.product = root.getStringAttribute ("product");
    record.productName = root.getStringAttribute ("productName");
    record.pluginVersion = root.getStringAttribute ("pluginVersion");
    if (record.product != expectation.product)
    {
        const auto owner = record.productName.isNotEmpty() ? record.productName
                         : record.product.isNotEmpty()     ? record.product
                                                           : juce::String ("another product");
        message = "This preset belongs to " + owner + ", not this plugin.";
        return false;
    }

    const auto* info = childNamed (root, "Info");
    if (info == nullptr)
    {
        message = "The preset has no name or category (Info missing).";
        return false;
    }

    // The five texts are matched by position, so their order must follow the members of
    // PresetInfo; a swap would still compile.
    record.info = cleanPresetInfo ({ info->getStringAttribute ("name"), info->getStringAttribute ("category"),
                                     info->getStringAttribute ("description"), info->getStringAttribute ("intendedUse"),
                                     info->getStringAttribute ("author") });
    // Tested after cleaning, so a name made only of spaces or control characters is refused too.
    // An empty category is accepted.
    if (record.info.name.isEmpty())
    {
        message = "The preset has no name.";
        return false;
    }

    const auto* parameters = childNamed (root, "Parameters");
    if (parameters == nullptr)
    {
        message = "The preset contains no parameters.";
        return false;
    }

    int counted = 0;
    for (auto* param : parameters->getChildIterator())
    {
        if (! param->getTagName().equalsIgnoreCase ("Param"))
            continue;

        const auto id = param->getStringAttribute ("id");
        // This comes before the lookup, so a missing value refuses the preset even for an unknown
        // id, whereas an unknown id with an unreadable value is merely skipped.
        if (! param->hasAttribute ("value"))
        {
            message = "Parameter '" + id + "' has no value.";
            return false;
        }

        // Unknown or filtered ids are skipped rather than refused, so a preset with a different
        // parameter set can still load. An empty accept function lets every known id through.
        auto* target = findParameter (expectation.processor, id);
        if (target == nullptr || (expectation.accept && ! expectation.accept (id)))
            continue;

        // Text without a number converts to 0, so the digit test is what tells "abc" from a real
        // "0".
        const auto text = param->getStringAttribute ("value").trim();
        const double value = text.getDoubleValue();
        if (! text.containsAnyOf ("0123456789") || ! std::isfinite (value))
        {
            message = "Parameter '" + id + "' has an invalid value.";
            return false;
        }

        // A value a hair outside the range is rounding in another writer, not damage.
        const auto& range = target->getNormalisableRange();
        // For a range of 0 to 10 the tolerance is 0.001: 10.0005 is accepted and stored as 10,
        // while 10.002 is refused.
        const double low = range.start;
        const double high = range.end;
        const double tolerance = (high - low) * 0.0001;
        if (value < low - tolerance || value > high + tolerance)
        {
            message = "Parameter '" + id + "' is out of range (" + text + ").";
            return false;
        }

        // A repeated id overwrites the earlier value, so the last one counts.
        record.parameters[id] = static_cast<float> (juce::jlimit (low, high, value));
        ++counted;
    }

    if (counted == 0)
    {
        message = "The preset contains no parameter of this plugin.";
        return false;
    }

    // Both trees are valid even when their elements are missing, so validateExtras can be handed
    // an empty tree.
    record.extras = childTree (root, "Extras");
    record.resources = childTree (root, "Resources");

    if (expectation.validateExtras)
    {
        juce::String refusal;
        if (! expectation.validateExtras (record.extras, refusal))
        {
            message = refusal.isNotEmpty() ? refusal : juce::String ("The preset's module state is invalid.");
            return false;
        }
    }

    out = std::move (record);
    return true;
}

bool readPresetFile (const juce::File& file, const Expectation& expectation,
                     PresetData& out, juce::String& message)
{
    // Parsed from text: a document without an input source cannot pull in other files
    // through external entities.
    juce::String text;
    // Only the ok case goes on to the parse. There is no default, so a new XmlLoad value needs its
    // own case or it would reach the parser as well.
    switch (loadXmlText (file, maxPresetFileBytes, text))
    {
        case XmlLoad::ok:
            break;
        case XmlLoad::missing:
            message = "File not found: " + file.getFullPathName();
            return false;
        case XmlLoad::notRegular:
            // A folder is no file; a pipe or device might never end, so it is not read.
            message = file.isDirectory() ? "File not found: " + file.getFullPathName()
                                         : "Not a regular file (a pipe or device is never read): "
                                               + file.getFullPathName();
            return false;
        case XmlLoad::tooLarge:
            message = "The file is too large to be a preset.";
            return false;
        case XmlLoad::unreadable:
            message = "Cannot read " + file.getFullPathName();
            return false;
        case XmlLoad::tooDeep:
            message = "The file is damaged or not a preset (elements nested more than "
                      + juce::String (maxXmlDepth) + " levels deep).";
            return false;
        case XmlLoad::malformed:
            message = "The file is damaged or not a preset (the text is not well-formed).";
            return false;
    }
    juce::XmlDocument document (text);
    const auto root = document.getDocumentElement();
    if (root == nullptr)
    {
        // The parser's error may span several lines; only the first goes into the message.
        const auto error = document.getLastParseError();
        message = error.isNotEmpty()
                      ? "The file is damaged or not a preset (" + juce::StringArray::fromLines (error)[0] + ")."
                      : juce::String ("The file is empty or not a preset.");
        return false;
    }

    return parsePreset (*root, expectation, out, message);
}

// Carriage returns are dropped here as well as in the file writer, so the size measured by
// fitsTheReader is the size written.
juce::String presetFileText (const PresetData& data)
{
    // One line without indentation: an indented text grows with the square of the
    // nesting, and would no longer read back as a preset once past the size limit.
    return buildPresetXml (data)->toString (juce::XmlElement::TextFormat().singleLine()).removeCharacters ("\r");
}

namespace
{
// What is written must read back: no file larger than the reader takes.
bool fitsTheReader (const juce::String& text, juce::String& message)
{
    // Counted in UTF-8 bytes, as a character can take up to four. A text of exactly the limit
    // passes, matching the reader.
    if (static_cast<juce::int64> (text.getNumBytesAsUTF8()) <= maxPresetFileBytes)
        return true;
    message = "The preset is too large to save.";
    return false;
}
} // namespace

bool writePresetFile (const juce::File& file, const PresetData& data, juce::String& message)
{
    // The text is built once, so what is measured is what is written. One that is too large stops
    // here, before the target file is touched.
    const auto text = presetFileText (data);
    return fitsTheReader (text, message) && writeTextFile (file, text, message);
}

bool writeNewPresetFile (const std::function<juce::File (int)>& candidate, const PresetData& data,
                         juce::File& written, juce::String& message)
{
    // When the text is too large, no candidate is tried and `written` keeps its value.
    const auto text = presetFileText (data);
    return fitsTheReader (text, message) && writeNewTextFile (candidate, text, written, message);
}
} // namespace tvn::presets
