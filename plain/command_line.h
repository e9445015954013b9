// The option field of the command line, such as /C/T.
#pragma once

#include <string>

#include "plain/options.h"

namespace kv::plain {

enum class OptionError {
  kNone,
  kInvalid,              // a "/" not followed by one option letter alone
  kTrimWithIndent,       // /T would undo the indentation of /I
  kTrimWithoutComments,  // /T moves the numbers that /C leaves on comments
};

// Sets the options the field names.  Each "/" must be followed by one of the
// letters L, C, I, T, R (in any case) and that by another "/" or the end of
// the field.  Text before the first "/" is not looked at, so "C/I" sets only
// /I and a field without "/" sets nothing.
OptionError parse_options(const std::string& field, Options& options);

}  // namespace kv::plain
