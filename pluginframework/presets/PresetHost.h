#pragma once

namespace tvn::presets
{
class PresetManager;

// Lets the editor find the processor's preset manager without knowing the product.
class PresetHost
{
public:
    virtual ~PresetHost() = default;

    // The processor's preset manager, or null before it exists.
    virtual PresetManager* presetManager() noexcept = 0;
};
} // namespace tvn::presets
