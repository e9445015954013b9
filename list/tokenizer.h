// A line of a text program turned into the bytes that the interpreter
// stores for it, as it does when the line is typed in or loaded.
#pragma once

#include <string>
#include <string_view>

namespace kv::list {

// The tokenized body of a line: `text` is what follows the line number
// (and the one blank that the interpreter skips behind it), without the
// line end.  Every byte string has a tokenized form.
std::string tokenize_line(std::string_view text);

}  // namespace kv::list
