// Reading what the status screen shows, whether from a terminal emulator or
// from a Console's own screen image.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"

namespace kv::test {

// Whether `text` is a time of day as the time rows show it: HH:MM:SS.hh.
bool looks_like_time(std::string_view text);

// The characters of `row` from column `from` to column `to` (1-based,
// inclusive) of the console's screen image, as code page 437 bytes.
std::string row_text(const Console& console, int row, int from, int to);

}  // namespace kv::test
