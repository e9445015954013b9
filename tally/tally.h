// Numbering the un-numbered records of a BASIC text again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::tally {

enum class Outcome {
  kWritten,       // the record is written, with the number given to it
  kDropped,       // the record carries nothing and is not written
  kNumberAlone,   // a numbered record with nothing behind its number
  kOutOfOrder,    // its number is not above the number before it
  kPastLastLine,  // its new number would pass the last line BASIC takes
  kTooLarge,      // its own number is too large to hold
};

// The highest line number the interpreters of this family accept; a program
// numbered past it no longer loads.
inline constexpr std::int32_t kLastLineNumber = 65529;

// What becomes of one record.  The views last until the next record.
struct Numbered {
  Outcome outcome = Outcome::kDropped;
  // The record as read: the carriage returns at its start dropped, its
  // tabs outside string literals made blanks.
  std::string_view record;
  // What is written, one after the other: the number given to an
  // un-numbered record with the blank behind it (empty for a numbered
  // one), and the record's text behind it.
  std::string_view number;
  std::string_view text;
};

// Gives each un-numbered record the number of the record before it plus one
// (the first one 1), and checks that the numbers of numbered records rise.
class Renumberer {
 public:
  Numbered number(std::string_view record);
  // The same for a record of its own: `record` becomes the record as read,
  // and `out` what is written.
  Outcome number(std::string& record, std::string& out);

 private:
  Numbered give_number(std::string_view record);

  std::optional<std::int32_t> previous_;  // none before the first line
  std::string copy_;    // a record whose tabs had to go
  char number_[12];     // the number given, and its blank
};

}  // namespace kv::tally
