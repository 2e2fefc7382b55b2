// Reads arbitrary bytes as the library's "favourites.xml": the list read holds each
// key once, and writing it and reading it back gives the same list.

#include "FuzzSupport.h"

#include "pluginframework/presets/Favourites.h"

#include <cstddef>
#include <cstdint>

namespace
{
lirra::fuzz::ScratchFolder& scratch()
{
    static lirra::fuzz::ScratchFolder folder;
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using lirra::fuzz::require;
    const auto file = scratch().get().getChildFile (tvn::presets::favouritesFileName);
    require (file.replaceWithData (data, size), "the scratch file is written");

    const auto keys = tvn::presets::readFavourites (file);
    for (int i = 0; i < keys.size(); ++i)
        require (keys.indexOf (keys[i]) == i, "each favourite is listed once");

    juce::String message;
    require (tvn::presets::writeFavourites (file, "com.quillmere.lirra", keys, message), "favourites write");
    require (tvn::presets::readFavourites (file) == keys, "favourites read back unchanged");
    return 0;
}
