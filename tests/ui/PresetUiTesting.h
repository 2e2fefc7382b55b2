#pragma once

// The preset bar and browser on the product's real preset manager with its library in
// a scratch folder, hosted where the editor places them, with a file chooser the test
// answers.

#include "presets/PresetTestSupport.h"
#include "support/GuiTesting.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

#include <optional>

namespace lirra::testing
{
// A file chooser that remembers the request and waits for the test's answer.
class ScriptedChooser : public tvn::quill::PresetFileChooser
{
public:
    struct Request
    {
        bool save = false;
        juce::String title;
        juce::File start;
        juce::String pattern;
        Callback callback;
    };

    explicit ScriptedChooser (std::optional<Request>& slot) : pending (slot) {}

    void chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& pattern,
                           Callback callback) override
    {
        pending = Request { false, title, start, pattern, std::move (callback) };
    }

    void chooseFileToSave (const juce::String& title, const juce::File& proposed, const juce::String& pattern,
                           Callback callback) override
    {
        pending = Request { true, title, proposed, pattern, std::move (callback) };
    }

private:
    std::optional<Request>& pending;
};

// Stands in for the editor: the look and feel, the bar at (604, 38, 186, 42) and the
// browser at (14, 82, 996, 484) of a 1024 x 600 canvas.
class PresetUiHost : public juce::Component
{
public:
    explicit PresetUiHost (tvn::presets::PresetManager& manager) : ui (manager)
    {
        setLookAndFeel (&look);
        ui.addTo (*this);
        ui.bar().setBounds (604, 38, 186, 42);
        ui.browser().setBounds (14, 82, 996, 484);
        setSize (1024, 600);
    }

    ~PresetUiHost() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (tvn::quill::palette::background); }

    tvn::quill::QuillmereLookAndFeel look; // outlives the children
    tvn::quill::QuillmerePresetUi ui;
};

class PresetUiTest : public ProductLibraryTest
{
protected:
    using Button = tvn::quill::QuillmerePresetBrowser::Button;
    using Mode = tvn::quill::BrowserMode;
    using Scope = tvn::presets::PresetManager::Scope;

    void SetUp() override
    {
        ProductLibraryTest::SetUp();
        host = std::make_unique<PresetUiHost> (manager());
        browser().setFileChooser (std::make_unique<ScriptedChooser> (request));
    }

    void TearDown() override
    {
        // Nothing the bar or browser does may leave a modal window behind.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        host.reset();
    }

    tvn::quill::QuillmerePresetUi& ui() { return host->ui; }
    tvn::quill::QuillmerePresetBar& bar() { return host->ui.bar(); }
    tvn::quill::QuillmerePresetBrowser& browser() { return host->ui.browser(); }
    tvn::quill::PresetFilter& view() { return host->ui.view(); }

    // Text fields deliver Enter, Escape and text changes as posted messages.
    static void pump (int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    void click (Button which)
    {
        auto& b = browser().button (which);
        test::clickAt (b, b.getLocalBounds().toFloat().getCentre());
    }

    void type (juce::TextEditor& field, const juce::String& text)
    {
        field.setText (text, true);
        pump();
    }

    void press (juce::Component& target, int keyCode)
    {
        target.keyPressed (juce::KeyPress (keyCode));
        pump();
    }

    juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (const int i : browser().listedIndices())
            names.add (manager().entries()[static_cast<size_t> (i)].info.name);
        return names;
    }

    int rowOf (const juce::String& name) { return listedNames().indexOf (name); }

    juce::Component& rowComponent (int row)
    {
        auto& list = browser().presetListBox();
        list.scrollToEnsureRowIsOnscreen (row);
        auto* component = list.getComponentForRowNumber (row);
        EXPECT_NE (component, nullptr) << "row " << row;
        static juce::Component none;
        return component != nullptr ? *component : none;
    }

    // A press at x on the row, as the list's own mouse handling would see it.
    void pressRow (int row, float x = 100.0f, int clicks = 1)
    {
        auto& r = rowComponent (row);
        r.mouseDown (test::mouseEventAt (r, { x, 12.0f }, clicks));
        r.mouseUp (test::mouseEventAt (r, { x, 12.0f }, clicks, juce::ModifierKeys()));
    }

    void doubleClickRow (int row, float x = 100.0f)
    {
        pressRow (row, x, 1);
        auto& r = rowComponent (row);
        r.mouseDown (test::mouseEventAt (r, { x, 12.0f }, 2));
        r.mouseDoubleClick (test::mouseEventAt (r, { x, 12.0f }, 2));
        r.mouseUp (test::mouseEventAt (r, { x, 12.0f }, 2, juce::ModifierKeys()));
    }

    void pressRow (const juce::String& name, float x = 100.0f)
    {
        const int row = rowOf (name);
        ASSERT_GE (row, 0) << name.toStdString();
        pressRow (row, x);
    }

    juce::String keyOfName (const juce::String& name)
    {
        for (const auto& entry : manager().entries())
            if (entry.info.name == name)
                return entry.key;
        return {};
    }

    juce::File fileOf (const juce::String& name)
    {
        return scratch.get().getChildFile (tvn::presets::presetFileNameFor (name) + tvn::presets::presetExtension);
    }

    // A user preset with a category and description, as the library holds them.
    juce::String addUserPreset (const juce::String& name, const juce::String& category,
                                std::map<juce::String, float> values = { { "cpThresh", -24.0f } },
                                const juce::String& description = {})
    {
        tvn::presets::PresetData data;
        data.info.name = name;
        data.info.category = category;
        data.info.description = description;
        data.parameters = std::move (values);
        data.extras = juce::ValueTree ("Extras");
        writeStampedPreset (manager(), fileOf (name), std::move (data));
        manager().rescan();
        return tvn::presets::userKeyPrefix + fileOf (name).getFileName();
    }

    // Answers the open file request; an empty file cancels.
    void answerChooser (const juce::File& file)
    {
        ASSERT_TRUE (request.has_value());
        auto callback = std::move (request->callback);
        request.reset();
        callback (file);
    }

    std::optional<ScriptedChooser::Request> request;
    std::unique_ptr<PresetUiHost> host;
};
} // namespace lirra::testing
