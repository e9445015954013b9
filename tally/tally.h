// Numbering the un-numbered records of a BASIC text again.
#pragma once

#include <cstdint>
#include <string>

namespace kv::tally {

enum class Outcome {
  kWritten,       // `out` holds the record to write
  kNoBlank,       // a numbered record without a blank behind its number
  kOutOfOrder,    // its number is not above the number before it
  kPastLastLine,  // its new number would pass the last line BASIC takes
};

// The highest line number the interpreters of this family accept; a program
// numbered past it no longer loads.
inline constexpr std::int32_t kLastLineNumber = 65529;

// Gives each un-numbered record the number of the record before it plus one,
// and checks that the numbers of numbered records rise.
class Renumberer {
 public:
  // Takes one non-empty record; replaces its tabs outside string literals
  // by blanks, in place.
  Outcome number(std::string& record, std::string& out);

 private:
  std::int32_t previous_ = 0;
};

}  // namespace kv::tally
