// Pass 1 of the renumbering: the number each line has, the number it gets,
// and the checks that the new numbers keep the lines in their order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "renum/arguments.h"

namespace kv::renum {

// Whether a record is a line of the program.  A record that is empty,
// begins with a line end or a NUL, or holds nothing but blanks and tabs is
// none: the interpreter reads no line from it, and it is dropped unseen.
bool is_program_line(std::string_view record);

// The number a record begins with: its run of digits.  `value` is none
// when the number is past the highest line number.
struct WrittenNumber {
  std::size_t end = 0;  // behind the last digit
  std::optional<std::int32_t> value;
};
// None for an un-numbered record; the number of a numbered one is read as
// has_line_number and line_number_field have it, blanks in front allowed.
std::optional<WrittenNumber> written_number(std::string_view record);

enum class NumberingError {
  kNone,
  kLineTooLarge,  // a line numbered past 65529
  kOutOfOrder,    // a number not above the one before it
  kNewNotAbove,   // `new` not above the last line that keeps its number
  kPastLastLine,  // a new number would pass 65529
};

// Takes the lines of the program in order.  From the first line numbered
// `old` or above (or from the first line, without `old`), every line gets
// the next number of the sequence `new`, `new+step`, ..., an un-numbered one
// too.  Lines before it keep their numbers, and an un-numbered one among
// them gets the number of the line before it plus one, as kv-tally gives.
class Numbering {
 public:
  explicit Numbering(const Arguments& arguments) : arguments_(arguments) {}

  // One line of the program (see is_program_line), in order.
  NumberingError add(std::string_view record);

  // Once every line is in: the new number of the line numbered `old`, or
  // none when there is no such line.  A line that keeps its number gives
  // its own.
  std::optional<std::int32_t> new_number(std::int32_t old) const;
  // Where the lines numbered `threshold` and above begin, in new numbers:
  // the number of the first of them (none when there is none) and of the
  // line before it (none when it is the first line).
  struct Boundary {
    std::optional<std::int32_t> below;
    std::optional<std::int32_t> from;
  };
  Boundary boundary(std::int32_t threshold) const;
  // The number the `index`-th line (from 0) gets.
  std::int32_t number_of_line(std::size_t index) const {
    return numbers_[index];
  }
  std::size_t lines() const { return numbers_.size(); }
  // Lines whose number changes, and un-numbered lines that get one.
  std::size_t lines_renumbered() const { return renumbered_; }
  // The number of the last line before the renumbered part; -1 when none.
  std::int32_t last_kept() const { return last_kept_; }

 private:
  bool begins_renumbering(const std::optional<WrittenNumber>& written) const;
  NumberingError next_number(const std::optional<WrittenNumber>& written,
                             std::int32_t& number);

  Arguments arguments_;
  bool renumbering_ = false;
  std::int32_t next_ = 0;           // the next number of the sequence
  std::int32_t last_written_ = -1;  // the last number read
  std::int32_t last_number_ = -1;   // the last number given
  std::int32_t last_kept_ = -1;
  std::vector<std::int32_t> numbers_;  // the new number of each line
  // Every numbered line by its old number: its old and its place.
  std::vector<std::pair<std::int32_t, std::size_t>> numbered_;
  std::size_t renumbered_ = 0;
};

}  // namespace kv::renum
