// Numbering the un-numbered records of a BASIC text again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kv::tally {

enum class Outcome {
  kWritten,       // `out` holds the record to write
  kDropped,       // the record carries nothing and is not written
  kNumberAlone,   // a numbered record with nothing behind its number
  kOutOfOrder,    // its number is not above the number before it
  kPastLastLine,  // its new number would pass the last line BASIC takes
  kTooLarge,      // its own number is too large to hold
};

// The highest line number the interpreters of this family accept; a program
// numbered past it no longer loads.
inline constexpr std::int32_t kLastLineNumber = 65529;

// Gives each un-numbered record the number of the record before it plus one
// (the first one 1), and checks that the numbers of numbered records rise.
class Renumberer {
 public:
  // Takes one record; replaces its tabs outside string literals by blanks
  // and drops the carriage returns at its start, in place.
  Outcome number(std::string& record, std::string& out);

 private:
  Outcome give_number(const std::string& record, std::string& out);

  std::optional<std::int32_t> previous_;  // none before the first line
};

}  // namespace kv::tally
