#include "common/progress_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

TEST(ProgressLine, SaysHowManyAreDoneAndWhichFileIsInHand) {
  const struct {
    std::size_t done, files;
    std::string in_hand;
    std::size_t columns;
    std::string text;
  } cases[] = {
      {0, 3, "a.bas", 80, "KV-TALLY: 0 OF 3 FILES DONE - a.bas"},
      {2, 3, "", 80, "KV-TALLY: 2 OF 3 FILES DONE"},
      // A long name shows its end, and the line stays short of the last
      // column.
      {1, 3, "old/programs/game.bas", 40,
       "KV-TALLY: 1 OF 3 FILES DONE - ...me.bas"},
      {1, 3, "a.bas", 20, "KV-TALLY: 1 OF 3 FI"},
      // Control characters of a name are shown, a line end too.
      {0, 1, "a\nb\x1b.bas", 80, "KV-TALLY: 0 OF 1 FILES DONE - a^Jb^[.bas"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(
        ProgressLine::text("KV-TALLY", c.done, c.files, c.in_hand, c.columns),
        c.text);
  }
}

TEST(ProgressLine, DrawsInPlaceAndClearsBeforeAMessage) {
  std::string out;
  ProgressLine line([&](std::string_view bytes) { out += bytes; }, "KV-RENUM",
                    2, 80);
  line.clear();  // nothing shown yet: nothing to take away
  EXPECT_EQ(out, "");
  line.show(0, "a.bas");
  EXPECT_EQ(out, "\rKV-RENUM: 0 OF 2 FILES DONE - a.bas\x1b[K");
  out.clear();
  line.clear();
  EXPECT_EQ(out, "\r\x1b[K");
  out.clear();
  // Taken away, it is drawn again at once.
  line.show(1, "b.bas");
  EXPECT_EQ(out, "\rKV-RENUM: 1 OF 2 FILES DONE - b.bas\x1b[K");
}

}  // namespace
}  // namespace kv
