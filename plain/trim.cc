#include "plain/trim.h"

#include <optional>
#include <string>

#include "common/console.h"
#include "common/files.h"
#include "common/program.h"
#include "common/text.h"
#include "plain/trim_files.h"
#include "plain/trim_loop.h"

namespace kv::plain {

namespace {

constexpr char kBell = 7;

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

// Every failure ends on the bottom row.  The output file is not touched
// before the finished result replaces it, and the guard removes the
// temporary file on the way out.
[[noreturn]] void fail_open_output(Console& console, const std::string& name) {
  fail_on_bottom_row(console, format("\n%cERROR - CAN'T OPEN %s FOR PASS 3",
                                     kBell, visible(name).c_str()));
}

[[noreturn]] void fail_open_temporary(Console& console) {
  fail_on_bottom_row(
      console,
      format("\n%cERROR - CAN'T OPEN TEMPORARY FILE FOR PASS 3", kBell));
}

// A short read must not pass for the end: the shortened text would
// replace the output.
[[noreturn]] void fail_read(Console& console, const std::string& name) {
  fail_on_bottom_row(console, format("\n%cERROR - CAN'T READ %s", kBell,
                                     visible(upper_cased(name)).c_str()));
}

[[noreturn]] void fail_write(Console& console, const std::string& name) {
  fail_on_bottom_row(console, format("\n%cERROR - CAN'T WRITE %s", kBell,
                                     visible(upper_cased(name)).c_str()));
}

// Trims every record of the output into the temporary file, showing the
// record counter as it goes.
void trim_into(Console& console, SourceFile& output, ResultFile& temporary,
               const std::string& temporary_path) {
  console.set_colour(kBrightWhite);
  console.write_at(9, 25, "PROCESSING RECORD NUMBER: ");
  console.hide_cursor();
  console.set_colour(kYellow);
  TrimLoop loop(
      [&](std::string_view record) {
        if (!temporary.write(record)) fail_write(console, temporary_path);
      },
      [&](int count) {
        console.write_at(9, 51, format("%d", count));
        console.flush();
      });
  std::string record;
  while (output.read_record(record)) loop.take(std::move(record));
  loop.finish();
  console.show_cursor();
  console.set_colour(kGreen);
}

// A device or pipe cannot be replaced by a rename: the result is written
// into it, as the text of pass 2 was.
void copy_into(Console& console, const std::string& temporary_path,
               const std::string& output_path, const std::string& output_name) {
  SourceFile trimmed;
  if (!trimmed.open(temporary_path)) fail_open_temporary(console);
  ResultFile output;
  if (!output.create(output_path)) fail_open_output(console, output_name);
  std::string record;
  while (trimmed.read_record(record))
    if (!output.write(record)) fail_write(console, output_name);
  if (trimmed.read_failed()) fail_read(console, temporary_path);
  if (!output.finish()) fail_write(console, output_name);
}

}  // namespace

void run_trim_pass(Console& console, const std::string& output_path,
                   const std::string& output_name) {
  draw_pass_screen(console);

  SourceFile output;
  if (!output.open(output_path)) fail_open_output(console, output_name);
  const std::optional<OutputFile> target = locate_output(output_path);
  if (!target) fail_open_output(console, output_name);

  ResultFile temporary;
  const std::optional<std::string> temporary_path =
      create_temporary_file(temporary, target->directory);
  if (!temporary_path) fail_open_temporary(console);
  TemporaryFileGuard guard(*temporary_path);

  trim_into(console, output, temporary, *temporary_path);
  if (output.read_failed()) fail_read(console, output_name);
  output.close();
  if (!temporary.finish()) fail_write(console, *temporary_path);

  draw_finalizing_box(console);
  if (target->regular) {
    if (!replace_output(*target, *temporary_path))
      fail_open_output(console, output_name);
  } else {
    copy_into(console, *temporary_path, output_path, output_name);
  }
  guard.remove();
}

}  // namespace kv::plain
