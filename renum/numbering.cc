/*
 * Assigns new numbers to program lines fed one at a time to add, which checks the number as
 * written, decides whether the renumbered part starts here, and takes a number from next_number.
 * The result goes into numbers_ by place, and a numbered line also goes into numbered_ under its
 * old number. new_number and boundary search numbered_, so their answers are final only after the
 * last line is in.
 */
#include "renum/numbering.h"

#include <algorithm>

#include "common/basic_text.h"

namespace kv::renum {

bool is_program_line(std::string_view record) {
  return !is_empty_record(record) &&
         record.find_first_not_of(" \t\n") != std::string_view::npos;
}

std::optional<WrittenNumber> written_number(std::string_view record) {
  const LineNumberField field = line_number_field(record);
  if (field.empty()) return std::nullopt;
  WrittenNumber written;
  written.end = field.end;
  const std::optional<std::int32_t> value = line_number_value(record);
  if (value && *value <= kLastLineNumber) written.value = value;
  return written;
}

bool Numbering::begins_renumbering(
    const std::optional<WrittenNumber>& written) const {
  if (!arguments_.old_start) return true;
  // add has already refused a written number without a value, so the dereference holds. With
  // old_start set, an un-numbered line cannot start the renumbering.
  return written && *written->value >= *arguments_.old_start;
}

NumberingError Numbering::next_number(
    const std::optional<WrittenNumber>& written, std::int32_t& number) {
  if (renumbering_) {
    if (next_ > kLastLineNumber) return NumberingError::kPastLastLine;
    number = next_;
    next_ += arguments_.step;  // at most twice 65529: no overflow
    return NumberingError::kNone;
  }
  if (written) {
    number = *written->value;
    // An un-numbered line before may have taken this number.
    if (number <= last_number_) return NumberingError::kOutOfOrder;
  } else {
    number = std::max(last_number_ + 1, 1);
    if (number > kLastLineNumber) return NumberingError::kPastLastLine;
  }
  last_kept_ = number;
  return NumberingError::kNone;
}

NumberingError Numbering::add(std::string_view record) {
  const std::optional<WrittenNumber> written = written_number(record);
  if (written) {
    if (!written->value) return NumberingError::kLineTooLarge;
    if (*written->value <= last_written_) return NumberingError::kOutOfOrder;
    last_written_ = *written->value;
  }
  if (!renumbering_ && begins_renumbering(written)) {
    // A new number at or below a kept one would move the line before it.
    if (arguments_.new_start <= last_number_)
      return NumberingError::kNewNotAbove;
    renumbering_ = true;
    next_ = arguments_.new_start;
  }
  std::int32_t number = 0;
  if (const NumberingError error = next_number(written, number);
      error != NumberingError::kNone)
    return error;
  last_number_ = number;
  numbers_.push_back(number);
  // Done after the push, so size minus one is this line's place. The check against last_written_
  // keeps the old numbers strictly rising, which the binary search in first_from needs.
  if (written) numbered_.emplace_back(*written->value, numbers_.size() - 1);
  if (!written || *written->value != number) ++renumbered_;
  return NumberingError::kNone;
}

namespace {

// The first numbered line numbered `old` or above.
template <typename Lines>
auto first_from(const Lines& lines, std::int32_t old) {
  return std::lower_bound(
      lines.begin(), lines.end(), old,
      [](const auto& entry, std::int32_t line) { return entry.first < line; });
}

}  // namespace

std::optional<std::int32_t> Numbering::new_number(std::int32_t old) const {
  const auto found = first_from(numbered_, old);
  if (found == numbered_.end() || found->first != old) return std::nullopt;
  return numbers_[found->second];
}

Numbering::Boundary Numbering::boundary(std::int32_t threshold) const {
  const auto found = first_from(numbered_, threshold);
  Boundary boundary;
  // With no numbered line at or above the threshold, place is one past the end and below becomes
  // the number of the last line, numbered or not.
  const std::size_t place =
      found == numbered_.end() ? numbers_.size() : found->second;
  if (found != numbered_.end()) boundary.from = numbers_[place];
  if (place > 0) boundary.below = numbers_[place - 1];
  return boundary;
}

}  // namespace kv::renum
