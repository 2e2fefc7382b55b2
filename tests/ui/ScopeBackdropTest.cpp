// The input scope over the window's artwork looks the same cached and plain, within
// the anti-aliasing of its glowing curves.
#include "support/GuiTesting.h"
#include "ui/InputScope.h"
#include "quillkit/BackdropTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using lirra::test::BackdropScene;
using lirra::test::compareImages;

// Values depend on the index alone, so two scopes filled here hold equal histories and can be
// compared. Peaks stay within -52 to -8 dB and RMS levels within -50 to -26 dB, so the curves keep
// moving without being clipped at 0 or -60 dB.
void fillScope (lirra::ui::InputScope& scope)
{
    for (int i = 0; i < lirra::ui::InputScope::historyLength; ++i)
    {
        const auto t = static_cast<float> (i);
        scope.peakHistory().push (-30.0f + 22.0f * std::sin (0.9f * t) * std::cos (0.23f * t));
        scope.rmsHistory().push (-38.0f + 12.0f * std::sin (0.31f * t));
    }
}
} // namespace

TEST (Backdrop, TheInputScopeLooksTheSameCachedAndPlain)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        BackdropScene<lirra::ui::InputScope> cachedScope (true), plainScope (false);
        fillScope (*cachedScope.view);
        fillScope (*plainScope.view);
        const auto cachedImage = lirra::test::renderComponent (cachedScope.root, scale);
        const auto scope = compareImages (cachedImage, lirra::test::renderComponent (plainScope.root, scale));
        // One pixel on a curve's soft edge may differ by up to 40; the much lower limit on the
        // mean makes a mismatch spread over more pixels fail too.
        EXPECT_LE (scope.largest, 40);
        EXPECT_LT (scope.mean, 6.0);
        lirra::test::savePng (cachedImage, lirra::test::testImageFolder().getChildFile (
                                               "backdrop-input-scope-x" + juce::String (scale, 0) + ".png"));
    }
}
