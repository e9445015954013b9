#include "tally/tally.h"

#include <algorithm>
#include <string_view>

#include "common/basic_text.h"
#include "common/text.h"

namespace kv::tally {

namespace {

std::size_t line_length(std::string_view record) {
  return record.ends_with('\n') ? record.size() - 1 : record.size();
}

// How many of the record's leading blanks go so that the line, with
// `number` in front of it, stays within the interpreter's line limit: none
// while it fits as it is, otherwise as many as it takes, down to none left.
// An indented line keeps its indentation wherever there is room for it.
std::size_t blanks_given_up(std::string_view record, std::size_t number) {
  const std::size_t blanks = skip_blanks(record, 0);
  const std::size_t separator = blanks == 0 ? 1 : 0;
  const std::size_t length = number + separator + line_length(record);
  if (length <= kLongestLine) return 0;
  return std::min(blanks, length - kLongestLine);
}

}  // namespace

Outcome Renumberer::number(std::string& record, std::string& out) {
  drop_leading_carriage_returns(record);
  if (is_empty_record(record)) return Outcome::kDropped;
  replace_tabs_outside_strings(record);
  if (!has_line_number(record)) return give_number(record, out);
  const std::optional<std::int32_t> number = line_number_value(record);
  if (!number) return Outcome::kTooLarge;
  const std::size_t text = text_start(record);
  if (text == record.size() || record[text] == '\n')
    return Outcome::kNumberAlone;
  if (previous_ && *number <= *previous_) return Outcome::kOutOfOrder;
  previous_ = number;
  out = record;
  return Outcome::kWritten;
}

Outcome Renumberer::give_number(const std::string& record, std::string& out) {
  if (previous_ >= kLastLineNumber) return Outcome::kPastLastLine;
  previous_ = previous_ ? *previous_ + 1 : 1;
  out = std::to_string(*previous_);
  const std::size_t given_up = blanks_given_up(record, out.size());
  if (record[0] != ' ') out += ' ';
  out.append(record, given_up);
  return Outcome::kWritten;
}

}  // namespace kv::tally
