#include "renum/rewrite.h"

#include "common/text.h"
#include "renum/references.h"

namespace kv::renum {

namespace {

// The digits of a number as it is reported: without the blanks between
// them and without leading zeros.
std::string digits_of(std::string_view written) {
  std::string digits;
  for (const char c : written)
    if (is_digit(c) && !(digits.empty() && c == '0')) digits += c;
  return digits.empty() ? "0" : digits;
}

}  // namespace

// A line keeps its number text as written when the number stays: only
// numbers that change are rewritten.  An un-numbered line gets a blank
// behind its number, unless it begins with one (kv-plain leaves it there).
void Rewriter::add_number(std::string_view record, std::int32_t number,
                          std::string& out) const {
  const std::optional<WrittenNumber> written = written_number(record);
  if (written && *written->value == number) {
    out.append(record.substr(0, written->end));
    return;
  }
  out += std::to_string(number);
  if (!written && record[0] != ' ') out += ' ';
}

std::string Rewriter::rewrite(std::string_view record) {
  const std::int32_t number = numbering_.number_of_line(next_line_++);
  const std::optional<WrittenNumber> written = written_number(record);
  const std::size_t text = written ? written->end : 0;
  std::string out;
  out.reserve(record.size() + 8);
  add_number(record, number, out);
  std::size_t copied = text;
  for (const LineReference& reference : find_references(record, text)) {
    if (reference.zero_names_no_line) continue;
    const std::optional<std::int32_t> target =
        reference.line == kNoSuchLine ? std::nullopt
                                      : numbering_.new_number(reference.line);
    if (!target) {
      undefined_.push_back(format(
          "Undefined line %s in %d",
          digits_of(record.substr(reference.start,
                                  reference.end - reference.start))
              .c_str(),
          number));
      continue;
    }
    if (*target == reference.line) continue;
    out.append(record.substr(copied, reference.start - copied));
    out += std::to_string(*target);
    copied = reference.end;
    ++changed_;
  }
  out.append(record.substr(copied));
  return out;
}

}  // namespace kv::renum
