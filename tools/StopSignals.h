#pragma once

#include <juce_core/juce_core.h>

#include <csignal>

namespace lirra::tools
{
// Handles SIGINT, SIGTERM, SIGHUP and SIGQUIT. The first stop sets `flag`, which the
// commands poll to stop cleanly: no output written, no temporary file left. The
// same stop sent twice within a second (as `timeout` signals its child and then
// the child's group) is one stop. A stop at least a second after the first one,
// which has not got through, removes the temporary file being written and ends
// the process at once. A closed output pipe is no stop: SIGPIPE is ignored and
// the write fails instead.
void installStopHandlers (volatile std::sig_atomic_t& flag);

// While set, the first stop ends the process at once (exit 130, "stopped; nothing was
// written"): before a command has opened its output there is nothing to clean up,
// and a blocking call (opening a pipe, a stalled network folder) restarts after the
// handler returns, so a flag would never be seen. Set for the start of a command;
// cleared once an output file exists or a command enters a loop that polls the flag.
void setStopEndsAtOnce (bool atOnce);

// The temporary file being written, for a forced stop to remove; one at a time.
void setPendingTemporary (const juce::File& file);
void clearPendingTemporary();
} // namespace lirra::tools
