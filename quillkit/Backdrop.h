#pragma once

#include "quillkit/QuillmereBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>

namespace tvn::quill
{
// What a large view shows under its live content: the window's artwork behind it
// and the view's own static layers (frame, grid, labels), composited once into an
// opaque image at the display's pixel scale. Each paint copies that image into a
// frame image, lets the view draw its live content into the frame (with direct
// access to its pixels for the drawing that needs it) and blits the frame. The
// view is declared opaque, so the artwork under it is not painted as well.
//
// The image is made again when the view's size, its place over the artwork, the
// pixel scale, the artwork or the view's content key changes, and let go while
// the view is hidden. Only the artwork is taken as what lies behind: the view must
// sit directly over the background. A view that is not over a QuillmereBackground
// (rendered on its own, in a test) stays transparent and paints both layers
// straight into its graphics context.
class Backdrop : private juce::ComponentListener
{
public:
    // Where the live content goes: a graphics context in the view's coordinates and,
    // when the frame is an image, its pixels and the map from the view's
    // coordinates to them (pixels is null otherwise).
    struct Frame
    {
        juce::Graphics& graphics;
        juce::Image::BitmapData* pixels = nullptr;
        juce::AffineTransform toPixels;
    };

    using Painter = std::function<void (juce::Graphics&)>;
    using LivePainter = std::function<void (Frame&)>;

    // Follows the view's parents from now on; the view must outlive the backdrop
    // (make it a member of the view).
    explicit Backdrop (juce::Component& view);
    ~Backdrop() override;

    // Paints the view into g, its graphics context: the static layers (cached when
    // the view is over the artwork), then the live ones. The content key names what
    // the static layers show; a new key makes a new image.
    void paint (juce::Graphics& g, const Painter& staticLayers, const LivePainter& liveLayers,
                juce::int64 contentKey = 0);

    // The same for a view whose two layers are its own const member functions.
    template <typename View>
    void paint (juce::Graphics& g, const View& owner, void (View::*staticLayers) (juce::Graphics&) const,
                void (View::*liveLayers) (Frame&) const, juce::int64 contentKey = 0)
    {
        paint (
            g, [&] (juce::Graphics& under) { (owner.*staticLayers) (under); },
            [&] (Frame& drawn) { (owner.*liveLayers) (drawn); }, contentKey);
    }

    // A content key from the values the static layers are drawn from (their bit
    // patterns hashed: equal values give equal keys).
    static juce::int64 keyOf (std::initializer_list<double> values) noexcept;

    bool isOverArtwork() const noexcept { return background.getComponent() != nullptr; }
    // How many times the static image was made, and whether one is held now
    // (diagnostics for tests).
    int renderCount() const noexcept { return renders; }
    bool holdsImage() const noexcept { return image.isValid(); }

    // Whether views placed from now on use the cache; tests switch it off to render
    // the plain way for comparison. Message thread only.
    static void setCachingEnabled (bool enabled) noexcept;
    static bool isCachingEnabled() noexcept;

private:
    struct Key
    {
        int artwork = -1;             // the background's render count
        juce::Rectangle<int> bounds;  // the view's, in the background's coordinates
        float scale = 0.0f;
        juce::int64 content = 0;
        bool operator== (const Key& other) const noexcept
        {
            return artwork == other.artwork && bounds == other.bounds && scale == other.scale
                   && content == other.content;
        }
    };

    void componentParentHierarchyChanged (juce::Component&) override { attach(); }
    void componentVisibilityChanged (juce::Component&) override;

    void attach();
    void release();
    void render (const Key& key, QuillmereBackground& behind, const Painter& staticLayers);

    juce::Component& view;
    juce::Component::SafePointer<QuillmereBackground> background;
    juce::Image image, frame;               // the static layers, and a frame drawn over a copy of them
    juce::AffineTransform toPixels;         // from the view's coordinates to the images' pixels
    Key cached;
    int renders = 0;
};
} // namespace tvn::quill
