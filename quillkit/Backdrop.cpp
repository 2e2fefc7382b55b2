#include "quillkit/Backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tvn::quill
{
namespace
{
bool cachingEnabled = true;

// The background among the children of the view's ancestors, nearest first, found
// through components without transforms only, so that the view's place over the
// artwork is a plain offset.
QuillmereBackground* findArtworkBehind (const juce::Component& view)
{
    if (view.isTransformed())
        return nullptr;
    for (auto* ancestor = view.getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
    {
        for (auto* child : ancestor->getChildren())
            if (auto* artwork = dynamic_cast<QuillmereBackground*> (child); artwork != nullptr && ! artwork->isTransformed())
                return artwork;
        if (ancestor->isTransformed())
            return nullptr;
    }
    return nullptr;
}

// The image's pixels per logical point: the context's, within a sane range.
float imageScale (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    return std::isfinite (scale) && scale > 0.0f ? std::clamp (scale, 0.25f, 8.0f) : 1.0f;
}
} // namespace

Backdrop::Backdrop (juce::Component& v) : view (v)
{
    view.addComponentListener (this);
    attach();
}

Backdrop::~Backdrop()
{
    view.removeComponentListener (this);
}

juce::int64 Backdrop::keyOf (std::initializer_list<double> values) noexcept
{
    // FNV-1a over the bytes of every value.
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto value : values)
    {
        std::uint64_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        for (int i = 0; i < 8; ++i, bits >>= 8)
            hash = (hash ^ (bits & 0xffu)) * 1099511628211ull;
    }
    return static_cast<juce::int64> (hash);
}

void Backdrop::setCachingEnabled (bool enabled) noexcept { cachingEnabled = enabled; }
bool Backdrop::isCachingEnabled() noexcept { return cachingEnabled; }

void Backdrop::attach()
{
    auto* found = cachingEnabled ? findArtworkBehind (view) : nullptr;
    if (found != background.getComponent())
        release();
    background = found;
    view.setOpaque (found != nullptr);
}

void Backdrop::componentVisibilityChanged (juce::Component&)
{
    if (! view.isVisible())
        release();
}

void Backdrop::release()
{
    image = {};
    frame = {};
    cached = {};
}

void Backdrop::paint (juce::Graphics& g, const Painter& staticLayers, const LivePainter& liveLayers,
                      juce::int64 contentKey)
{
    auto* behind = background.getComponent();
    if (behind == nullptr)
    {
        staticLayers (g);
        Frame direct { g, nullptr, {} };
        liveLayers (direct);
        return;
    }

    Key key;
    key.scale = imageScale (g);
    behind->artwork (key.scale);  // rendered first if it is not cached at this scale
    key.artwork = behind->renderCount();
    key.bounds = behind->getLocalArea (&view, view.getLocalBounds());
    key.content = contentKey;
    if (image.isNull() || ! (key == cached))
        render (key, *behind, staticLayers);

    // Only the part being repainted is copied and drawn.
    const auto dirty = g.getClipBounds().toFloat().transformedBy (toPixels).getSmallestIntegerContainer().getIntersection (
        image.getBounds());
    if (dirty.isEmpty())
        return;
    if (frame.isNull())
        frame = juce::Image (juce::Image::RGB, image.getWidth(), image.getHeight(), false, juce::SoftwareImageType());
    {
        const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (frame, juce::Image::BitmapData::writeOnly);
        for (int y = dirty.getY(); y < dirty.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (dirty.getX(), y), from.getPixelPointer (dirty.getX(), y),
                         static_cast<size_t> (dirty.getWidth() * from.pixelStride));
    }
    {
        juce::Graphics live (frame);
        live.reduceClipRegion (dirty);
        live.addTransform (toPixels);
        juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
        Frame drawn { live, &pixels, toPixels };
        liveLayers (drawn);
    }

    // One image pixel per device pixel: with the scales cancelling, the renderer
    // copies the image instead of resampling it.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (frame, toPixels.inverted());
}

void Backdrop::render (const Key& key, QuillmereBackground& behind, const Painter& staticLayers)
{
    // The image covers the device pixels the view touches, on the artwork's pixel
    // grid: a view at a fractional device position keeps its fraction inside the
    // image, so the image itself lands on whole pixels.
    const auto scale = key.scale;
    const auto origin = key.bounds.getPosition().toFloat() * scale;
    const auto end = key.bounds.getBottomRight().toFloat() * scale;
    const juce::Point<float> first (std::floor (origin.x), std::floor (origin.y));
    const auto width = std::max (1, static_cast<int> (std::ceil (end.x) - first.x));
    const auto height = std::max (1, static_cast<int> (std::ceil (end.y) - first.y));

    image = juce::Image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    frame = {};
    toPixels = juce::AffineTransform::scale (scale).translated (origin - first);

    juce::Graphics g (image);
    {
        // The artwork as the background draws it: stretched over its bounds.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale (scale).translated (-first));
        g.drawImage (behind.artwork (scale), behind.getLocalBounds().toFloat());
    }
    g.addTransform (toPixels);
    staticLayers (g);

    cached = key;
    ++renders;
}
} // namespace tvn::quill
