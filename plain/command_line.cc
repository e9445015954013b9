/*
 * Turns option fields into flags and checks that they agree. Each field is checked whole before
 * its letters set flags, and combinations are tested after the last field, so /T /C passes like /C
 * /T.
 */
#include "plain/command_line.h"

#include <string_view>

#include "common/basic_text.h"

namespace kv::plain {

bool is_option_field(std::string_view field) {
  if (field.empty() || field[0] != '/') return false;
  // Slashes stand at even positions: /CT fails at 2, where T stands, and /C/ fails because no
  // letter follows.
  for (std::size_t slash = 0; slash < field.size(); slash += 2) {
    const std::size_t letter = slash + 1;
    if (field[slash] != '/' || letter >= field.size() ||
        std::string_view("LCITR").find(upper(field[letter])) ==
            std::string_view::npos)
      return false;
  }
  return true;
}

void set_option(char letter, Options& options) {
  switch (letter) {
    case 'L':
      options.lowercase_scan = true;
      break;
    case 'I':
      options.indent_lines = true;
      break;
    case 'C':
      options.remove_comments = true;
      break;
    case 'R':
      options.rework_returns = true;
      break;
    case 'T':
      options.trim_pass = true;
      break;
  }
}

OptionError parse_options(std::span<const std::string> fields,
                          Options& options) {
  for (const std::string& field : fields) {
    // Flags set by earlier fields stay set on this return.
    if (!is_option_field(field)) return OptionError::kInvalid;
    for (std::size_t letter = 1; letter < field.size(); letter += 2)
      set_option(upper(field[letter]), options);
  }
  // With /I/T and no /C, the indent error wins.
  if (options.trim_pass) {
    if (options.indent_lines) return OptionError::kTrimWithIndent;
    if (!options.remove_comments) return OptionError::kTrimWithoutComments;
  }
  return OptionError::kNone;
}

}  // namespace kv::plain
