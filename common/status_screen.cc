/*
 * Paints a full-screen status display at fixed rows and columns through `console_`. `draw` clears
 * the screen and lays out the frame with the labels of `layout_`; the other methods then fill in
 * times, counters, options and closing messages at their own places. The colour and the cursor
 * position are state of the console that outlives a call, so several methods build on what the one
 * before them left. The counter methods return at once when the console has no screen, while the
 * rest hand it their writes in either mode.
 */
#include "common/status_screen.h"

#include <algorithm>

#include "common/text.h"

namespace kv {

const char* const kCommonAppeal =
    "Found a fault? Send the input that shows it, and it will be mended.";

namespace {

// The rows and columns of the fields.
constexpr int kTitleRow = 1, kTitleColumn = 33;
constexpr int kVersionRow = 2, kVersionColumn = 13;
constexpr int kLogoRow = 4, kLogoColumn = 37;
constexpr int kSeparatorRow = 16;
constexpr int kInputRow = 17, kOutputRow = 18, kNameColumn = 14;
constexpr int kOptionsRow = 19, kOptionsHeadingColumn = 70;
constexpr int kOptionsColumn = 66, kFirstOptionRow = 20, kLastOptionRow = 24;
constexpr int kStartRow = 20, kStopRow = 21, kTimeColumn = 13;
constexpr int kElapsedLabelColumn = 27, kElapsedColumn = 41;
constexpr int kInitializingRow = 12, kInitializingColumn = 23;
constexpr int kReportLabelRow = 21, kReportLabelColumn = 68;
constexpr int kReportNameRow = 22, kReportNameEnd = 79, kNoReportColumn = 72;
constexpr int kWritingReportRow = 20, kWritingReportColumn = 27;
constexpr int kBottomRow = 25, kCreditColumn = 22;

// kv-plain's trim pass.
constexpr int kTrimTitleRow = 4, kTrimTitleColumn = 32;
constexpr int kTrimCounterRow = 9, kTrimLabelColumn = 25;
constexpr int kTrimCounterColumn = 51, kTrimBoxRight = 56;
constexpr int kFinalizingRow = 13, kFinalizingColumn = 35;

// The last number is the column of the value, which must lie behind the label written from column
// 1: "PASS ONE:" takes 9 columns, so a value at 11 leaves one blank. The order in a table is the
// pass number, which `show_pass` counts from 1.
constexpr PassRow kPlainPasses[] = {{23, "PASS ONE:", 11},
                                    {24, "PASS TWO:", 11}};
// The extra blanks after SCANNING bring both labels to 37 bytes, so that both values start right
// behind them in column 38.
constexpr PassRow kShortPasses[] = {
    {23, "PASS ONE - SCANNING   RECORD NUMBER: ", 38},
    {24, "PASS TWO - PROCESSING RECORD NUMBER: ", 38}};
constexpr PassRow kTallyPasses[] = {{23, "PROCESSING RECORD NUMBER: ", 27}};
constexpr PassRow kRenumPasses[] = {{23, "PASS ONE - RECORD NUMBER: ", 27},
                                    {24, "PASS TWO - RECORD NUMBER: ", 27}};
constexpr PassRow kListPasses[] = {{23, "PASS ONE - READING LINE: ", 26},
                                   {24, "PASS TWO - WRITING LINE: ", 26}};
constexpr PassRow kXrefPasses[] = {{23, "READING RECORD NUMBER: ", 24}};

// Six bytes, corner, four of the middle and corner, to match the row between them in the logo: a
// side, the four bytes of " KV " and a side.
std::string box_row(unsigned char left, unsigned char middle,
                    unsigned char right) {
  std::string row(1, static_cast<char>(left));
  row.append(4, static_cast<char>(middle));
  row += static_cast<char>(right);
  return row;
}

}  // namespace

const ScreenLayout kPlainScreen = {kPlainPasses};
const ScreenLayout kShortScreen = {kShortPasses};
const ScreenLayout kTallyScreen = {kTallyPasses};
const ScreenLayout kRenumScreen = {kRenumPasses};
const ScreenLayout kListScreen = {kListPasses};
const ScreenLayout kXrefScreen = {kXrefPasses};

// Keeps the end of the name, which tells files in one directory apart: "PROGRAM.BAS" at width 8
// becomes "...M.BAS". At width 3 or less the dots would leave nothing of the name, so its last
// bytes stand alone, and width 0 gives an empty string. Widths count bytes.
std::string fitted(std::string_view shown, std::size_t width) {
  if (shown.size() <= width) return std::string(shown);
  if (width <= 3) return std::string(shown.substr(shown.size() - width));
  return "..." + std::string(shown.substr(shown.size() - (width - 3)));
}

void StatusScreen::draw_sign_on(const FrameText& text, const char* version) {
  // Written before any colour is set here, so the title takes the yellow that `draw` has chosen.
  console_.write_at(kTitleRow, kTitleColumn, text.spaced_title);
  console_.set_colour(kWhite);
  console_.write_at(kVersionRow, kVersionColumn,
                    format("Version %s, KV BASIC tools, 2026, free software, "
                           "MIT licence",
                           version));
  console_.set_colour(kLightGreen);
  console_.write_at(kLogoRow, kLogoColumn,
                    box_row(kBoxTopLeft, kBoxHorizontal, kBoxTopRight));
  const std::string side(1, static_cast<char>(kBoxVertical));
  console_.write_at(kLogoRow + 1, kLogoColumn, side + " KV " + side);
  console_.write_at(kLogoRow + 2, kLogoColumn,
                    box_row(kBoxBottomLeft, kBoxHorizontal, kBoxBottomRight));
  console_.set_colour(kGreen);
  console_.write_at(8, 15,
                    "If this program serves you well, a short note to "
                    "the project");
  console_.write_at(9, 17,
                    "saying so, or saying what went wrong, helps it "
                    "grow.");
  console_.set_colour(kWhite);
  console_.write_at(11, 32, "KV BASIC tools");
  console_.write_at(12, 35, "free to use");
  console_.write_at(13, 26, "for programs with line numbers");
  console_.set_colour(kGreen);
  console_.write_at(15, 1, text.appeal);
  console_.set_colour(kBrown);
  console_.write_at(kSeparatorRow, 1,
                    std::string(79, static_cast<char>(kSingleHorizontal)));
  console_.set_colour(kRed);
  console_.write_at(kBottomRow, kCreditColumn,
                    "by the KV BASIC tools developers");
}

// The name is written where the label ends, without a position of its own, so a label must be 13
// bytes long for the name to start in `kNameColumn`.
void StatusScreen::draw_file_row(int row, const char* label,
                                 std::string_view name) {
  console_.set_colour(kLightCyan);
  console_.write_at(row, 1, label);
  console_.set_colour(kYellow);
  // Made visible first and fitted second, so that the width counts what is shown. Both the first
  // column and the last are usable, hence the + 1.
  console_.write(fitted(visible(name), Console::kCols - kNameColumn + 1));
}

void StatusScreen::draw(const FrameText& text, const char* version,
                        std::string_view input, std::string_view output) {
  console_.hide_cursor();
  console_.set_colour(kYellow);
  console_.clear_screen();
  draw_sign_on(text, version);
  draw_file_row(kInputRow, "INPUT  FILE: ", input);
  draw_file_row(kOutputRow, "OUTPUT FILE: ", output);
  console_.set_colour(kLightCyan);
  for (const PassRow& pass : layout_.passes)
    console_.write_at(pass.row, 1, pass.label);
  console_.write_at(kStartRow, 1, "START TIME:");
  console_.write_at(kStopRow, 1, "STOP  TIME:");
}

// Leaves yellow in force for the pass counters, which set no colour themselves.
void StatusScreen::show_start_time(TimeOfDay start) {
  console_.set_colour(kYellow);
  console_.write_at(kStartRow, kTimeColumn, format_time(start));
  console_.flush();
}

void StatusScreen::show_times(TimeOfDay start, TimeOfDay stop) {
  console_.set_colour(kYellow);
  console_.write_at(kStopRow, kTimeColumn, format_time(stop));
  const TimeOfDay d = elapsed(start, stop);
  console_.set_colour(kLightCyan);
  // "ELAPSED TIME: " is 14 bytes, so HH stands in column 41, which is `kElapsedColumn`; the digits
  // one row below thus start under HH, with the minutes under MM and the seconds under SS.
  console_.write_at(kStartRow, kElapsedLabelColumn,
                    "ELAPSED TIME: HH MM SS 100ths");
  console_.set_colour(kYellow);
  console_.write_at(kStopRow, kElapsedColumn,
                    format("%02d %02d %02d   %02d", d.hours, d.minutes,
                           d.seconds, d.hundredths));
}

// `pass` must lie between 1 and the number of rows in the layout: pass 2 of `kPlainScreen` is
// index 1, row 24, column 11. The value goes over the former one without blanking it, which suits
// counts that grow.
void StatusScreen::show_pass(int pass, std::string_view value) {
  if (!console_.screen()) return;
  const PassRow& row = layout_.passes[static_cast<std::size_t>(pass - 1)];
  console_.write_at(row.row, row.value_column, visible(value));
  console_.refresh();
}

void StatusScreen::show_counter(int pass, long count) {
  // Tested here as well as in `show_pass`, to spare the conversion to text for every count when
  // there is no screen.
  if (!console_.screen()) return;
  show_pass(pass, std::to_string(count));
}

void StatusScreen::end_of_pass() { console_.flush(); }

void StatusScreen::show_options(std::span<const char* const> labels) {
  console_.set_colour(kLightCyan);
  console_.write_at(kOptionsRow, kOptionsHeadingColumn, "OPTIONS:");
  console_.set_colour(kYellow);
  for (const char* label : labels) {
    for (int row = kFirstOptionRow; row <= kLastOptionRow; ++row) {
      // The screen itself records which rows are taken: with labels in rows 20 and 21 the next
      // goes to 22, and a second call continues below the first. A label must therefore not begin
      // with a blank, or its row would count as free. Rows 20 to 24 hold five labels.
      if (console_.read_char(row, kOptionsColumn) == ' ') {
        console_.move_cursor(row, kOptionsColumn);
        break;
      }
    }
    console_.write(label);
  }
}

// Uses the same corner as `show_options`, but writes from row 20 down without looking for a free
// row. Five lines reach row 24, the last above the bottom row.
void StatusScreen::show_settings(std::span<const std::string> lines) {
  console_.set_colour(kLightCyan);
  console_.write_at(kOptionsRow, kOptionsColumn, "RENUMBER:");
  console_.set_colour(kYellow);
  int row = kFirstOptionRow;
  for (const std::string& line : lines)
    console_.write_at(row++, kOptionsColumn, line);
}

void StatusScreen::show_summary(std::string_view summary) {
  console_.set_colour(kGreen);
  // Also leaves the cursor in column 1 of that row, where the summary is then written.
  clear_bottom_row();
  console_.write(summary);
}

// Sets no colour, so the text takes the one in force. A later `draw` clears it away.
void StatusScreen::show_initializing() {
  console_.clear_screen();
  console_.hide_cursor();
  console_.write_at(kInitializingRow, kInitializingColumn,
                    "INITIALIZING TABLES ...");
}

// A null pointer means that there is no report, and NONE is shown in place of a name.
void StatusScreen::show_report_name(const std::string* shown) {
  console_.set_colour(kLightCyan);
  console_.write_at(kReportLabelRow, kReportLabelColumn, "REPORT FILE:");
  console_.set_colour(kYellow);
  if (shown == nullptr) {
    console_.write_at(kReportNameRow, kNoReportColumn, "NONE");
    return;
  }
  // The name ends in column 79.
  const std::string name = fitted(visible(*shown), kReportNameEnd);
  // A name of 7 bytes starts in column 73 and fills 73 to 79. The fitting to 79 bytes keeps the
  // start from falling below column 1.
  console_.write_at(kReportNameRow,
                    kReportNameEnd + 1 - static_cast<int>(name.size()), name);
}

void StatusScreen::show_writing_report() {
  console_.set_colour(kBrightWhite);
  console_.write_at(kWritingReportRow, kWritingReportColumn,
                    "WRITING REPORT FILE");
  console_.flush();
}

// The order matters: the large box is filled first, then the smaller boxes are drawn over the
// filling and their insides cleared, so that the texts stand on blank ground.
void StatusScreen::draw_trim_pass(int counter_digits) {
  console_.set_colour(kLightGreen);
  console_.draw_box(1, 1, 16, 80);
  console_.fill_box_interior(1, 1, 16, 80, kBrown);
  console_.draw_box(3, 30, 5, 49);
  console_.clear_box_interior(3, 30, 5, 49);
  // The counter's box reaches as far as the counter can: to the end of its
  // last digit and one blank more.
  const int right =
      std::max(kTrimBoxRight, kTrimCounterColumn + counter_digits + 1);
  // Up to 4 digits leave the right side in column 56. With 7 digits it moves to 51 + 7 + 1 = 59:
  // the digits take 51 to 57 and the blank 58.
  console_.draw_box(kTrimCounterRow - 1, 23, kTrimCounterRow + 1, right);
  console_.clear_box_interior(kTrimCounterRow - 1, 23, kTrimCounterRow + 1,
                              right);
  console_.set_colour(kBrightWhite);
  console_.write_at(kTrimTitleRow, kTrimTitleColumn, "PASS THREE: ");
  console_.set_colour(kYellow);
  console_.write("TRIM");
  console_.set_colour(kBrightWhite);
  // The label's 26 bytes fill columns 25 to 50, up to the counter in 51.
  console_.write_at(kTrimCounterRow, kTrimLabelColumn,
                    "PROCESSING RECORD NUMBER: ");
  console_.hide_cursor();
  // Left in force for `show_trim_counter`, which sets no colour.
  console_.set_colour(kYellow);
  console_.flush();
}

// Relies on the box from `draw_trim_pass`: a count with more digits than were announced there
// would run towards its right side.
void StatusScreen::show_trim_counter(long count) {
  if (!console_.screen()) return;
  console_.write_at(kTrimCounterRow, kTrimCounterColumn, std::to_string(count));
  console_.refresh();
}

void StatusScreen::show_finalizing() {
  console_.show_cursor();
  console_.set_colour(kLightGreen);
  // Rows 12 to 14 lie below the counter's box, which ends in row 10, so the last count stays in
  // view. The inside is cleared because the large box was filled.
  console_.draw_box(kFinalizingRow - 1, 33, kFinalizingRow + 1, 46);
  console_.clear_box_interior(kFinalizingRow - 1, 33, kFinalizingRow + 1, 46);
  console_.set_colour(kBrightWhite);
  console_.write_at(kFinalizingRow, kFinalizingColumn, "FINALIZING");
  console_.set_colour(kGreen);
  console_.flush();
}

// Wipes the credit line that `draw_sign_on` puts in this row, and returns the cursor to its first
// column for whatever is written next.
void StatusScreen::clear_bottom_row() {
  console_.blank_row(kBottomRow);
  console_.move_cursor(kBottomRow, 1);
}

// Moves to the bottom row without blanking it, unlike `show_summary`, and makes the cursor visible
// before the message goes out.
void StatusScreen::show_failure(std::string_view message) {
  console_.set_colour(kGreen);
  console_.move_cursor(kBottomRow, 1);
  console_.show_cursor();
  console_.error(message);
}

void StatusScreen::show_closing(const ClosingSteps& steps,
                                std::span<const std::string> warnings) {
  if (!warnings.empty()) {
    // The warnings scroll up from the bottom row, above the closing line.
    console_.set_colour(kYellow);
    console_.move_cursor(kBottomRow, 1);
    // Nothing is added between warnings, so each must bring its own line end.
    for (const std::string& warning : warnings) console_.write(warning);
    // A last warning that ends on the bottom row, with no line end behind
    // it, stays: a closing that clears that row clears one below it, which
    // the closing line then takes.
    if (steps.clear_bottom_row && !warnings.back().ends_with('\n'))
      console_.write("\n");
  }
  if (steps.clear_bottom_row) clear_bottom_row();
  // Must follow the clearing, which leaves the cursor in row 25. The closing text begins with a
  // line end: from row 24 that leads to row 25, while from row 25 it scrolls the screen up by one.
  if (steps.from_row_24) console_.move_cursor(kBottomRow - 1, 1);
  console_.set_colour(kGreen);
  console_.show_cursor();
  if (steps.blank_line) console_.write("\n");
  console_.print("\nNO ERRORS DETECTED");
}

}  // namespace kv
