#pragma once

namespace lirra::ui
{
// Paces the repaints of a moving layer (spectra, a scrolling history, a falling
// cut) to one every few timer ticks. Such content moves by small steps all the
// time; at 15 frames a second the eye follows it as at 30, for half the painting.
// Whatever else a view shows still repaints on the tick it changes, and that
// repaint draws the moving layer fresh too.
class RepaintPacer
{
public:
    // Ticks of the 33 ms timer per repaint of a moving layer: 15 frames a second.
    static constexpr int movingLayerTicks = 2;

    explicit constexpr RepaintPacer (int ticksPerRepaint = movingLayerTicks) noexcept
        : interval (ticksPerRepaint < 1 ? 1 : ticksPerRepaint), since (interval)
    {
    }

    // A tick on which the moving layer changed: whether it is due for a repaint
    // (the first change after a rest always is).
    bool moved() noexcept
    {
        if (++since < interval)
            return false;
        since = 0;
        return true;
    }

    // Whether a change on the next tick would be due (what moved() would answer).
    bool dueNext() const noexcept { return since + 1 >= interval; }

    // A tick on which nothing moved.
    void rested() noexcept
    {
        if (since < interval)
            ++since;
    }

    // The view was repainted for another reason: the moving layer is drawn with it.
    void repainted() noexcept { since = 0; }

    int ticksPerRepaint() const noexcept { return interval; }

private:
    int interval;
    int since;  // ticks since the last repaint, up to the interval
};
} // namespace lirra::ui
