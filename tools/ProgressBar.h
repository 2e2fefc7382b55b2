#pragma once

#include <cstdint>
#include <cstdio>

namespace lirra::tools
{
// A one-line progress bar for long runs. It stays silent for the first second (short
// runs print nothing) and whenever its stream is not a terminal, so piped or logged
// standard error never fills with carriage returns.
class ProgressBar
{
public:
    // A null stream disables the bar.
    explicit ProgressBar (std::FILE* stream, double delaySeconds = 1.0);
    ~ProgressBar();

    // fraction in 0..1; redraws at most ten times a second.
    void update (double fraction);
    // Clears the line if anything was drawn.
    void finish();

    bool isEnabled() const noexcept { return enabled; }

private:
    std::FILE* stream;
    bool enabled;
    double delayMs;
    std::uint32_t startMs;
    std::uint32_t lastDrawMs = 0;
    bool drawn = false;
    int lastPercent = -1;
};
} // namespace lirra::tools
