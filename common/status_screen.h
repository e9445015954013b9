// The status screen that every program shows while it works: each row and
// field, where it stands and in which colour, and the operations that say
// what they show.  The drivers only tell it what happened; the console
// below keeps the image and presents it on the terminal.
//
// The plan of the 80x25 screen:
//   rows 1-16   the sign-on block (kv-plain's trim pass draws its boxes there)
//   rows 17-18  the input and output names
//   rows 19-24  the program's own rows: options, report name, pass rows,
//               sharing rows 20-21 with the start, stop and elapsed times
//   row 25      the credit line, then messages and the closing line
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/console.h"

namespace kv {

struct FrameText {
  const char* spaced_title;  // "K V - T A L L Y"
  const char* appeal;        // row 15
};

// The appeal line of KV-TALLY and KV-SHORT.
extern const char* const kCommonAppeal;

// One pass's row: its label, and the column where the value it shows (a
// record counter, or the line number in hand) stands behind the label.
struct PassRow {
  int row;
  const char* label;
  int value_column;
};

// A program's own rows below the file names.
struct ScreenLayout {
  std::span<const PassRow> passes;
};

extern const ScreenLayout kPlainScreen;  // PASS ONE: / PASS TWO: line numbers
extern const ScreenLayout kShortScreen;  // two record counters
extern const ScreenLayout kTallyScreen;  // one record counter
extern const ScreenLayout kRenumScreen;  // two record counters
extern const ScreenLayout kListScreen;   // the line read, the line written
extern const ScreenLayout kXrefScreen;   // one record counter

// How a successful run ends on the screen: the closing line "NO ERRORS
// DETECTED" in green on the bottom row, with the cursor shown again.
struct ClosingSteps {
  bool clear_bottom_row = false;  // the credit line goes first
  bool from_row_24 = false;       // the cursor goes to row 24 first
  bool blank_line = false;        // a line end before the closing line
};

class StatusScreen {
 public:
  StatusScreen(Console& console, const ScreenLayout& layout)
      : console_(console), layout_(layout) {}
  Console& console() { return console_; }

  // Hides the cursor, clears the screen and draws the sign-on block, the
  // file rows and the credit line, then the program's pass labels and the
  // time labels.  A name too long for its row shows its end; `version` is
  // the program's, "2.00".
  void draw(const FrameText& text, const char* version, std::string_view input,
            std::string_view output);
  void show_start_time(TimeOfDay start);
  // The stop time and the elapsed time beside both.
  void show_times(TimeOfDay start, TimeOfDay stop);

  // The value behind a pass's label (pass 1, 2, ...), for every record:
  // the terminal receives it at most a few dozen times a second.
  void show_pass(int pass, std::string_view value);
  void show_counter(int pass, long count);
  // A pass has ended: what it showed last reaches the terminal now.
  void end_of_pass();

  // kv-plain's options, each label in the first free row from row 20.
  void show_options(std::span<const char* const> labels);
  // kv-renum's settings under their heading, and its summary on the
  // bottom row.
  void show_settings(std::span<const std::string> lines);
  void show_summary(std::string_view summary);
  // kv-short's set-up line, report name and report writing.
  void show_initializing();
  void show_report_name(const std::string* shown);
  void show_writing_report();

  // kv-plain's trim pass over the sign-on block: its title, and a counter
  // box wide enough for a counter of `counter_digits` digits.
  void draw_trim_pass(int counter_digits);
  void show_trim_counter(long count);
  void show_finalizing();

  // Blanks the bottom row, where the credit line stands, and puts the
  // cursor at its start.
  void clear_bottom_row();
  // A failure once the screen is up: in green on the bottom row, with the
  // cursor shown again.
  void show_failure(std::string_view message);
  // Warnings that the run still ends well with, then the closing line.
  void show_closing(const ClosingSteps& steps,
                    std::span<const std::string> warnings);

 private:
  void draw_sign_on(const FrameText& text, const char* version);
  void draw_file_row(int row, const char* label, std::string_view name);

  Console& console_;
  const ScreenLayout& layout_;
};

// The text of a name made to fit `width` columns: its end, behind "...".
std::string fitted(std::string_view shown, std::size_t width);

}  // namespace kv
