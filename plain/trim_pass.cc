#include "plain/trim_pass.h"

#include <utility>

#include "common/console.h"
#include "common/text.h"

namespace kv::plain {

namespace {

constexpr int kCounterRow = 9, kCounterColumn = 51;

// The pass draws over the sign-on block, rows 1 to 16.
void draw_pass_screen(Console& console) {
  console.set_colour(kLightGreen);
  console.draw_box(1, 1, 16, 80);
  console.fill_box_interior(1, 1, 16, 80, kBrown);
  console.draw_box(3, 30, 5, 49);
  console.clear_box_interior(3, 30, 5, 49);
  console.draw_box(8, 23, 10, 56);
  console.clear_box_interior(8, 23, 10, 56);
  console.set_colour(kBrightWhite);
  console.write_at(4, 32, "PASS THREE: ");
  console.set_colour(kYellow);
  console.write("TRIM");
  console.set_colour(kGreen);
  console.flush();
}

void draw_finalizing_box(Console& console) {
  console.set_colour(kLightGreen);
  console.draw_box(12, 33, 14, 46);
  console.clear_box_interior(12, 33, 14, 46);
  console.set_colour(kBrightWhite);
  console.write_at(13, 35, "FINALIZING");
  console.set_colour(kGreen);
  console.flush();
}

}  // namespace

TrimPass::TrimPass(Run& run, WholeFile& output, const FileName& name)
    : run_(run),
      output_(output),
      name_(name),
      loop_([this](std::string_view record) { write_result(record); },
            [this](int count) {
              run_.console().write_at(kCounterRow, kCounterColumn,
                                      std::to_string(count));
              run_.console().flush();
            }) {
  Console& console = run_.console();
  draw_pass_screen(console);
  console.set_colour(kBrightWhite);
  console.write_at(kCounterRow, 25, "PROCESSING RECORD NUMBER: ");
  console.hide_cursor();
  console.set_colour(kYellow);
}

// Reading the output back would split it at its line ends; a line end is
// always written as CR LF and read back as a line end, and a lone CR stays,
// except one right before the end of the text, which the reader drops.
void TrimPass::write(std::string_view text) {
  for (std::size_t end = text.find('\n'); end != std::string_view::npos;
       end = text.find('\n')) {
    partial_.append(text.substr(0, end + 1));
    loop_.take(std::exchange(partial_, {}));
    text.remove_prefix(end + 1);
  }
  partial_.append(text);
}

void TrimPass::finish() {
  if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
  if (!partial_.empty()) loop_.take(std::exchange(partial_, {}));
  loop_.finish();
  Console& console = run_.console();
  console.show_cursor();
  console.set_colour(kGreen);
  draw_finalizing_box(console);
}

void TrimPass::write_result(std::string_view record) {
  if (!output_.write(record)) run_.fail_to_write(name_, output_.error());
}

}  // namespace kv::plain
