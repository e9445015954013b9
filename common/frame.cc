/*
 * Paints a fixed screen layout through a Console that the caller owns, each text at a hard-coded
 * row and column. The current colour is the state shared between the steps: it stays set until the
 * next change, so the order of calls decides how each text looks. The frame comes first, as it
 * clears the screen, and the time labels are added below its file rows afterwards.
 */
#include "common/frame.h"

#include "common/console.h"
#include "common/text.h"

namespace kv {

const char* const kCommonAppeal =
    "Found a fault? Send the input that shows it, and it will be mended.";

namespace {

// Six characters wide: a corner, four middles, a corner. The four match the width of " KV " in
// draw_logo, so the box fills columns 37 to 42 on all three rows.
std::string box_row(unsigned char left, unsigned char middle,
                    unsigned char right) {
  std::string row(1, static_cast<char>(left));
  row.append(4, static_cast<char>(middle));
  row += static_cast<char>(right);
  return row;
}

void draw_logo(Console& console) {
  console.set_colour(kLightGreen);
  console.write_at(4, 37, box_row(kBoxTopLeft, kBoxHorizontal, kBoxTopRight));
  const std::string side(1, static_cast<char>(kBoxVertical));
  console.write_at(5, 37, side + " KV " + side);
  console.write_at(6, 37,
                   box_row(kBoxBottomLeft, kBoxHorizontal, kBoxBottomRight));
}

void draw_sign_on(Console& console, const FrameText& text) {
  // Sets no colour first: the title takes the yellow that draw_frame chose before clearing.
  console.write_at(1, 33, text.spaced_title);
  console.set_colour(kWhite);
  console.write_at(2, 13,
                   format("Version %s, KV BASIC tools, 2026, free to "
                          "use, copy and share",
                          text.version));
  draw_logo(console);
  console.set_colour(kGreen);
  console.write_at(8, 15,
                   "If this program serves you well, a short note to "
                   "the project");
  console.write_at(9, 17,
                   "saying so, or saying what went wrong, helps it "
                   "grow.");
  console.set_colour(kWhite);
  console.write_at(11, 32, "KV BASIC tools");
  console.write_at(12, 35, "free to use");
  console.write_at(13, 26, "for programs with line numbers");
  console.set_colour(kGreen);
  console.write_at(15, 1, text.appeal);
  console.set_colour(kBrown);
  console.write_at(16, 1,
                   std::string(79, static_cast<char>(kSingleHorizontal)));
  console.set_colour(kRed);
  console.write_at(25, 22, "by the KV BASIC tools developers");
}

}  // namespace

void draw_frame(Console& console, const FrameText& text,
                const std::string& input_name, const std::string& output_name) {
  console.hide_cursor();
  console.set_colour(kYellow);
  console.clear_screen();
  draw_sign_on(console, text);
  console.set_colour(kLightCyan);
  console.write_at(17, 1, "INPUT  FILE: ");
  console.set_colour(kYellow);
  // Continues behind the label just written: its 13 characters from column 1 put the name at
  // column 14.
  console.write(visible(input_name));
  console.set_colour(kLightCyan);
  console.write_at(18, 1, "OUTPUT FILE: ");
  console.set_colour(kYellow);
  console.write(visible(output_name));
}

// Leaves light cyan set, so a caller that wants the times in another colour must choose it before
// writing them.
void draw_time_labels(Console& console) {
  console.set_colour(kLightCyan);
  console.write_at(20, 1, "START TIME:");
  console.write_at(21, 1, "STOP  TIME:");
}

}  // namespace kv
