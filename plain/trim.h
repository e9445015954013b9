// The trim pass: squeezes excess blanks out of the finished output and
// moves the numbers of numbered comment lines onto the lines that follow.
#pragma once

#include <string>
#include <string_view>

namespace kv {
class Console;
}

namespace kv::plain {

// Runs the whole pass over the closed output file: its screen part, the
// temporary file and the copy back.  `output_path` is the name as typed,
// `output_name` the upper-cased name shown in messages.  On failure it
// reports on row 25 and ends the run with exit code 1.
void run_trim_pass(Console& console, const std::string& output_path,
                   const std::string& output_name);

}  // namespace kv::plain
