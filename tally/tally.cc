#include "tally/tally.h"

#include "common/text.h"

namespace kv::tally {

bool is_empty_record(const std::string& record) {
  return record.empty() || record[0] == '\0' || record[0] == '\n' ||
         record[0] == '\r';
}

Outcome Renumberer::number(std::string& record, std::string& out) {
  replace_tabs_outside_strings(record);
  if (!is_digit(record[0])) {
    // Unsigned arithmetic: a number past the 32-bit range wraps, never traps.
    previous_ =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(previous_) + 1u);
    out = std::to_string(previous_);
    if (record[0] != ' ') out += ' ';
    out += record;
    return Outcome::kWritten;
  }
  const int blank = find_text(record, " ");
  if (blank < 0) return Outcome::kNoBlank;
  const std::int32_t number = to_number(
      std::string_view(record).substr(0, static_cast<std::size_t>(blank)));
  if (number <= previous_) return Outcome::kOutOfOrder;
  previous_ = number;
  out = record;
  return Outcome::kWritten;
}

}  // namespace kv::tally
