// The clock text of the renderer's progress line and of its batch summary.
#include "progress_bar.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockText, RoundsToSecondsAndNeverGoesNegative)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "0:00"},     {0.49, "0:00"},      {0.5, "0:01"},       {7.2, "0:07"},  {59.6, "1:00"}, {754.0, "12:34"},
        {3599.4, "59:59"}, {3599.5, "1:00:00"}, {3723.0, "1:02:03"}, {-0.4, "0:00"}, {-3.0, "0:00"}, {-7200.0, "0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clockText(c.seconds), c.text) << c.seconds << " s";
}

}  // namespace
