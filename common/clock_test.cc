/*
 * Checks the clock arithmetic and the time format against fixed values, and the live clock only
 * for plausible ranges, since its reading differs on each run.
 */
#include "common/clock.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "tests/support/screen_text.h"

namespace kv {
namespace {

TEST(Elapsed, BorrowsOnTheStartSide) {
  struct Case {
    TimeOfDay start, stop, expected;
  };
  // In the 23:59:59.99 to midnight case the borrows raise the start hour to 24, and the stop hour
  // gains 24 to match, leaving one hundredth.
  const Case cases[] = {
      {{10, 59, 59, 99}, {11, 0, 0, 0}, {0, 0, 0, 1}},
      {{23, 50, 0, 0}, {0, 10, 0, 0}, {0, 20, 0, 0}},
      {{12, 0, 0, 0}, {12, 0, 0, 0}, {0, 0, 0, 0}},
      {{9, 15, 30, 50}, {10, 20, 40, 60}, {1, 5, 10, 10}},
      {{23, 59, 59, 99}, {0, 0, 0, 0}, {0, 0, 0, 1}},
      {{0, 0, 0, 0}, {23, 59, 59, 99}, {23, 59, 59, 99}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(elapsed(c.start, c.stop), c.expected)
        << format_time(c.start) << " to " << format_time(c.stop);
}

TEST(FormatTime, PadsEachFieldToTwoDigits) {
  EXPECT_EQ(format_time({1, 2, 3, 4}), "01:02:03.04");
  EXPECT_EQ(format_time({23, 59, 59, 99}), "23:59:59.99");
}

TEST(TimeOfDay, IsWithinItsRanges) {
  const TimeOfDay t = time_of_day();
  EXPECT_GE(t.hours, 0);
  EXPECT_LT(t.hours, 24);
  EXPECT_LT(t.minutes, 60);
  // struct tm allows a second of 60 for a leap second.
  EXPECT_LT(t.seconds, 61);
  EXPECT_LT(t.hundredths, 100);
}

}  // namespace
}  // namespace kv
