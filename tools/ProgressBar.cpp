/*
 * Draws a text progress bar by rewriting one terminal line with a carriage return. The drawn flag
 * links update and finish: it lets the first draw skip the throttle and tells finish whether there
 * is a line to blank.
 */
#include "tools/ProgressBar.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <unistd.h>

namespace lirra::tools
{
namespace
{
constexpr int barWidth = 40;
constexpr std::uint32_t redrawMs = 100;
} // namespace

ProgressBar::ProgressBar (std::FILE* target, double delaySeconds)
    : stream (target),
      enabled (target != nullptr && ::isatty (::fileno (target)) == 1),
      delayMs (delaySeconds * 1000.0),
      startMs (juce::Time::getMillisecondCounter())
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update (double fraction)
{
    if (! enabled)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    // The unsigned difference stays right when the millisecond counter wraps round to zero.
    if (static_cast<double> (now - startMs) < delayMs)
        return;

    const int percent = static_cast<int> (std::clamp (fraction, 0.0, 1.0) * 100.0);
    if (drawn && (percent == lastPercent || now - lastDrawMs < redrawMs))
        return;

    // Integer division rounds down: 37 percent fills 14 of 40 cells.
    const int filled = percent * barWidth / 100;
    char bar[barWidth + 1];
    for (int i = 0; i < barWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[barWidth] = '\0';

    std::fprintf (stream, "\r[%s] %3d %%", bar, percent);
    std::fflush (stream);
    drawn = true;
    lastPercent = percent;
    lastDrawMs = now;
}

void ProgressBar::finish()
{
    // A drawn line takes barWidth + 8 = 48 columns, which the blanking must cover.
    if (! drawn)
        return;

    // Blank the bar and return to the line start, so the summary prints clean.
    std::fprintf (stream, "\r%*s\r", barWidth + 8, "");
    std::fflush (stream);
    drawn = false;
}
} // namespace lirra::tools
