// The option fields of the command line, such as /C/T or /C /T.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "plain/options.h"

namespace kv::plain {

enum class OptionError {
  kNone,
  kInvalid,              // a field that is not options, such as -C, C or /CT
  kTrimWithIndent,       // /T would undo the indentation of /I
  kTrimWithoutComments,  // /T moves the numbers that /C leaves on comments
};

// Sets the options the fields name.  A field is one or more options written
// together, each a "/" and one of the letters L, C, I, T, R in any case;
// anything else in a field makes it invalid, so that -C, C or CT is refused
// rather than taken for no option at all.
OptionError parse_options(std::span<const std::string> fields,
                          Options& options);

// Whether the argument is one field of options, in either letter case, as
// parse_options takes it: /C, /c/t.
bool is_option_field(std::string_view field);

// Sets the option of one letter (L, C, I, T or R, upper case); any other
// letter sets nothing.
void set_option(char letter, Options& options);

}  // namespace kv::plain
