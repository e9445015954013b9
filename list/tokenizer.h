// A line of a text program turned into the bytes that the interpreter
// stores for it, as it does when the line is typed in or loaded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv::list {

// The tokenized body of a line: `text` is what follows the line number
// (and the one blank that the interpreter skips behind it), without the
// line end, and holding no NUL.  Keywords in any case become their tokens,
// names their capitals, numbers their numeric tokens; strings, comments
// and DATA items stay as written.  Nothing when the line holds a &H or &O
// constant past 65535, which the interpreter refuses with "Overflow".
std::optional<std::string> tokenize_line(std::string_view text);

}  // namespace kv::list
