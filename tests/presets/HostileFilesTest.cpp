// Preset files, favourites and library folders made to hurt: pipes and devices where
// files should be, text nested far deeper than any preset. Each is refused with a
// message, at once, and leaves the library as it was.

#include "PresetTestSupport.h"

#include "framework/XmlText.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace tvn::presets;
using namespace lirra::testing;

namespace
{
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

void makeFifo (const juce::File& file)
{
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << file.getFullPathName();
}

// Runs the call on a thread of its own and fails, rather than hangs, when it blocks on
// one of the pipes: opening their other ends then lets it go.
template <typename Result>
Result withDeadline (std::function<Result()> call, const juce::Array<juce::File>& pipes)
{
    auto running = std::async (std::launch::async, std::move (call));
    if (running.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
    {
        ADD_FAILURE() << "blocked on a pipe";
        for (const auto& pipe : pipes)
            if (const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);
    }
    return running.get();
}

juce::String nestedExtras (int levels)
{
    std::string open, close;
    for (int i = 0; i < levels; ++i)
    {
        open += "<Node a=\"" + std::to_string (i) + "\">";
        close += "</Node>";
    }
    return juce::String ("<Extras>" + open + close + "</Extras>");
}

juce::String presetText (const juce::String& name, const juce::String& inside = {})
{
    return "<QuillmerePreset format=\"1\" product=\"com.quillmere.lirra\" productName=\"Quillmere Lirra\" pluginVersion=\"1.0.0\">"
           "<Info name=\"" + name + "\" category=\"User\"/><Parameters><Param id=\"cpThresh\" value=\"-20\"/></Parameters>"
         + inside + "</QuillmerePreset>";
}

class HostileFilesTest : public ProductLibraryTest
{
protected:
    ScratchFolder elsewhere;
};
} // namespace

TEST_F (HostileFilesTest, PipesDevicesAndDeepTextAreRefusedAsPresetsWithAMessage)
{
    const auto fifo = elsewhere.child ("pipe.qmpreset");
    makeFifo (fifo);
    const auto linkToZero = elsewhere.child ("zero.qmpreset");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToZero, true));
    const auto deep = elsewhere.child ("deep.qmpreset");
    ASSERT_TRUE (deep.replaceWithText (presetText ("Deep", nestedExtras (50000))));
    const auto doctype = elsewhere.child ("doctype.qmpreset");
    ASSERT_TRUE (doctype.replaceWithText ("<!DOCTYPE x [<!ENTITY e \"<a>\">]>" + presetText ("Typed")));

    const auto notRegular = [] (const juce::File& f) { return "Not a regular file (a pipe or device is never read): " + f.getFullPathName(); };
    const juce::String tooDeep = "The file is damaged or not a preset (elements nested more than 64 levels deep).";
    struct Case { const char* what; juce::File file; juce::String message; };
    for (const auto& c : { Case { "a pipe", fifo, notRegular (fifo) },
                           Case { "a device", juce::File ("/dev/zero"), notRegular (juce::File ("/dev/zero")) },
                           Case { "a link to a device", linkToZero, notRegular (linkToZero) },
                           Case { "fifty thousand levels", deep, tooDeep },
                           Case { "a document type", doctype, "The file is damaged or not a preset (the text is not well-formed)." } })
    {
        const auto started = std::chrono::steady_clock::now();
        const auto r = withDeadline<PresetResult> ([&] { return manager().importPreset (c.file); }, { fifo });
        EXPECT_EQ (r.code, ResultCode::invalidInput) << c.what;
        EXPECT_EQ (r.message, c.message) << c.what;
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(), 1.0) << c.what;
    }
    EXPECT_TRUE (namesIn (scratch.get()).isEmpty()) << namesIn (scratch.get()).joinIntoString (", ");
}

// Every rescan read them, so the browser hung or the host crashed each time it opened.
TEST_F (HostileFilesTest, ALibraryHoldingPipesAndDeepFilesStillLists)
{
    makeFifo (scratch.child ("pipe.qmpreset"));
    makeFifo (scratch.child (favouritesFileName));
    ASSERT_TRUE (scratch.child ("deep.qmpreset").replaceWithText (presetText ("Deep", nestedExtras (30000))));
    ASSERT_TRUE (scratch.child ("kept.qmpreset").replaceWithText (presetText ("Kept")));

    const auto count = withDeadline<size_t> ([&]
    {
        manager().rescan();
        return manager().entries().size();
    }, { scratch.child ("pipe.qmpreset"), scratch.child (favouritesFileName) });
    EXPECT_EQ (count, static_cast<size_t> (manager().factoryCount() + 1));
    EXPECT_NE (manager().findEntry (userKeyPrefix + juce::String ("kept.qmpreset")), nullptr);
    EXPECT_TRUE (manager().favourites().isEmpty());

    // Deeply nested favourites are ignored as damaged ones are.
    ASSERT_TRUE (scratch.child (favouritesFileName).deleteFile());
    std::string favourites = "<Favourites product=\"com.quillmere.lirra\"><Favourite key=\"user:kept.qmpreset\"/>";
    for (int i = 0; i < 30000; ++i)
        favourites += "<F>";
    ASSERT_TRUE (scratch.child (favouritesFileName).replaceWithText (juce::String (favourites)));
    EXPECT_TRUE (readFavourites (scratch.child (favouritesFileName)).isEmpty());
}

// Indented text grew with the square of the nesting: a 70 KB import wrote 200 MB that
// the library then refused to read.
TEST_F (HostileFilesTest, WrittenPresetTextGrowsOnlyWithWhatItHolds)
{
    const auto source = elsewhere.child ("nested.qmpreset");
    ASSERT_TRUE (source.replaceWithText (presetText ("Nested", nestedExtras (tvn::maxXmlDepth - 3))));
    const auto r = manager().importPreset (source);
    ASSERT_TRUE (r.ok()) << r.message;

    const auto written = scratch.child ("Nested.qmpreset");
    const auto text = written.loadFileAsString();
    EXPECT_FALSE (text.contains ("\n  ")) << "indented";
    EXPECT_LT (written.getSize(), source.getSize() + 1024);
    EXPECT_NE (manager().findEntry (r.key), nullptr);
}
