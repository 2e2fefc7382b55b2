/*
 * Turns an analysed capture into drawing data: frame levels and sibilant events on one time axis.
 */
#include "learn/LearnTimeline.h"

#include "learn/FrameMarks.h"

namespace lirra::learn
{
LearnTimeline makeLearnTimeline (const FrameAnalyser& analyser)
{
    LearnTimeline t;
    const double rate = analyser.getSampleRate();
    // Written as a negation so that a NaN rate also gives the empty timeline.
    if (! (rate > 0.0) || analyser.getNumFrames() == 0)
        return t;
    t.hopSeconds = analyser.getHop() / rate;
    for (const auto& f : analyser.getFrames())
        t.levelsDb.push_back (f.levelDb);

    FrameMarks marks;
    if (markFrames (analyser.getFrames(), marks, brightFloorDb (analyser)))
        t.sibilants = sibilantEvents (marks, t.hopSeconds);
    return t;
}
} // namespace lirra::learn
