#include "tally/tally.h"

#include "common/basic_text.h"
#include "common/text.h"

namespace kv::tally {

Outcome Renumberer::number(std::string& record, std::string& out) {
  replace_tabs_outside_strings(record);
  if (!has_line_number(record)) {
    if (previous_ >= kLastLineNumber) return Outcome::kPastLastLine;
    ++previous_;
    out = std::to_string(previous_);
    if (record[0] != ' ') out += ' ';
    out += record;
    return Outcome::kWritten;
  }
  const std::size_t blank = line_number_end(record);
  if (blank == std::string::npos) return Outcome::kNoBlank;
  const std::int32_t number =
      to_number(std::string_view(record).substr(0, blank));
  if (number <= previous_) return Outcome::kOutOfOrder;
  previous_ = number;
  out = record;
  return Outcome::kWritten;
}

}  // namespace kv::tally
