#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tvn
{
// Removes every child of the type (a restored tree may carry more than one) and
// returns where the first one stood, or -1 when there was none, so a replacement can
// take its place.
inline int removeChildrenNamed (juce::ValueTree& tree, const juce::Identifier& type)
{
    int first = -1;
    for (auto child = tree.getChildWithName (type); child.isValid(); child = tree.getChildWithName (type))
    {
        if (first < 0)
            first = tree.indexOf (child);
        tree.removeChild (child, nullptr);
    }
    return first;
}
} // namespace tvn
