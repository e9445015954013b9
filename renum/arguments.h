// The numbering a run asks for: `new[,old[,step]]`, the arguments of the
// interpreter's own RENUM command.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/basic_text.h"

namespace kv::renum {

// The highest number a BASIC line can have (see basic_text.h).
inline constexpr std::int32_t kLastLineNumber = kHighestLine;

struct Arguments {
  std::int32_t new_start = 10;  // the number of the first renumbered line
  // The first line renumbered is the first one numbered `old` or above;
  // none: the first line of the program.
  std::optional<std::int32_t> old_start;
  std::int32_t step = 10;
  bool operator==(const Arguments&) const = default;
};

enum class ArgumentError {
  kNone,
  kNotANumber,  // a field that is no whole number from 0 to 65529
  kZeroStep,
};

// Reads `new[,old[,step]]` into `arguments`; an empty field keeps its
// default, as in `1000,,5` or `,,5`.  Blanks around a field are allowed.
ArgumentError parse_arguments(std::string_view text, Arguments& arguments);

}  // namespace kv::renum
