#include "plain/command_line.h"

#include <string_view>

#include "common/text.h"

namespace kv::plain {

namespace {

bool valid_letters(const std::string& field) {
  for (std::size_t slash = field.find('/'); slash != std::string::npos;
       slash = field.find('/', slash + 1)) {
    const std::size_t letter = slash + 1;
    if (letter >= field.size() ||
        std::string_view("LCITR").find(field[letter]) == std::string_view::npos)
      return false;
    const std::size_t behind = letter + 1;
    if (behind < field.size() && field[behind] != '/') return false;
  }
  return true;
}

}  // namespace

OptionError parse_options(const std::string& field, Options& options) {
  const std::string upper = upper_cased(field);
  if (!valid_letters(upper)) return OptionError::kInvalid;
  const auto named = [&](const char* option) {
    return upper.find(option) != std::string::npos;
  };
  options.indent_lines = options.indent_lines || named("/I");
  options.remove_comments = options.remove_comments || named("/C");
  options.lowercase_scan = options.lowercase_scan || named("/L");
  options.trim_pass = options.trim_pass || named("/T");
  options.rework_returns = options.rework_returns || named("/R");
  if (options.trim_pass) {
    if (options.indent_lines) return OptionError::kTrimWithIndent;
    if (!options.remove_comments) return OptionError::kTrimWithoutComments;
  }
  return OptionError::kNone;
}

}  // namespace kv::plain
