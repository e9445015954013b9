// The options of the un-numberer, set only by the driver's option parse.
#pragma once

namespace kv::plain {

struct Options {
  bool lowercase_scan = false;   // /L: keywords in lower case count too
  bool indent_lines = false;     // /I: blank the removed numbers
  bool remove_comments = false;  // /C
  bool rework_returns = false;   // /R: RETURN becomes GOTO 2
  bool trim_pass = false;        // /T: the third pass
  bool operator==(const Options&) const = default;
};

}  // namespace kv::plain
