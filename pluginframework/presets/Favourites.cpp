/*
 * Keeps the favourite keys as attributes in a small XML file and reads them back in order.
 */
#include "pluginframework/presets/Favourites.h"

#include "pluginframework/XmlText.h"
#include "pluginframework/presets/PresetFiles.h"

namespace tvn::presets
{
juce::StringArray readFavourites (const juce::File& file)
{
    juce::StringArray keys;
    juce::String text;
    // A refused file gives the same empty list as one without favourites, so callers cannot tell
    // them apart.
    if (loadXmlText (file, maxFavouritesFileBytes, text) != XmlLoad::ok)
        return keys;

    juce::XmlDocument document (text);
    const auto root = document.getDocumentElement();
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("Favourites"))
        return keys;

    // Repeated keys collapse to their first position: a, b, a reads as a, b.
    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("Favourite"))
            keys.addIfNotAlreadyThere (child->getStringAttribute ("key"));

    return keys;
}

// Replaces the whole file, so keys missing from the list are lost.
bool writeFavourites (const juce::File& file, const juce::String& productId,
                      const juce::StringArray& keys, juce::String& message)
{
    juce::XmlElement root ("Favourites");
    root.setAttribute ("product", productId);
    for (const auto& key : keys)
        root.createNewChildElement ("Favourite")->setAttribute ("key", key);

    return writeTextFile (file, root.toString(), message);
}
} // namespace tvn::presets
