#pragma once

#include <vector>

namespace lirra::ui
{
// A fixed-length ring of floats for the scrolling views. push writes at the
// write index and advances it; entry 0 is the oldest, entry size() - 1 the newest.
// Any float is kept as given (NaN and infinities too); the views decide how to
// draw it. Memory is taken once, at construction.
class History
{
public:
    // A length below 1 is taken as 1.
    History (int length, float fill);

    void push (float value) noexcept;
    void fill (float value) noexcept;

    int size() const noexcept { return static_cast<int> (values.size()); }
    int writeIndex() const noexcept { return write; }

    // Entry i counted from the oldest (i taken modulo the size).
    float operator[] (int i) const noexcept;
    float oldest() const noexcept { return (*this)[0]; }
    float newest() const noexcept { return (*this)[size() - 1]; }

private:
    std::vector<float> values;
    int write = 0;
};
} // namespace lirra::ui
