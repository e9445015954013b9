// kv-plain's option parse over any fields, one a line of the input.  The
// promise: the parse accepts exactly the fields made of /L, /C, /I, /T and
// /R in either case, sets exactly the options they name, and refuses /T
// with /I or without /C.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "plain/command_line.h"
#include "plain/options.h"

namespace {

using namespace kv::plain;
using kv::fuzz::expect;

std::vector<std::string> fields_of(std::string_view text) {
  std::vector<std::string> fields;
  for (;;) {
    const std::size_t end = text.find('\n');
    fields.emplace_back(text.substr(0, end));
    if (end == text.npos) return fields;
    text.remove_prefix(end + 1);
  }
}

// The options a field names, or false when it is no option field.
bool named_options(const std::string& field, Options& options) {
  if (field.empty() || field.size() % 2 != 0) return false;
  for (std::size_t at = 0; at < field.size(); at += 2) {
    if (field[at] != '/') return false;
    switch (field[at + 1]) {
      case 'L':
      case 'l':
        options.lowercase_scan = true;
        break;
      case 'C':
      case 'c':
        options.remove_comments = true;
        break;
      case 'I':
      case 'i':
        options.indent_lines = true;
        break;
      case 'T':
      case 't':
        options.trim_pass = true;
        break;
      case 'R':
      case 'r':
        options.rework_returns = true;
        break;
      default:
        return false;
    }
  }
  return true;
}

OptionError expected_error(const std::vector<std::string>& fields,
                           Options& options) {
  for (const std::string& field : fields)
    if (!named_options(field, options)) return OptionError::kInvalid;
  if (options.trim_pass && options.indent_lines)
    return OptionError::kTrimWithIndent;
  if (options.trim_pass && !options.remove_comments)
    return OptionError::kTrimWithoutComments;
  return OptionError::kNone;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::vector<std::string> fields =
      size == 0 ? std::vector<std::string>{}
                : fields_of(kv::fuzz::text_of(data, size));
  Options parsed, expected;
  const OptionError error = parse_options(fields, parsed);
  const OptionError rule = expected_error(fields, expected);
  const std::string shown = kv::fuzz::joined(fields);
  expect(error != OptionError::kNone || rule != OptionError::kInvalid,
         "the parse never accepts a field that is not options", shown);
  expect(error == rule, "the parse refuses exactly what the rules refuse",
         shown);
  if (error == OptionError::kNone)
    expect(parsed == expected, "the parse sets exactly the options named",
           shown);
  return 0;
}
